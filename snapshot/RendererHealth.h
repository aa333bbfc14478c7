#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

class QWebEnginePage;

namespace lumivane {

/// Keeps a page's renderer honest while it works: a renderer that does not
/// answer a script round-trip within `answerMs` (a script that never yields)
/// or whose resident memory passes the limit is killed, with the reason kept.
/// A killed renderer ends in the page's renderProcessTerminated.
class RendererHealth : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t defaultMemoryLimit = 1024LL * 1024 * 1024;
    static constexpr int checkMs = 250;
    static constexpr int answerMs = 8000;

    explicit RendererHealth(QWebEnginePage* page);

    /// 0 for no limit.
    void setMemoryLimit(std::int64_t bytes) { m_memoryLimit = bytes; }

    /// Watches until stop(); a new start() forgets the last kill.
    void start();
    void stop();
    /// Checks the memory now; kills the renderer when over the limit.
    bool memoryWithinLimit();
    /// One round-trip: `done(true)` when the renderer answered in time and is
    /// within its memory limit; otherwise it is killed and `done(false)`.
    void checkNow(std::function<void(bool healthy)> done);

    /// Why the renderer was killed; empty when it was not.
    const std::string& killReason() const { return m_killReason; }
    /// False when there is no renderer to kill.
    bool kill(const std::string& reason);
    static const std::string unansweredReason;

signals:
    /// The renderer was just killed; its termination follows.
    void killed(const std::string& reason);

private:
    void check();
    void probe(std::function<void(bool answered)> done);

    QWebEnginePage* m_page;
    QTimer m_timer;
    std::int64_t m_memoryLimit = defaultMemoryLimit;
    std::string m_killReason;
    bool m_probing = false;
    std::uint64_t m_round = 0;
};

} // namespace lumivane
