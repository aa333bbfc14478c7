/*
 * Sends errors that escape handlers to stderr and to a replaceable presenter, which defaults to a
 * modal critical message box. guarded and LumivaneApplication::notify both catch everything and
 * call reportCurrentException, which rethrows the exception to read its message. The presenter is
 * a function-local static shared by report, setPresenter and presenter.
 */
#include "ui/ExceptionReporting.h"

#include "ui/QtText.h"

#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace lumivane {

namespace {

// Built on first use; while the function is empty, report falls back to the dialog.
ExceptionReporting::Presenter& currentPresenter()
{
    static ExceptionReporting::Presenter current;
    return current;
}

// The caption of the window the user works in (a dialog's owner), which names
// the brand; the executable's name does not.
QString dialogTitle(QWidget* active)
{
    // Climbs from the active window through each parent's top-level window to the outermost one.
    // With no active window, the application's display name is used.
    QWidget* main = active;
    while (main && main->parentWidget())
        main = main->parentWidget()->window();
    return main ? main->windowTitle() : QApplication::applicationDisplayName();
}

void showDialog(const std::string& message)
{
    QWidget* active = QApplication::activeWindow();
    QMessageBox box(
        QMessageBox::Critical, dialogTitle(active), toQt(message), QMessageBox::Ok, active);
    // A message may quote a page's address or title: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Must only be called inside a catch block: the bare throw rethrows the exception currently being
// handled. Exceptions not derived from std::exception are reported as "Unknown error".
void reportCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        ExceptionReporting::report(error.what());
    } catch (...) {
        ExceptionReporting::report("Unknown error");
    }
}

} // namespace

void ExceptionReporting::report(const std::string& message)
{
    // stderr is written and flushed first, so the text is out before a modal dialog blocks.
    std::fprintf(stderr, "lumivane: error: %s\n", message.c_str());
    std::fflush(stderr);
    if (currentPresenter())
        currentPresenter()(message);
    else
        showDialog(message);
}

void ExceptionReporting::setPresenter(Presenter newPresenter)
{
    currentPresenter() = std::move(newPresenter);
}

ExceptionReporting::Presenter ExceptionReporting::presenter()
{
    return currentPresenter();
}

void guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        reportCurrentException();
    }
}

LumivaneApplication::LumivaneApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool LumivaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        // Returning true marks the event as handled, so its delivery stops and the event loop
        // carries on.
        return true;
    }
}

} // namespace lumivane
