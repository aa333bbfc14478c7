#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumivane::fuzz {

/// An HTTP server on 127.0.0.1 at a free port that answers every request with the same
/// scripted bytes and then closes the connection. It keeps the request heads it was sent.
class ScriptedServer {
public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::string url(const std::string& path) const;
    void setReply(std::string reply);
    /// The request heads received since the last call, each with its closing empty line.
    std::vector<std::string> takeRequestHeads();

private:
    void serve();
    void answer(int connection);

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_reply;
    std::vector<std::string> m_heads;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace lumivane::fuzz
