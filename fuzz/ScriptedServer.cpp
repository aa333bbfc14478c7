#include "fuzz/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace lumivane::fuzz {
namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Searches a lower-cased copy for the header after a CRLF, so the request line never matches. The
// digits are read from 17 bytes on; "\r\nContent-Length: 12" gives 12, and a missing header gives
// 0.
std::size_t contentLength(const std::string& head)
{
    const std::string lower = lowered(head);
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

} // namespace

ScriptedServer::ScriptedServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so bind takes a free one, and getsockname then reads back the port
    // chosen.
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    m_port = ntohs(address.sin_port);
    // The thread starts only after the listener and m_port are ready.
    m_thread = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Wakes the accept() the thread waits in.
    ::shutdown(m_listener, SHUT_RDWR);
    // Joins before closing, so the thread never uses a closed descriptor.
    m_thread.join();
    ::close(m_listener);
}

std::string ScriptedServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void ScriptedServer::setReply(std::string reply)
{
    std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
}

std::vector<std::string> ScriptedServer::takeRequestHeads()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_heads, {});
}

void ScriptedServer::serve()
{
    for (;;) {
        // The stop flag is checked after every accept, whether it succeeded or not. A connection
        // accepted during shutdown is closed unanswered.
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                if (connection >= 0)
                    ::close(connection);
                return;
            }
        }
        if (connection >= 0)
            answer(connection);
    }
}

void ScriptedServer::answer(int connection)
{
    // The whole request is read first: closing with unread bytes would reset the connection
    // and lose the reply.
    std::string received;
    std::size_t headEnd = std::string::npos;
    char buffer[4096];
    while (headEnd == std::string::npos
        || received.size() < headEnd + 4 + contentLength(received.substr(0, headEnd + 2))) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // A peer that closes or errs ends reading early, with whatever arrived.
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
        headEnd = received.find("\r\n\r\n");
    }
    std::string reply;
    {
        std::lock_guard lock(m_mutex);
        // Only a request whose head ended with an empty line is recorded.
        if (headEnd != std::string::npos)
            m_heads.push_back(received.substr(0, headEnd + 4));
        // The reply is copied under the lock and sent outside it, so setReply never waits on a
        // slow send.
        reply = m_reply;
    }
    for (std::size_t sent = 0; sent < reply.size();) {
        const ssize_t n
            = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}

} // namespace lumivane::fuzz
