/*
 * Uses a self-pipe. The handler sets an atomic flag and writes the signal number as one byte to a
 * non-blocking pipe, and a QSocketNotifier on the read end drains it on the event loop, emitting
 * received. The pipe ends are process-wide, so only one watcher may exist at a time. The
 * destructor restores default handling before it closes the pipe.
 */
#include "tools/lumivane-batch/SignalWatcher.h"

#include "platform/Error.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lumivane::batch {

namespace {

std::array<int, 2> pipeEnds {-1, -1};
// Set by the handler on whichever thread takes the signal; lock-free, so allowed there.
std::atomic<bool> interrupted {false};
static_assert(std::atomic<bool>::is_always_lock_free);
constexpr std::array<int, 2> watchedSignals {SIGINT, SIGTERM};

void onSignal(int signal)
{
    interrupted = true;
    // write may change errno, which the interrupted code could be about to read, so errno is saved
    // and restored.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = write(pipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

SignalWatcher::SignalWatcher()
{
    if (pipe2(pipeEnds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        throw Error(std::string("cannot watch for signals: ") + std::strerror(errno));
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalWatcher::readPipe);
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes interrupted blocking calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : watchedSignals)
        sigaction(signal, &action, nullptr);
}

SignalWatcher::~SignalWatcher()
{
    for (const int signal : watchedSignals)
        std::signal(signal, SIG_DFL);
    m_notifier.reset();
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    pipeEnds = {-1, -1};
}

bool SignalWatcher::interruptRequested()
{
    return interrupted;
}

void SignalWatcher::readPipe()
{
    unsigned char number = 0;
    // The read end is non-blocking, so the loop ends once the pipe is empty, and each signal
    // queued since the last wakeup emits once.
    while (read(pipeEnds[0], &number, 1) == 1)
        emit received(number);
}

} // namespace lumivane::batch
