#include "LoopbackServer.h"

#include "tests/support/LoopbackPort.h"

#include <stdexcept>

namespace lumivane::test {

LoopbackServer::LoopbackServer()
{
    // One request per connection: a kept-alive connection would hold up stop().
    m_server.set_keep_alive_max_count(1);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the test server cannot bind 127.0.0.1");
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stopping.notify_all();
    if (!m_thread.joinable())
        return;
    m_server.stop();
    m_thread.join();
}

void LoopbackServer::start()
{
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Stopping a server that has not begun to listen would leave it listening,
    // and the destructor would wait for it forever.
    while (!m_server.is_running())
        std::this_thread::yield();
}

bool LoopbackServer::waitUntilStopped(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    if (limit == std::chrono::milliseconds::max())
        m_stopping.wait(lock, [this] { return m_stopped; });
    else
        m_stopping.wait_for(lock, limit, [this] { return m_stopped; });
    return m_stopped;
}

std::string LoopbackServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int LoopbackServer::closedPort()
{
    return unusedLoopbackPort();
}

} // namespace lumivane::test
