/*
 * A TCP connection that never blocks its caller for long. open resolves and connects on a helper
 * thread while the calling thread waits in short steps, running the NetworkWait's pump and cancel
 * check between them. send and receiveMore then poll in readSlice steps and idle between polls.
 * Received bytes collect in a buffer that callers read through buffered and release with consume.
 * Each read period, restarted by send, must bring readProgress bytes. Time spent inside the pump
 * is added back to the period.
 */
#include "online/TcpConnection.h"

#include "platform/Error.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace lumivane {
namespace {

using Clock = std::chrono::steady_clock;

/// Shared by the waiting thread and the connect thread; whichever side is
/// last to let go frees it, and an abandoned result is closed by the helper.
struct ConnectAttempt {
    std::mutex mutex;
    std::condition_variable finished;
    // done is set by the helper and abandoned by the waiter, both under the mutex. The descriptor
    // passes to the waiter only if abandoned was not set first.
    bool done = false;
    bool abandoned = false;
    int descriptor = -1;
    std::string error;
};

int remainingMilliseconds(Clock::time_point deadline)
{
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at zero because poll with a negative timeout would wait forever.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

/// A non-blocking connect bounded by the deadline; the descriptor comes back
/// in blocking mode, or -1 with error set.
int connectAddress(const addrinfo& address, Clock::time_point deadline, std::string& error)
{
    // Non-blocking so connect returns EINPROGRESS and poll can bound the wait by the deadline.
    const int fd = socket(
        address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    int status = connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
    if (status == EINPROGRESS) {
        pollfd entry {fd, POLLOUT, 0};
        const int ready = poll(&entry, 1, remainingMilliseconds(deadline));
        socklen_t length = sizeof status;
        if (ready <= 0)
            status = ready == 0 ? ETIMEDOUT : errno;
        else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &status, &length) != 0)
            status = errno;
    }
    if (status != 0) {
        error = std::strerror(status);
        close(fd);
        return -1;
    }
    // Back to blocking mode; send and receiveMore bound their own waits with poll and
    // MSG_DONTWAIT.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void resolveAndConnect(
    std::shared_ptr<ConnectAttempt> attempt, std::string host, int port, Clock::time_point deadline)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int fd = -1;
    std::string error;
    // The lookup runs on this helper thread, because getaddrinfo gives no way to bound or
    // interrupt it.
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0)
        error = std::string("Cannot resolve host ") + host + ": " + gai_strerror(lookup);
    // Addresses are tried in order until one connects, and error keeps the last failure. All share
    // one deadline, so a slow first address can use up the time.
    for (const addrinfo* address = found; address && fd < 0; address = address->ai_next)
        fd = connectAddress(*address, deadline, error);
    if (found)
        freeaddrinfo(found);

    // The abandoned check and the hand-over happen under one lock. So either the waiter takes the
    // descriptor or this thread closes it, never both and never neither.
    const std::lock_guard lock(attempt->mutex);
    if (attempt->abandoned) {
        if (fd >= 0)
            close(fd);
        return;
    }
    attempt->descriptor = fd;
    attempt->error = error;
    attempt->done = true;
    attempt->finished.notify_all();
}

/// Waits for the connect thread in steps, running the pump between them.
int awaitConnect(std::shared_ptr<ConnectAttempt> attempt, std::thread& helper,
    const NetworkWait& wait, Clock::time_point deadline)
{
    std::unique_lock lock(attempt->mutex);
    try {
        while (!attempt->done) {
            if (Clock::now() >= deadline)
                throw Error("Connect timed out");
            // wait_for releases the lock while waiting and wakes on notify or after connectStep.
            attempt->finished.wait_for(lock, wait.timing.connectStep);
            if (attempt->done)
                break;
            // The pump runs unlocked so the helper can publish its result while a long pump call
            // is in progress.
            lock.unlock();
            wait.idle();
            lock.lock();
        }
    } catch (...) {
        // Reached on timeout or on an exception from the pump or cancel check. The attempt is
        // marked abandoned and the helper detached, so it finishes alone and closes any descriptor
        // it still gets.
        if (!lock.owns_lock())
            lock.lock();
        attempt->abandoned = true;
        helper.detach();
        throw;
    }
    lock.unlock();
    // The helper returns right after notifying, so this join is short.
    helper.join();
    if (attempt->descriptor < 0)
        throw Error(attempt->error.empty() ? "Cannot connect" : attempt->error);
    return attempt->descriptor;
}

} // namespace

void NetworkWait::idle() const
{
    // The pump runs before the cancel check, so a disconnect requested inside the pump is seen
    // straight away.
    if (pump)
        pump();
    if (cancelled && cancelled())
        throw Error("Disconnected");
}

