/*
 * Starts PHP's built-in server as a child process, polls its port until it accepts, and stops it
 * with SIGTERM in the destructor. Also runs shell command lines, collecting their combined output,
 * and single-quotes text for them.
 */
#include "tests/support/PhpServer.h"

#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lumivane::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// One connection attempt that is true only when something listens on the port. If socket() fails,
// client is negative and connect fails, so the result is false.
bool accepts(int port)
{
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    const auto address = loopback(port);
    const bool connected
        = connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return connected;
}

} // namespace

PhpServer::PhpServer(const std::string& documentRoot, const std::string& router)
    : m_port(unusedLoopbackPort())
{
    const auto listen = "127.0.0.1:" + std::to_string(m_port);
    m_pid = fork();
    // In the child, output goes to /dev/null and the process becomes php. _exit(127) runs only
    // when execlp fails, and it skips the copied parent's static destructors and buffered output.
    if (m_pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        if (router.empty())
            execlp("php", "php", "-S", listen.c_str(), "-t", documentRoot.c_str(), nullptr);
        else
            execlp("php", "php", "-S", listen.c_str(), "-t", documentRoot.c_str(), router.c_str(),
                nullptr);
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms and gives up when fork failed, when waitpid shows the child already
    // exited, or after ten seconds.
    while (!accepts(m_port)) {
        int status = 0;
        if (m_pid < 0 || waitpid(m_pid, &status, WNOHANG) != 0
            || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("php -S did not start (is php-cli installed?)");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PhpServer::~PhpServer()
{
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

std::string PhpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

CommandResult runCommand(const std::string& commandLine)
{
    CommandResult result;
    // 2>&1 folds stderr into output. status stays -1 when popen fails or when a signal ended the
    // command.
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace lumivane::test
