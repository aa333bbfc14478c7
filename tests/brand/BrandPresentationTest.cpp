/*
 * Tests how a brand profile in the program folder changes the main window and the About box:
 * title, welcome page, links, banner, skin, icon and button captions. Window builds and shows a
 * TfrmMain over a BrandFolder with a fake message dialog, and records each URL the form asks to
 * open instead of opening it. ScriptedRandom feeds fixed picks to the form's random choices and
 * records the range of each draw. Several tests compare folder snapshots to show that the window
 * writes, renames and removes nothing. The SampleBrand tests first build the example brand with
 * its script, then check what the window shows.
 */
#include "app/FMain.h"
#include "brand/BrandProfile.h"
#include "brand/FAbout.h"
#include "tests/brand/BrandFolder.h"
#include "tests/brand/ScriptedRandom.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/ReadOnlyFolder.h"
#include "ui/GifControl.h"
#include "ui/HtmlViewer.h"
#include "ui/LinkLabel.h"
#include "ui/PictureControl.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace lumivane {
namespace {

using test::BrandFolder;
using test::ScriptedRandom;

// A shown main window over a brand folder, whose links are recorded instead of opened.
struct Window {
    // With the default nullptr, the form makes its own random choices.
    explicit Window(const BrandFolder& folder, RandomIndex random = nullptr)
        : frm(std::make_unique<TfrmMain>(
            folder.path(), std::make_unique<test::FakeMessageDialog>(), std::move(random)))
    {
        frm->setBrowserOpener([this](const std::string& url) {
            opened.push_back(url);
            // Returning true tells the form that the URL opened.
            return true;
        });
        frm->show();
    }
    // The style sheet belongs to the whole application, so a skin from one test would otherwise
    // carry into the next.
    ~Window() { qApp->setStyleSheet({}); }

