#pragma once

#include "online/NetworkTiming.h"
#include "platform/MessagePump.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lumivane {

/// How a blocking network call waits: the pump runs after every connect step and
/// at least once a read slice while sending or receiving; cancelled is asked after
/// each pump, and a true answer ends the call.
struct NetworkWait {
    MessagePump pump;
    std::function<bool()> cancelled;
    NetworkTiming timing;

    /// Runs the pump, then raises lumivane::Error if the call was cancelled.
    void idle() const;
};

/// One TCP connection with a receive buffer. Failures, a send that moves no byte for a
/// read period and a read period short of its progress raise lumivane::Error.
class TcpConnection {
public:
    /// Resolves and connects on a helper thread, so the pump keeps running;
    /// gives up after the connect timeout.
    static std::unique_ptr<TcpConnection> open(
        const std::string& host, int port, const NetworkWait& wait);

    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    void send(std::string_view bytes);
    /// Waits for more bytes and adds them to the buffer; false when the peer closed.
    /// Each send starts the read periods afresh.
    bool receiveMore();
    std::string_view buffered() const;
    void consume(std::size_t count);
    /// Whether any byte arrived since the last send.
    bool receivedSinceSend() const { return m_receivedSinceSend; }

private:
    using Clock = std::chrono::steady_clock;

    TcpConnection(int descriptor, NetworkWait wait);
    void startReadPeriod();
    /// Raises when the read period is over without its progress, else starts the next.
    void checkReadProgress();
    /// How long the next poll may wait: a slice, but never past the read period.
    int pollMilliseconds() const;
    /// Runs the pump; gives the time it took.
    Clock::duration idle();
    void idleWhenDue();

    int m_descriptor;
    NetworkWait m_wait;
    Clock::time_point m_periodEnd;
    std::size_t m_periodBytes = 0;
    Clock::time_point m_lastIdle;
    std::string m_buffer;
    std::size_t m_start = 0;
    bool m_receivedSinceSend = false;
};

} // namespace lumivane
