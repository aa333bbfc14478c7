/*
 * Watches a page's render process: a timer fires every checkMs and checks its resident memory,
 * then sends a trivial script round-trip. The process gets SIGKILL when memory passes the limit or
 * no answer comes within answerMs. A round counter, bumped by start() and stop(), drops answers
 * from an earlier watch, and m_probing keeps at most one timed probe in flight. checkNow() runs
 * the same check once on demand, and kill() keeps the first reason until the next start().
 */
#include "snapshot/RendererHealth.h"

#include "snapshot/ProcessMemory.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <csignal>
#include <memory>

namespace lumivane {

const std::string RendererHealth::unansweredReason
    = "the page's renderer stopped answering (a script that never yields)";

RendererHealth::RendererHealth(QWebEnginePage* page)
    : QObject(page)
    , m_page(page)
{
    m_timer.setInterval(checkMs);
    connect(&m_timer, &QTimer::timeout, this, &RendererHealth::check);
}

void RendererHealth::start()
{
    m_killReason.clear();
    m_probing = false;
    // Answers to probes sent before this start carry an older round and are ignored by check().
    ++m_round;
    m_timer.start();
}

void RendererHealth::stop()
{
    m_timer.stop();
    m_probing = false;
    ++m_round;
}

bool RendererHealth::memoryWithinLimit()
{
    if (m_memoryLimit <= 0)
        return true;
    const auto resident = residentBytes(m_page->renderProcessPid());
    if (!resident || *resident <= m_memoryLimit)
        return true;
    // The limit is shown in whole MiB, e.g. the default 1073741824 bytes shows as 1024.
    kill("the page used more than " + std::to_string(m_memoryLimit / (1024 * 1024))
        + " MiB of memory");
    return false;
}

void RendererHealth::checkNow(std::function<void(bool healthy)> done)
{
    if (!memoryWithinLimit()) {
        done(false);
        return;
    }
    probe([this, done = std::move(done)](bool answered) {
        if (!answered)
            kill(unansweredReason);
        // An unanswered probe gives false at once; an answered one is checked against the memory
        // limit again, which may still kill.
        done(answered && memoryWithinLimit());
    });
}

bool RendererHealth::kill(const std::string& reason)
{
    const qint64 pid = m_page->renderProcessPid();
    // Watching stops even when there is no process to kill.
    stop();
    if (pid <= 0)
        return false;
    // Only the first reason is kept, until start() clears it.
    if (m_killReason.empty())
        m_killReason = reason;
    if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0)
        return false;
    emit killed(m_killReason);
    return true;
}

void RendererHealth::check()
{
    if (!memoryWithinLimit() || m_probing)
        return;
    m_probing = true;
    probe([this, round = m_round](bool answered) {
        // A probe sent before the latest start() or stop() is dropped, and m_probing is left as
        // that call set it.
        if (round != m_round)
            return;
        m_probing = false;
        if (!answered)
            kill(unansweredReason);
    });
}

// The answer comes, if at all, from the renderer's main thread: a script that
// never yields keeps it from ever coming.
void RendererHealth::probe(std::function<void(bool answered)> done)
{
    // Without a render process nothing can hang, so the probe counts as answered.
    if (m_page->renderProcessPid() <= 0) {
        done(true);
        return;
    }
    // The timeout and the script answer share this callback, and whichever comes first swaps it
    // for null, so done runs once.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [pending, deadline] {
        deadline->deleteLater();
        if (*pending)
            std::exchange(*pending, nullptr)(false);
    });
    deadline->start(answerMs);
    // The script's answer may arrive after this object is gone; the guarded pointer then turns it
    // into a no-op.
    QPointer<RendererHealth> self(this);
    m_page->runJavaScript(QStringLiteral("1"), QWebEngineScript::ApplicationWorld,
        [self, pending, deadline](const QVariant&) {
            if (!self || !*pending)
                return;
            deadline->stop();
            deadline->deleteLater();
            std::exchange(*pending, nullptr)(true);
        });
}

} // namespace lumivane