    std::unique_ptr<TfrmMain> frm;
    std::vector<std::string> opened;
};

void click(QWidget* widget)
{
    // Takes the centre in widget coordinates; mapToGlobal gives the matching screen point.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // On release, the buttons still held are Qt::NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the click handlers have run by the time click returns.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Shown by the presentation, whichever page is current.
bool shown(QWidget* widget)
{
    // isVisible also needs every ancestor to be shown, so a widget on a page that is not current
    // would read as hidden; isHidden looks only at the widget's own flag.
    return !widget->isHidden();
}

TEST(BrandPresentation, NoProfileKeepsTheBuiltInLook)
{
    BrandFolder folder;
    Window w(folder);
    auto& frm = *w.frm;
    EXPECT_EQ(frm.windowTitle(), "Lumivane");
    // Without a profile there is only the main page, with no welcome page.
    EXPECT_EQ(frm.pgcPrinc()->count(), 1);
    EXPECT_EQ(frm.pgcPrinc()->currentWidget(), frm.stsMain());
    EXPECT_TRUE(frm.Timer1()->isActive());
    EXPECT_EQ(qApp->styleSheet(), builtinSkin());
    EXPECT_EQ(frm.btnMakeMoney()->text(), "Make Money");
    EXPECT_EQ(frm.brandProfile().iconFileName, "");
    // An empty snapshot means the window left the program folder with no files.
    EXPECT_EQ(folder.snapshot().size(), 0u) << "nothing is written into the program folder";
}

TEST(BrandPresentation, WelcomePageHoldsTheStartUpCheckUntilItsButton)
{
    BrandFolder folder;
    folder.writeProfile("welcome.txt");
    Window w(folder);
    auto& frm = *w.frm;
    EXPECT_EQ(frm.windowTitle(), "Welcome Brand v2.0");
    ASSERT_EQ(frm.pgcPrinc()->currentWidget(), frm.stsWelcome());
    EXPECT_EQ(frm.prfWelcome()->toPlainText(), "Hello from the brand");
    // The timer is held while the welcome page is up; the button below starts it.
    EXPECT_FALSE(frm.Timer1()->isActive());

    click(frm.bsSkinButton1());
    EXPECT_EQ(frm.pgcPrinc()->currentWidget(), frm.stsMain());
    EXPECT_TRUE(frm.Timer1()->isActive());
}

TEST(BrandPresentation, OneLinkFillsTheLeftLabel)
{
    BrandFolder folder;
    folder.writeProfile("one-link.txt");
    Window w(folder);
    auto& frm = *w.frm;
    EXPECT_TRUE(shown(frm.panLinks()));
    EXPECT_EQ(frm.lblLink1URL()->text(), "Home page");
    EXPECT_EQ(frm.lblLink1URL()->url(), "http://home.example/");
    // The second label is empty in both text and URL.
    EXPECT_EQ(frm.lblLink2URL()->text(), "");
    EXPECT_EQ(frm.lblLink2URL()->url(), "");
    EXPECT_EQ(frm.brandProfile().link1Caption, "Home page");
}

TEST(BrandPresentation, NoLinkHidesTheLinkStrip)
{
    BrandFolder folder;
    folder.writeProfile("no-links.txt");
    Window w(folder);
    EXPECT_FALSE(shown(w.frm->panLinks()));
    EXPECT_TRUE(w.frm->Timer1()->isActive());
}

TEST(BrandPresentation, ThreeLinksShowTwoDifferentEntries)
{
    BrandFolder folder;
    folder.writeProfile("three-links.txt");
    // Tries all six pairs of picks. Counts of {3, 2} show that the second draw is over the two
    // links left, so the same link can never be drawn twice.
    for (std::size_t first = 0; first < 3; ++first) {
        for (std::size_t second = 0; second < 2; ++second) {
            ScriptedRandom random {{first, second}};
            Window w(folder, random.source());
            const auto left = w.frm->lblLink1URL()->text();
            const auto right = w.frm->lblLink2URL()->text();
            EXPECT_FALSE(left.isEmpty());
            EXPECT_FALSE(right.isEmpty());
            EXPECT_NE(left, right);
            EXPECT_EQ(random.counts, (std::vector<std::size_t> {3, 2}));
        }
    }
}

TEST(BrandPresentation, GifBannerLoadsWithoutRenamingItsFile)
{
    BrandFolder folder;
    folder.writeProfile("promo-banner.txt");
    folder.copyFixture("still.jpg", "banner1.dat");
    folder.copyFixture("still.jpg", "banner2.dat");
    folder.copyFixture("anim-loop.gif", "banner3.dat");
    const auto before = folder.snapshot();

    // Pick 2 chooses the third banner, banner3.dat, which holds the GIF.
    ScriptedRandom random {{2}};
    Window w(folder, random.source());
    auto& frm = *w.frm;
    EXPECT_EQ(frm.brandProfile().bannerImageName, "promo.gif");
    EXPECT_TRUE(shown(frm.gifBanner()));
    EXPECT_FALSE(shown(frm.imgBanner()));
    EXPECT_TRUE(frm.gifBanner()->isPlaying());
    // The strip is 10 pixels taller than its picture: 60 gives 70 here, and 40 gives 50 in the
    // still-picture test.
    EXPECT_EQ(frm.gifBanner()->size(), QSize(120, 60));
    EXPECT_EQ(frm.panBanner()->height(), 70);
    EXPECT_EQ(frm.gifBanner()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(frm.imgBanner()->cursor().shape(), Qt::PointingHandCursor);
    // The profile names promo.gif, but the picture is read from banner3.dat as it is.
    EXPECT_EQ(folder.snapshot(), before) << "banner3.dat stays, no promo.gif appears";

    click(frm.gifBanner());
    EXPECT_EQ(w.opened, std::vector<std::string> {"http://promo.example/"});

    // The banner is reached by keyboard, named for a screen reader, and Enter opens it.
    EXPECT_EQ(frm.gifBanner()->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(frm.gifBanner()->accessibleName(), "Banner");
    EXPECT_EQ(frm.gifBanner()->accessibleDescription(), "Opens http://promo.example/");
    QTest::keyClick(frm.gifBanner(), Qt::Key_Return);
    QTest::keyClick(frm.gifBanner(), Qt::Key_Space);
    // Return and Space each open the link once more, so with the click that makes three.
    EXPECT_EQ(w.opened.size(), 3u);
}

TEST(BrandPresentation, StillBannerWithoutClickUrlKeepsTheNormalCursor)
{
    BrandFolder folder;
    folder.writeProfile("empty-click.txt");
    folder.copyFixture("still.jpg", "banner1.dat");
    Window w(folder);
    auto& frm = *w.frm;
    EXPECT_TRUE(shown(frm.imgBanner()));
    EXPECT_FALSE(shown(frm.gifBanner()));
    EXPECT_EQ(frm.imgBanner()->size(), QSize(98, 40));
    EXPECT_EQ(frm.panBanner()->height(), 50);
    // With no click URL, both banner widgets keep the arrow cursor.
    EXPECT_EQ(frm.imgBanner()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(frm.gifBanner()->cursor().shape(), Qt::ArrowCursor);
    click(frm.imgBanner());
    EXPECT_TRUE(w.opened.empty());
    EXPECT_EQ(frm.imgBanner()->focusPolicy(), Qt::NoFocus) << "a picture that opens nothing";
}

TEST(BrandPresentation, MissingBannerFileHidesTheStrip)
{
    BrandFolder folder;
    folder.writeProfile("promo-banner.txt");
    ScriptedRandom random {{2}};
    Window w(folder, random.source());
    // The profile names a banner whose file does not exist.
    EXPECT_FALSE(shown(w.frm->panBanner()));
}

TEST(BrandPresentation, MakeMoneyAndHelpOpenTheBrandLinks)
{
    BrandFolder folder;
    folder.writeProfile("about.txt");
    Window w(folder);
    click(w.frm->btnMakeMoney());
    // btnHelp has no accessor, so it is found by its object name.
    w.frm->findChild<QToolButton*>(QStringLiteral("btnHelp"))->click();
    EXPECT_EQ(w.opened,
        (std::vector<std::string> {"http://shop.example/?aff=42", "http://help.example/"}));

    BrandFolder empty;
    Window unbranded(empty);
    unbranded.frm->btnMakeMoney()->click();
    // An empty URL is still passed to the opener.
    EXPECT_EQ(unbranded.opened, std::vector<std::string> {""}) << "opened even when empty";
}

TEST(BrandPresentation, MakeMoneyCaptionShowsAnAmpersandAsWritten)
{
    BrandFolder folder;
    folder.writeProfileText("<%%MakeMoneyButton%%>Tips & Tricks<%%/MakeMoneyButton%%>");
    Window w(folder);
    const QPushButton* button = w.frm->btnMakeMoney();
    EXPECT_TRUE(button->shortcut().isEmpty()) << "the caption's & is no keyboard shortcut";
    // The & is doubled so that the button shows it literally instead of taking it as a mnemonic.
    EXPECT_EQ(button->text(), "Tips && Tricks");
}

TEST(BrandPresentation, BadInputStartsShowsWhatItCanAndKeepsEveryFile)
{
    BrandFolder folder;
    std::string page = "<html><body>";
    // Builds a 20000-paragraph welcome page; the last paragraph is checked below to show that none
    // is cut off.
    for (int i = 0; i < 20000; ++i)
        page += "<p>Welcome line " + std::to_string(i) + "</p>";
    page += "</body></html>";
    auto text = test::brandFixture("bad-input.txt");
    // Inserts the page just after the first line of the fixture.
    text.insert(text.find('\n') + 1, "<%%Welcome1%%>" + page + "<%%/Welcome1%%>\n");
    folder.writeProfileText(text);
    // The config, banner, skin and icon files below each hold bytes their readers cannot use.
    folder.writeBytes("config.ini", "[Settings]\nBrowserX=1024\n");
    folder.writeBytes("banner2.dat", "config banner");
    folder.writeBytes("banner3.dat", "GIF89a garbage");
    folder.writeBytes("banner4.dat", std::string(500, '\xff'));
    folder.writeBytes("mainskin.dat", "garbage skin");
    folder.writeBytes("main.ico", "garbage icon");
    const auto before = folder.snapshot();

    // Banner1 has no "^": the draw is over Banner2 to Banner4, and each one fails.
    for (std::size_t banner = 0; banner < 3; ++banner) {
        SCOPED_TRACE(banner);
        ScriptedRandom random {{0, banner}};
        Window w(folder, random.source());
        auto& frm = *w.frm;
        // The middle count of 3 is the banner draw, and this loop takes each of its picks in turn.
        EXPECT_EQ(random.counts, (std::vector<std::size_t> {1, 3, 1}));
        EXPECT_EQ(frm.pgcPrinc()->currentWidget(), frm.stsWelcome());
        EXPECT_TRUE(frm.prfWelcome()->toPlainText().endsWith("Welcome line 19999"));
        EXPECT_FALSE(shown(frm.panBanner()));
        EXPECT_TRUE(shown(frm.panLinks()));
        EXPECT_EQ(frm.lblLink1URL()->text(), "Good link");
        EXPECT_EQ(frm.lblLink2URL()->text(), "");
        // The unusable skin leaves the built-in look in place.
        EXPECT_EQ(qApp->styleSheet(), builtinSkin());
        // The icon's file name is still recorded, even though its bytes are garbage.
        EXPECT_EQ(frm.brandProfile().iconFileName, "main.ico");
        EXPECT_EQ(folder.snapshot(), before);
    }
}

TEST(AboutBox, ShowsTheBrandTexts)
{
    BrandFolder folder;
    folder.writeProfile("about.txt");
    Window w(folder);
    TfrmAbout about(w.frm->brandProfile());
    EXPECT_EQ(about.windowTitle(), "About ABC...");
    EXPECT_EQ(about.lblProductName->text(), "ABC");
    EXPECT_TRUE(about.lblProductName->font().bold());
    EXPECT_EQ(about.lblProductVersion->text(), "Product Version: 2.0");
    EXPECT_EQ(about.lblCopyright1->text(), "Copyright (c) 2004-2006 Example Ltd");
    EXPECT_EQ(about.memAbout->toPlainText(), "First line\nSecond line\nThird line");
    EXPECT_EQ(about.memAbout->blockCount(), 3);
    EXPECT_TRUE(about.memAbout->isReadOnly());
    EXPECT_EQ(about.editAbout->text(), "Ok");
    EXPECT_EQ(about.size(), QSize(368, 211));
}

TEST(AboutBox, ShowsMarkupInBrandTextsAsWritten)
{
    BrandProfile profile;
    profile.ApplicationName = "<b>ABC</b>";
    profile.CopyrightCompany = "<i>Example</i> &amp; Sons";
    TfrmAbout about(profile);
    for (QLabel* label : {about.lblProductName, about.lblProductVersion, about.lblCopyright1})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    // Two spaces follow "(c)", as with an empty profile, since only the company is set.
    EXPECT_EQ(about.lblCopyright1->text(), "Copyright (c)  <i>Example</i> &amp; Sons");
}

TEST(AboutBox, IsCentredOnTheScreenAndShowsWindowsTextsAsWritten)
{
    BrandFolder folder;
    Window w(folder);
    w.frm->move(0, 0);
    BrandProfile profile;
    // These bytes are Windows-1252; the expected texts below show them decoded that way.
    profile.ApplicationName = "Caf\xE9 \x80";
    profile.AboutText = "\x93quoted\x94";
    TfrmAbout about(profile, w.frm.get());
    about.show();
    const QRect screen = about.screen()->availableGeometry();
    // The box must be centred on the screen to within 1 pixel, while the main window at 0, 0 is
    // well off centre.
    EXPECT_LE((about.frameGeometry().center() - screen.center()).manhattanLength(), 1);
    EXPECT_GT(
        (about.frameGeometry().center() - w.frm->frameGeometry().center()).manhattanLength(), 2)
        << "the main window is off centre, so centring on it would show here";
    EXPECT_EQ(about.lblProductName->text(), QStringLiteral(u"Café €"));
    EXPECT_EQ(about.memAbout->toPlainText(), QStringLiteral(u"“quoted”"));
}

TEST(AboutBox, WithoutAProfileShowsEmptyBrandValues)
{
    BrandFolder folder;
    Window w(folder);
    QString title;
    // Runs once the About box's modal loop is running; it reads the box and clicks Ok so that the
    // click below can return.
    QTimer::singleShot(0, [&title] {
        if (auto* box = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            EXPECT_EQ(box->lblProductName->text(), "");
            EXPECT_EQ(box->lblProductVersion->text(), "Product Version: 2.0");
            EXPECT_EQ(box->lblCopyright1->text(), "Copyright (c)  ");
            EXPECT_EQ(box->memAbout->toPlainText(), "");
            box->editAbout->click();
        }
    });
    click(w.frm->btnAbout());
    // title is set only if the box was found, so an empty title here fails the test.
    EXPECT_EQ(title, "About ...");
}

// The sample brand, built into a program folder by its script.
void buildSampleBrand(const BrandFolder& folder)
{
    const std::string source = std::getenv("LUMIVANE_SOURCE_DIR");
    const std::string tool = std::string(std::getenv("LUMIVANE_BIN_DIR")) + "/lumivane-brand";
    // The script's output is discarded; only its exit status is checked.
    const auto command
        = source + "/examples/brand/build.sh " + folder.path() + " " + tool + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// What the sample brand shows: its caption, welcome page, banner, links and skin.
void expectSampleBrandShown(const BrandFolder& folder)
{
    // Clears the window icon first, so that the later non-null check shows the brand set it, and
    // clears it again at the end so it does not carry over.
    QApplication::setWindowIcon(QIcon());
    Window w(folder);
    auto& frm = *w.frm;
    EXPECT_EQ(frm.windowTitle(), "Sample Thumbs v2.0");
    EXPECT_EQ(frm.btnMakeMoney()->text(), "Earn with us");
    EXPECT_EQ(frm.pgcPrinc()->currentWidget(), frm.stsWelcome());
    // Exactly one of the two banner widgets is shown.
    EXPECT_TRUE(shown(frm.gifBanner()) != shown(frm.imgBanner()));
    EXPECT_EQ(frm.panBanner()->height(), 70);
    EXPECT_FALSE(frm.lblLink1URL()->text().isEmpty());
    EXPECT_FALSE(frm.lblLink2URL()->text().isEmpty());
    EXPECT_NE(frm.lblLink1URL()->text(), frm.lblLink2URL()->text());
    EXPECT_NE(qApp->styleSheet(), builtinSkin());
    // The skin in use holds the sample brand's colour.
    EXPECT_TRUE(qApp->styleSheet().contains("#b86b0b"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    QApplication::setWindowIcon(QIcon());
}

TEST(SampleBrand, BuildsIntoAFolderTheProgramShows)
{
    BrandFolder folder;
    buildSampleBrand(folder);
    expectSampleBrandShown(folder);
}

TEST(SampleBrand, ShowsFromAReadOnlyProgramFolder)
{
    BrandFolder folder;
    buildSampleBrand(folder);
    const std::filesystem::path files(folder.path());
    const auto before = std::distance(
        std::filesystem::directory_iterator(files), std::filesystem::directory_iterator());
    const test::ReadOnlyFolder readOnly(folder.path());
    // Skips when the folder cannot be made read-only, giving failure() as the reason.
    if (!readOnly.made())
        GTEST_SKIP() << readOnly.failure();
    expectSampleBrandShown(folder);
    // No dbsettings.sim appears, and the entry count is unchanged.
    EXPECT_FALSE(std::filesystem::exists(files / "dbsettings.sim"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files),
                  std::filesystem::directory_iterator()),
        before);
}

} // namespace
} // namespace lumivane
