#include "app/FMain.h"
#include "app/StatusBarWidget.h"
#include "snapshot/BatchRunner.h"
#include "snapshot/SnapshotHost.h"
#include "snapshot/SnapshotRun.h"
#include "snapshot/WebEngineBrowser.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace lumivane;
using lumivane::test::TempDir;
using lumivane::test::waitFor;

namespace {

constexpr int loadTimeoutMs = 60000;

std::string examplePage(const char* name)
{
    return "file://" + std::string(std::getenv("LUMIVANE_SOURCE_DIR")) + "/examples/site/" + name;
}

} // namespace

TEST(MainWindowGauge, MovesDuringALoadAndIsEmptyOnceItEnds)
{
    TempDir program;
    TempDir out;
    TfrmMain frm(program.path().string(), std::make_unique<test::FakeMessageDialog>());
    frm.Timer1->stop();
    QProgressBar* gauge = frm.statusBar().MainGauge;
    std::vector<int> shown;
    QObject::connect(
        gauge, &QProgressBar::valueChanged, [&](int value) { shown.push_back(value); });

    // Showing the window loads a blank page into the snapshot browser.
    frm.show();
    auto& browser = frm.snapshotRun().host().browser();
    ASSERT_TRUE(waitFor([&] { return browser.ReadyState() == 4; }, loadTimeoutMs));
    EXPECT_EQ(gauge->value(), 0) << "an idle gauge is empty";

    frm.settings().setFolder(out.path().string());
    frm.settings().setSkip(false);
    frm.urlList().append(UrlRow {"1", "text", examplePage("text.html"), status::pending, false});
    frm.urlList().setSelected(0, true);
    shown.clear();
    frm.btnStart->click();
    ASSERT_TRUE(waitFor(
        [&] { return frm.urlList().row(0).status == status::success && !frm.Timer2->isActive(); },
        loadTimeoutMs))
        << frm.urlList().row(0).status;
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(*std::max_element(shown.begin(), shown.end()), 0) << "the gauge moved";
    EXPECT_EQ(gauge->value(), 0);
}
