/*
 * LinkLabel, the message boxes of `SkinMessageDialog` and `ExceptionReporting`, and `HtmlViewer`
 * must show text containing markup as plain characters and route links correctly. The local
 * `click` sends a press and a release at the widget's centre directly, so no event loop is needed
 * for it. Tests that open modal boxes queue a zero-delay timer before the blocking call; the timer
 * reads the box and accepts it. HtmlViewer tests cover replacing the page, not loading local
 * resources, in-page scrolling versus the link opener, and very long pages.
 */
#include "ui/ExceptionReporting.h"
#include "ui/HtmlViewer.h"
#include "ui/LinkLabel.h"
#include "ui/SkinMessageDialog.h"

#include "tests/support/TempDir.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace lumivane {
namespace {

// The release event carries no held buttons, as a real release after a press would.
void click(QWidget& widget, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent press(
        QEvent::MouseButtonPress, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), button,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

TEST(LinkLabel, UnderlinedHandCursorAndOpensItsUrl)
{
    LinkLabel label;
    std::vector<std::string> opened;
    // The recording opener replaces the desktop one, so clicks are collected instead of launching
    // anything.
    label.setOpener([&](const std::string& url) { opened.push_back(url); });
    label.setCaption("Visit us");
    label.setUrl("http://example.com/");
    label.resize(100, 20);

    EXPECT_EQ(label.text(), QStringLiteral("Visit us"));
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);

    // A right click must open nothing; only the left-button click below reaches the opener.
    click(label, Qt::RightButton);
    EXPECT_TRUE(opened.empty());
    click(label);
    EXPECT_EQ(opened, std::vector<std::string> {"http://example.com/"});
}

TEST(LinkLabel, DesktopOpenerRefusesAnythingButWebAndMailLinks)
{
    LinkLabel label;
    label.resize(100, 20);
    // None of these is a web or mail link; the desktop opener must refuse each one and log a
    // "Refused to open" line naming it on stderr.
    for (const char* url : {"-x", "--renderer-cmd-prefix=touch /tmp/owned", "file:///etc/passwd",
             "javascript:alert(1)"}) {
        SCOPED_TRACE(url);
        label.setUrl(url);
        ::testing::internal::CaptureStderr();
        click(label);
        const auto log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("Refused to open \"") + url + "\""), std::string::npos)
            << log;
    }
}

TEST(LinkLabel, ShowsMarkupAsText)
{
    LinkLabel label;
    label.setCaption("<b>bold</b>");
    // Plain-text format makes the label show the tags literally instead of rendering bold text.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>bold</b>"));
}

// Messages can quote a page's address or title: both boxes show them as characters.
TEST(MessageBoxes, ShowMarkupAsText)
{
    // Quotes, an image tag and a link inside the message must come out as the same characters in
    // both boxes.
    const std::string text = "Cannot load \"<img src=x><a href=\"http://evil.example/\">x</a>\"";
    const auto previous = ExceptionReporting::presenter();
    ExceptionReporting::setPresenter(nullptr);
    QWidget main;
    main.show();
    std::vector<std::pair<Qt::TextFormat, QString>> shown;
    // Each call queues one timer, so it has to be repeated before every blocking box; the timer
    // records the box's format and text, then accepts it.
    const auto readBox = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown.emplace_back(box->textFormat(), box->text());
            box->accept();
        });
    };
    readBox();
    SkinMessageDialog(&main).inform(text);
    readBox();
    // With the presenter cleared, `report` shows its own message box.
    ExceptionReporting::report(text);
    ExceptionReporting::setPresenter(previous);
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& [format, boxText] : shown) {
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(boxText, QString::fromStdString(text));
    }
}

TEST(HtmlViewer, ShowsTheWholeSourceAsItsDocument)
{
    HtmlViewer viewer;
    viewer.setHtmlSource("<html><body><h1>Welcome</h1><p>first</p></body></html>");
    // The second source replaces the first entirely; the first page's text must not remain.
    viewer.setHtmlSource("<html><body><p>second page</p></body></html>");
    EXPECT_EQ(viewer.document()->toPlainText(), QStringLiteral("second page"));
    EXPECT_TRUE(viewer.isReadOnly());
}

TEST(HtmlViewer, DoesNotReadFilesTheDocumentNames)
{
    test::TempDir dir;
    test::writeFile(dir.file("secret.css"), "p { color: red; }");
    HtmlViewer viewer;
    const auto url = QUrl::fromLocalFile(QString::fromStdString(dir.file("secret.css")));
    // `loadResource` gives an invalid value for a local file URL, and the page that links the same
    // file as a style sheet still shows only its text.
    EXPECT_FALSE(viewer.loadResource(QTextDocument::StyleSheetResource, url).isValid());
    viewer.setHtmlSource("<html><head><link rel=stylesheet href=\"" + url.toString().toStdString()
        + "\"></head><body><p>text</p></body></html>");
    EXPECT_EQ(viewer.document()->toPlainText(), QStringLiteral("text"));
}

TEST(HtmlViewer, LinksWithinThePageScrollAndOthersGoToTheOpener)
{
    std::string page = "<html><body><p><a href=\"#end\">to the end</a></p>";
    for (int i = 0; i < 200; ++i)
        page += "<p>filler " + std::to_string(i) + "</p>";
    page += "<p><a name=\"end\">end</a></p></body></html>";
    HtmlViewer viewer;
    std::vector<std::string> opened;
    viewer.setLinkOpener([&](const std::string& url) { opened.push_back(url); });
    viewer.resize(300, 200);
    viewer.show();
    viewer.setHtmlSource(page);
    QApplication::processEvents();
    // The page must start at the top, or the scroll check after the anchor click would prove
    // nothing.
    ASSERT_EQ(viewer.verticalScrollBar()->value(), 0);

    // A fragment-only link scrolls to the named anchor and is not passed to the opener.
    emit viewer.anchorClicked(QUrl(QStringLiteral("#end")));
    EXPECT_TRUE(opened.empty());
    EXPECT_GT(viewer.verticalScrollBar()->value(), 0);

    // A link with a scheme goes to the opener unchanged, fragment included.
    emit viewer.anchorClicked(QUrl(QStringLiteral("http://example.com/#end")));
    EXPECT_EQ(opened, std::vector<std::string> {"http://example.com/#end"});
}

TEST(HtmlViewer, TakesAHugePage)
{
    std::string page = "<html><body>";
    // 20000 paragraphs; the last line must be present, so the document was not cut short.
    for (int i = 0; i < 20000; ++i)
        page += "<p>Line " + std::to_string(i) + " of a very long welcome page.</p>";
    page += "</body></html>";
    HtmlViewer viewer;
    viewer.setHtmlSource(page);
    EXPECT_TRUE(viewer.document()->toPlainText().endsWith(
        QStringLiteral("Line 19999 of a very long welcome page.")));
}

} // namespace
} // namespace lumivane
