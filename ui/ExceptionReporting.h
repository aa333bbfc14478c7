#pragma once

#include <QApplication>

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace lumivane {

/// Where an error that escapes an event handler goes: a dialog and stderr.
/// Tests replace the dialog with a recorder.
class ExceptionReporting {
public:
    using Presenter = std::function<void(const std::string& message)>;

    static void report(const std::string& message);
    /// The presenter shows the message to the user; the default is a modal dialog.
    static void setPresenter(Presenter presenter);
    static Presenter presenter();
};

/// Runs an action; an exception ends it and goes to the exception reporting.
void guarded(const std::function<void()>& action);

/// A slot that runs `action` guarded. It takes as many of a signal's arguments as
/// the action does, so one wrapper serves every signal.
template <typename Action> auto guardedSlot(Action action)
{
    return [action = std::move(action)]<typename... Args>(
        Args && ... args) requires std::invocable<const Action&, Args&&...>
    {
        guarded([&] { std::invoke(action, std::forward<Args>(args)...); });
    };
}

/// The one way a window connects its handlers: `action` is a callable or a
/// member function of `receiver`, and an exception it throws goes to the
/// exception reporting instead of unwinding through Qt's event loop.
template <typename Sender, typename Signal, typename Receiver, typename Action>
QMetaObject::Connection connectGuarded(
    const Sender* sender, Signal signal, Receiver* receiver, Action action)
{
    if constexpr (std::is_member_function_pointer_v<Action>)
        return QObject::connect(
            sender, signal, receiver, guardedSlot(std::bind_front(action, receiver)));
    else
        return QObject::connect(sender, signal, receiver, guardedSlot(std::move(action)));
}

/// The application object: every event is delivered through the guard, so an
/// exception from any slot or event handler ends that handler and the program
/// keeps running.
class LumivaneApplication : public QApplication {
    Q_OBJECT
public:
    LumivaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace lumivane
