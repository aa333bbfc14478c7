/*
 * Exceptions thrown from timer callbacks, slots, `guarded()` calls and `connectGuarded`
 * connections become reported messages, and the program carries on afterwards. Each test creates a
 * `ReportRecorder` first, so every report made during the test is appended to its `messages`
 * vector in the order the exceptions are caught. The caption test instead clears the presenter so
 * that `report` shows a real modal box. A zero-delay timer queued before the blocking call reads
 * that box and closes it, and the previous presenter is put back afterwards.
 */
#include "ui/ExceptionReporting.h"
#include "platform/Error.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace lumivane;

TEST(ExceptionReporting, AnErrorEndsItsHandlerAndTheProgramGoesOn)
{
    // The recorder must exist before any timer fires, or the reports made during the event loop
    // would not be collected here.
    lumivane::test::ReportRecorder recorder;
    const auto& reported = recorder.messages;

    bool ranAfterThrow = false;
    bool laterHandlerRan = false;
    // Zero-delay timers fire in the order they were queued once `waitFor` spins the loop, so this
    // throwing callback runs before the one that sets `laterHandlerRan`.
    QTimer::singleShot(0, [&] {
        throw Error("Cannot create file \"x\". No such file or directory");
        ranAfterThrow = true;
    });
    QTimer::singleShot(0, [&] { laterHandlerRan = true; });
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { throw std::logic_error("from a slot"); });
    // Clicking from a timer makes the throwing slot run during event delivery rather than directly
    // in the test body.
    QTimer::singleShot(0, &button, [&] { button.click(); });

    // Waits until both messages are in and the later timer has run, which shows that the first
    // exception did not stop the event loop.
    lumivane::test::waitFor([&] { return reported.size() >= 2 && laterHandlerRan; });

    EXPECT_FALSE(ranAfterThrow);
    EXPECT_TRUE(laterHandlerRan);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], "Cannot create file \"x\". No such file or directory");
    EXPECT_EQ(reported[1], "from a slot");
}

TEST(ExceptionReporting, GuardedReportsAndReturns)
{
    lumivane::test::ReportRecorder recorder;
    // `guarded` runs the callable, reports the exception's message and returns normally instead of
    // letting it escape.
    guarded([] { throw Error("Unable to write to /x/config.ini"); });
    EXPECT_EQ(recorder.messages, std::vector<std::string> {"Unable to write to /x/config.ini"});
}

// A handler that fails on a value it is given.
class Handler : public QObject {
public:
    // Records the value before throwing, so the test can see the slot was reached even though
    // every call fails.
    void take(int value)
    {
        taken.push_back(value);
        throw Error("Unable to take " + std::to_string(value));
    }
    std::vector<int> taken;
};

TEST(ExceptionReporting, AGuardedConnectionReportsAndTheSenderGoesOn)
{
    lumivane::test::ReportRecorder recorder;
    QSpinBox box;
    Handler handler;
    // A member-function slot on a separate receiver; `setValue` emits `valueChanged`
    // synchronously, so each failure happens inside the caller's statement.
    connectGuarded(&box, &QSpinBox::valueChanged, &handler, &Handler::take);
    QLineEdit edit;
    std::vector<QString> texts;
    // The line edit is its own context object for the lambda slot.
    connectGuarded(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
        texts.push_back(text);
        throw std::logic_error("from a lambda");
    });
    QPushButton button;
    // The slot may take fewer arguments than the signal gives: clicked's flag is dropped.
    connectGuarded(&button, &QPushButton::clicked, &button, [] { throw Error("from a click"); });

    // Signals emitted outside the event loop: nothing may reach the caller.
    EXPECT_NO_THROW(box.setValue(7));
    EXPECT_NO_THROW(edit.setText(QStringLiteral("x")));
    EXPECT_NO_THROW(button.click());
    // A second value after three failed slots shows the guarded connection still delivers.
    EXPECT_NO_THROW(box.setValue(8));

    EXPECT_EQ(handler.taken, (std::vector<int> {7, 8}));
    EXPECT_EQ(texts, std::vector<QString> {QStringLiteral("x")});
    // Reports follow the order of the emits: 7, the text, the click, then 8.
    EXPECT_EQ(recorder.messages,
        (std::vector<std::string> {
            "Unable to take 7", "from a lambda", "from a click", "Unable to take 8"}));
}

TEST(ExceptionReporting, TheDialogCarriesTheCaptionOfTheWindowInUse)
{
    // With no presenter, `report` shows its own modal box; the saved presenter is restored once
    // the box has closed.
    const auto previous = ExceptionReporting::presenter();
    ExceptionReporting::setPresenter(nullptr);
    QWidget main;
    main.setWindowTitle(QStringLiteral("Brand Thumbs 2.0"));
    QDialog dialog(&main);
    dialog.setWindowTitle(QStringLiteral("Add url"));
    main.show();
    dialog.show();
    // The active window is the child dialog titled "Add url", so the expected caption shows the
    // box takes the top-level window's title, not the active one's.
    QApplication::setActiveWindow(&dialog);
    QString title;
    // `report` blocks in the box's own loop; this timer, queued beforehand, reads the caption and
    // accepts the box so `report` can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->accept();
    });
    ExceptionReporting::report("Unable to write to /x/config.ini");
    ExceptionReporting::setPresenter(previous);
    EXPECT_EQ(title, QStringLiteral("Brand Thumbs 2.0"));
}