std::unique_ptr<TcpConnection> TcpConnection::open(
    const std::string& host, int port, const NetworkWait& wait)
{
    // The deadline covers the lookup and every address tried.
    const auto deadline = Clock::now() + wait.timing.connectTimeout;
    auto attempt = std::make_shared<ConnectAttempt>();
    std::thread helper(resolveAndConnect, attempt, host, port, deadline);
    const int fd = awaitConnect(attempt, helper, wait, deadline);
    return std::unique_ptr<TcpConnection>(new TcpConnection(fd, wait));
}

TcpConnection::TcpConnection(int descriptor, NetworkWait wait)
    : m_descriptor(descriptor)
    , m_wait(std::move(wait))
    , m_lastIdle(Clock::now())
{
    startReadPeriod();
}

TcpConnection::~TcpConnection()
{
    close(m_descriptor);
}

void TcpConnection::send(std::string_view bytes)
{
    m_receivedSinceSend = false;
    auto lastProgress = Clock::now();
    while (!bytes.empty()) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. MSG_DONTWAIT makes a full send
        // buffer return EAGAIN instead of blocking.
        const ssize_t sent
            = ::send(m_descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            idleWhenDue();
            lastProgress = Clock::now();
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw Error(std::string("Send failed: ") + std::strerror(errno));
        // The stall limit is readTimeout counted from the last accepted byte.
        if (Clock::now() - lastProgress >= m_wait.timing.readTimeout)
            throw Error("Send timed out: the server takes no data");
        pollfd entry {m_descriptor, POLLOUT, 0};
        // If no room appears within one slice, the pump runs. Its time is added to lastProgress so
        // a modal dialog is not taken for a stalled server.
        if (poll(&entry, 1, static_cast<int>(m_wait.timing.readSlice.count())) == 0)
            lastProgress += idle();
    }
    // The read period starts only once the whole request is out.
    startReadPeriod();
}

void TcpConnection::startReadPeriod()
{
    m_periodEnd = Clock::now() + m_wait.timing.readTimeout;
    m_periodBytes = 0;
}

void TcpConnection::checkReadProgress()
{
    // Progress is judged only at the period's end. With readTimeout 60 s and readProgress 1024,
    // 1000 bytes in the period fail, while 2000 bytes start a new period.
    if (Clock::now() < m_periodEnd)
        return;
    if (m_periodBytes < m_wait.timing.readProgress)
        throw Error("Read timed out: the server sends too little or nothing");
    startReadPeriod();
}

int TcpConnection::pollMilliseconds() const
{
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(m_periodEnd - Clock::now());
    // A poll waits at most readSlice and never past the period's end, so checkReadProgress runs on
    // time.
    return static_cast<int>(
        std::clamp(left, std::chrono::milliseconds(0), m_wait.timing.readSlice).count());
}

/// Time in the pump (a modal dialog, say) is the window's, not the server's: the
/// read period is moved on by it.
TcpConnection::Clock::duration TcpConnection::idle()
{
    const auto started = Clock::now();
    m_wait.idle();
    m_lastIdle = Clock::now();
    m_periodEnd += m_lastIdle - started;
    return m_lastIdle - started;
}

/// A server that keeps sending must not starve the pump either.
void TcpConnection::idleWhenDue()
{
    if (Clock::now() - m_lastIdle >= m_wait.timing.readSlice)
        idle();
}

bool TcpConnection::receiveMore()
{
    for (;;) {
        checkReadProgress();
        pollfd entry {m_descriptor, POLLIN, 0};
        const int ready = poll(&entry, 1, pollMilliseconds());
        // On timeout the loop idles, then goes back to the progress check.
        if (ready == 0) {
            idle();
            continue;
        }
        if (ready < 0 && errno == EINTR)
            continue;
        char chunk[16384];
        const ssize_t received = ready < 0 ? -1 : recv(m_descriptor, chunk, sizeof chunk, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (received < 0)
            throw Error(std::string("Receive failed: ") + std::strerror(errno));
        // An orderly close returns false; bytes already buffered stay readable.
        if (received == 0)
            return false;
        // The consumed prefix is erased only once it is at least half the buffer. A 10 KiB buffer
        // with 6 KiB consumed is compacted; with 4 KiB consumed it is left as is.
        if (m_start > 0 && m_start >= m_buffer.size() / 2) {
            m_buffer.erase(0, m_start);
            m_start = 0;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(received));
        m_receivedSinceSend = true;
        m_periodBytes += static_cast<std::size_t>(received);
        idleWhenDue();
        return true;
    }
}

std::string_view TcpConnection::buffered() const
{
    return std::string_view(m_buffer).substr(m_start);
}

void TcpConnection::consume(std::size_t count)
{
    // Consuming more than is buffered just empties the buffer.
    m_start += std::min(count, m_buffer.size() - m_start);
}

} // namespace lumivane
