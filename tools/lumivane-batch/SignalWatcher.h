#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace lumivane::batch {

/// Turns SIGINT and SIGTERM into a Qt signal on the event loop: the handler
/// only writes the signal's number to a pipe, which is all a handler may do.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    SignalWatcher();
    ~SignalWatcher() override;

    /// True from the moment SIGINT or SIGTERM arrived, before the event loop
    /// has heard of it: a signal sent to the whole process group also stops the
    /// engine's helper processes, and their end may reach a page first.
    static bool interruptRequested();

signals:
    void received(int signal);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace lumivane::batch
