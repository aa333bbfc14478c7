/*
 * Tests the batch runner through RunnerRig's fakes for the list, browser, timer, message box,
 * panels, gauge, clock and capture. Each test adds rows, calls Start, Tick, Stop and the browser
 * events by hand, then checks row statuses, navigations, captures, messages and whether the timer
 * runs. They cover the checks Start makes before a run, which rows a run takes, Stop and the page
 * events that arrive late, list edits under a running row, per-row time limits, and Start or Stop
 * pressed while the runner lets messages run. ProgressChange clamping and thumbnailFileName
 * joining close the file.
 */
#include "RunnerFakes.h"
#include "snapshot/ThumbnailFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumivane::test {
namespace {

// Shown both when Start finds no selected row and when a running run finds none left.
constexpr const char* selectMessage = "Please select at least one url to start the process";

class BatchRunnerTest : public ::testing::Test {
protected:
    // Every fixture saves into a fresh folder that exists, so the folder check passes unless a
    // test changes it.
    BatchRunnerTest() { rig.settings.folderText = folder.path().string(); }

    TempDir folder;
    RunnerRig rig;
};

TEST(BatchRunnerFolder, InvalidFolderShowsOnlyTheFirstMessage)
{
    // Both an empty path and a missing folder are rejected. The loop copies each literal into a
    // std::string.
    for (const std::string badFolder : {"", "/nonexistent/lumivane-out"}) {
        SCOPED_TRACE(badFolder);
        RunnerRig rig;
        rig.settings.folderText = badFolder;
        rig.addRows({{"a", true}, {"b", false}});
        // The folder is checked before the rows: row a is selected, yet only the folder message is
        // shown and no status changes.
        rig.list.setStatus(1, status::success);
        rig.runner.Start();
        EXPECT_EQ(rig.messages.texts,
            std::vector<std::string> {"Please enter a valid folder to save thumbnails."});
        EXPECT_EQ(rig.messages.kinds.front(), MessageKind::Information);
        EXPECT_TRUE(rig.messages.okOnly);
        EXPECT_EQ(rig.statusOf(0), status::pending);
        EXPECT_EQ(rig.statusOf(1), status::success);
        // The counters are still refreshed: the success row counts toward Done even though the run
        // was refused.
        EXPECT_EQ(rig.panels.total, "Total: 2");
        EXPECT_EQ(rig.panels.done, "Done: 1");
        EXPECT_TRUE(rig.browser.navigations.empty());
        EXPECT_FALSE(rig.timer.on);
    }
}

TEST_F(BatchRunnerTest, EmptyListAsksForRows)
{
    rig.runner.Start();
    EXPECT_EQ(rig.messages.texts,
        std::vector<std::string> {"Please create a new URL list or add a custom URL."});
    EXPECT_TRUE(rig.browser.navigations.empty());
}

TEST_F(BatchRunnerTest, RowsButNoneSelectedAsksForASelection)
{
    rig.addRows({{"a", false}, {"b", false}});
    rig.list.setStatus(1, status::error);
    rig.runner.Start();
    EXPECT_EQ(rig.messages.texts, std::vector<std::string> {selectMessage});
    EXPECT_EQ(rig.statusOf(0), status::pending);
    EXPECT_EQ(rig.statusOf(1), status::error);
    EXPECT_TRUE(rig.browser.navigations.empty());
    EXPECT_FALSE(rig.timer.on);
    EXPECT_EQ(rig.runner.currentRow(), -1);
}

TEST_F(BatchRunnerTest, UnselectedPendingRowsRunAndASelectedSuccessRowIsCapturedAgain)
{
    // Pending rows run even when they are not selected, and a selected row runs whatever its
    // status. All three go in list order.
    rig.addRows({{"p1", false}, {"p2", false}, {"s1", true}});
    rig.list.setStatus(2, status::success);
    rig.runner.Start();
    EXPECT_EQ(rig.pages.active, InnerPages::snapshotBrowserPage);
    EXPECT_TRUE(rig.timer.on);
    // One completed page and one tick per row. After the third capture there is nothing left to
    // load, so the timer stops.
    for (int tick = 0; tick < 3; ++tick)
        rig.completeAndTick();

    EXPECT_EQ(rig.browser.navigations,
        (std::vector<std::string> {"http://p1/", "http://p2/", "http://s1/"}));
    EXPECT_EQ(rig.captures,
        (std::vector<std::string> {rig.fileOf("p1"), rig.fileOf("p2"), rig.fileOf("s1")}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(rig.statusOf(i), status::success);
    EXPECT_FALSE(rig.timer.on);
    EXPECT_EQ(rig.pages.active, InnerPages::urlListPage);
    // A current row of -1 means the runner holds no row.
    EXPECT_EQ(rig.runner.currentRow(), -1);
    EXPECT_TRUE(rig.messages.texts.empty());
    EXPECT_EQ(rig.panels.success, "Success: 3");
}

TEST_F(BatchRunnerTest, SkipLooksOnlyForTheFileOfTheChosenFormat)
{
    // Skipping needs the tick and an existing file with the chosen extension. A gif present with
    // gif chosen is skipped, a jpg present does not count, and an unticked box loads anyway.
    struct Case {
        const char* existing;
        bool skip;
        const char* expected;
    } cases[] = {
        {"x1.gif", true, status::skipped},
        {"x1.jpg", true, status::pending},
        {"x1.gif", false, status::pending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        TempDir out;
        RunnerRig caseRig;
        caseRig.settings.folderText = out.path().string();
        caseRig.settings.extText = "gif";
        caseRig.settings.skipTicked = c.skip;
        writeFile(out.file(c.existing), "old");
        caseRig.addRows({{"x1", true}});
        caseRig.runner.Start();
        // A row still pending after Start is one that was sent to the browser rather than skipped.
        const bool loaded = std::string(c.expected) == status::pending;
        EXPECT_EQ(caseRig.statusOf(0), c.expected);
        EXPECT_EQ(caseRig.browser.navigations.size(), loaded ? 1u : 0u);
        EXPECT_EQ(caseRig.timer.on, loaded);
    }
}

TEST_F(BatchRunnerTest, SkipIgnoresADirectoryOfTheThumbnailsName)
{
    rig.settings.skipTicked = true;
    // A directory carrying the thumbnail's name is not a thumbnail, so the row still loads.
    std::filesystem::create_directory(folder.path() / "x1.jpg");
    rig.addRows({{"x1", true}});
    rig.runner.Start();
    EXPECT_EQ(rig.statusOf(0), status::pending);
}

TEST_F(BatchRunnerTest, AFrameErrorIsUndoneByALaterNavigation)
{
    rig.addRows({{"a", true}});
    rig.runner.Start();
    // Each BeforeNavigate2 marks the current row as downloading.
    rig.runner.BeforeNavigate2();
    EXPECT_EQ(rig.statusOf(0), status::downloading);
    rig.runner.NavigateError();
    EXPECT_EQ(rig.statusOf(0), status::error);
    EXPECT_EQ(rig.panels.errors, "Errors: 1");
    // A navigation after the error, such as a frame's, puts the row back to downloading, so the
    // later completion captures it as a success.
    rig.runner.BeforeNavigate2();
    rig.completeAndTick();
    EXPECT_EQ(rig.captures, std::vector<std::string> {rig.fileOf("a")});
    EXPECT_EQ(rig.statusOf(0), status::success);
}

TEST_F(BatchRunnerTest, AFailedPageIsNotCapturedAndTheRunMovesOn)
{
    rig.addRows({{"bad", true}, {"good", true}});
    rig.runner.Start();
    rig.runner.BeforeNavigate2();
    // The failure text is set only around NavigateError, so the reason recorded is the one present
    // at the error. It is cleared before the next row loads.
    rig.browser.failure = "net::ERR_NAME_NOT_RESOLVED";
    rig.runner.NavigateError();
    rig.browser.failure.clear();
    // A tick on the errored row moves straight to the next row without capturing it.
    rig.completeAndTick();
    EXPECT_EQ(rig.statusOf(0), status::error);
    EXPECT_EQ(rig.list.row(0).reason, "net::ERR_NAME_NOT_RESOLVED") << "the engine's failure text";
    EXPECT_TRUE(rig.captures.empty());
    EXPECT_EQ(rig.browser.navigations.back(), "http://good/");
    rig.completeAndTick();
    EXPECT_EQ(rig.statusOf(0), status::error);
    EXPECT_EQ(rig.captures, std::vector<std::string> {rig.fileOf("good")});
}

TEST_F(BatchRunnerTest, DeselectingAllEndsTheRunAfterTheCurrentCapture)
{
    rig.addRows({{"a", true}, {"b", true}});
    rig.runner.Start();
    // Deselecting both rows does not cancel the load already running. On the next tick no row is
    // selected, so pending row b is not taken up either and the run ends with the selection
    // message.
    rig.list.setSelected(0, false);
    rig.list.setSelected(1, false);
    rig.completeAndTick();
    EXPECT_EQ(rig.captures, std::vector<std::string> {rig.fileOf("a")});
    EXPECT_EQ(rig.messages.texts, std::vector<std::string> {selectMessage});
    EXPECT_EQ(rig.browser.navigations.size(), 1u);
    EXPECT_FALSE(rig.timer.on);
    EXPECT_EQ(rig.statusOf(1), status::pending);
}

TEST_F(BatchRunnerTest, StopWhileLoadingPutsTheRowBackAndSilencesLateEvents)
{
    rig.addRows({{"a", true}, {"b", true}});
    rig.runner.Start();
    rig.runner.BeforeNavigate2();
    // Progress shown before Stop; after Stop the gauge goes back to 0 and later progress is
    // ignored.
    rig.runner.ProgressChange(40, 100);
    rig.runner.Stop();
    EXPECT_FALSE(rig.timer.on);
    EXPECT_EQ(rig.browser.stops, 1);
    // The runner still holds row 0 but has put it back to pending.
    EXPECT_TRUE(rig.runner.stopFlag());
    EXPECT_EQ(rig.statusOf(0), status::pending);
    EXPECT_EQ(rig.runner.currentRow(), 0);

    // Page events arriving after Stop change neither the row, the gauge nor the captures.
    rig.runner.BeforeNavigate2();
    rig.runner.NavigateError();
    rig.runner.ProgressChange(90, 100);
    rig.completeAndTick();
    EXPECT_EQ(rig.statusOf(0), status::pending);
    EXPECT_EQ(rig.gauge.value(), 0);
    EXPECT_TRUE(rig.captures.empty());

    // A new Start loads the put-back row from the beginning.
    rig.runner.Start();
    EXPECT_EQ(rig.browser.navigations.back(), "http://a/");
    EXPECT_TRUE(rig.timer.on);
}

TEST_F(BatchRunnerTest, StopWithNoCurrentRowChangesNoRow)
{
    rig.addRows({{"a", true}});
    rig.list.setStatus(0, status::success);
    // Stop tells the browser to stop even when no row is loading.
    rig.runner.Stop();
    EXPECT_EQ(rig.statusOf(0), status::success);
    EXPECT_EQ(rig.browser.stops, 1);
}

TEST_F(BatchRunnerTest, CountersCountOnlyTheirThreeWords)
{
    rig.addRows({{"a", false}, {"b", false}, {"c", false}, {"d", false}, {"e", false}});
    // One row per status word. Done counts every row except the pending one, so the downloading
    // row counts too: 5 − 1 = 4.
    const char* words[]
        = {status::pending, status::success, status::error, status::skipped, status::downloading};
    for (std::size_t i = 0; i < 5; ++i)
        rig.list.setStatus(i, words[i]);
    const int pumpsBefore = rig.pumps;
    rig.runner.UpdateCounters();
    EXPECT_EQ(rig.panels.total, "Total: 5");
    EXPECT_EQ(rig.panels.done, "Done: 4");
    EXPECT_EQ(rig.panels.success, "Success: 1");
    EXPECT_EQ(rig.panels.errors, "Errors: 1");
    EXPECT_EQ(rig.runner.pending(), 1);
    // UpdateCounters lets messages run exactly once.
    EXPECT_EQ(rig.pumps, pumpsBefore + 1);
}

TEST_F(BatchRunnerTest, StartDuringARunStartsItOver)
{
    rig.addRows({{"a", false}, {"b", true}});
    rig.runner.Start();
    rig.runner.BeforeNavigate2();
    EXPECT_EQ(rig.statusOf(0), status::downloading);
    rig.runner.Start();
    // The unselected row that was loading keeps its word; the selected one is loaded.
    EXPECT_EQ(rig.statusOf(0), status::downloading);
    EXPECT_EQ(rig.browser.navigations.back(), "http://b/");
    // The run now holds row b; row a, neither selected nor pending, is left out.
    EXPECT_EQ(rig.runner.currentRow(), 1);
    EXPECT_TRUE(rig.timer.on);
}

TEST_F(BatchRunnerTest, ATickBeforeThePageIsCompleteOnlyBringsTheListBack)
{
    rig.addRows({{"a", true}});
    rig.runner.Start();
    // A tick before completion captures nothing. It only brings the list page back, and the timer
    // keeps going for a later tick.
    rig.runner.Tick();
    EXPECT_TRUE(rig.timer.on);
    EXPECT_EQ(rig.pages.active, InnerPages::urlListPage);
    EXPECT_TRUE(rig.captures.empty());
}

// The run holds on to its row: rows "m" (done, not selected), "z" and "a"; "z"
// is loading when the list changes under it.
TEST_F(BatchRunnerTest, EditsDuringARunFollowTheRows)
{
    // After Start, z is the first row taken, because m is done and not selected. Sorting by id
    // moves z down and a up, yet a is still run next. Deleting a leaves nothing to run and shows
    // no message. Deleting z drops its capture. Deleting both selected rows brings up the
    // selection message.
    struct Case {
        const char* name;
        std::function<void(UrlList&)> edit;
        std::vector<std::string> captures;
        std::vector<std::string> next;
        std::vector<std::string> messages;
    } cases[] = {
        {"sorted: the row moves down", [](UrlList& list) { list.sortByColumn(UrlColumn::id); },
            {"z"}, {"http://a/"}, {}},
        {"row above deleted", [](UrlList& list) { list.remove(0); }, {"z"}, {"http://a/"}, {}},
        {"row below deleted", [](UrlList& list) { list.remove(2); }, {"z"}, {}, {}},
        {"loading row deleted", [](UrlList& list) { list.remove(1); }, {}, {"http://a/"}, {}},
        {"selected rows deleted", [](UrlList& list) { list.removeSelected(); }, {}, {},
            {selectMessage}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerRig caseRig;
        caseRig.settings.folderText = folder.path().string();
        caseRig.addRows({{"m", false}, {"z", true}, {"a", true}});
        caseRig.list.setStatus(0, status::success);
        caseRig.runner.Start();
        caseRig.runner.BeforeNavigate2();
        // The edit comes after z's load has begun, while the run holds z.
        c.edit(caseRig.list);
        // Late events of the page mark the row where it is now, if it is still there.
        caseRig.runner.BeforeNavigate2();
        caseRig.browser.complete();
        caseRig.runner.Tick();

        std::vector<std::string> files;
        for (const auto& id : c.captures)
            files.push_back(caseRig.fileOf(id));
        EXPECT_EQ(caseRig.captures, files);
        // The first navigation is always z's, so only what follows it is compared.
        EXPECT_EQ(std::vector<std::string>(
                      caseRig.browser.navigations.begin() + 1, caseRig.browser.navigations.end()),
            c.next);
        EXPECT_EQ(caseRig.messages.texts, c.messages);
        EXPECT_EQ(caseRig.timer.on, !c.next.empty());
        for (std::size_t i = 0; i < caseRig.list.count(); ++i) {
            const auto& row = caseRig.list.row(i);
            // m keeps its success and z succeeds only when it was captured. Every other row is
            // pending, including a after its navigation, because no BeforeNavigate2 followed it.
            const bool captured = row.id == "m" || (row.id == "z" && !c.captures.empty());
            EXPECT_EQ(row.status, captured ? status::success : status::pending) << row.id;
        }
        // Whatever index the run holds after the edit, Stop must leave no row marked as
        // downloading.
        caseRig.runner.Stop();
        for (std::size_t i = 0; i < caseRig.list.count(); ++i)
            EXPECT_NE(caseRig.statusOf(i), status::downloading);
    }
}

TEST_F(BatchRunnerTest, ARowDeletedWhileItsPageLoadsIsNotWaitedFor)
{
    rig.addRows({{"a", true}, {"b", true}});
    rig.runner.Start();
    rig.runner.BeforeNavigate2();
    // Deleting the loading row releases it at once. The next tick stops the browser and loads b,
    // which is now row 0.
    rig.list.remove(0);
    EXPECT_EQ(rig.runner.currentRow(), -1);
    rig.runner.Tick();
    EXPECT_EQ(rig.browser.stops, 1);
    EXPECT_EQ(rig.browser.navigations.back(), "http://b/");
    EXPECT_EQ(rig.runner.currentRow(), 0);
    EXPECT_TRUE(rig.timer.on);
    rig.completeAndTick();
    EXPECT_EQ(rig.captures, std::vector<std::string> {rig.fileOf("b")});
}

TEST_F(BatchRunnerTest, RowsAddedDuringARunAreTakenUpByIt)
{
    rig.addRows({{"a", true}});
    rig.runner.Start();
    // An unselected pending row appended mid-run is taken up, just as pending rows are at Start.
    rig.list.append(UrlRow {"2", "added", "http://added/", status::pending, false});
    rig.completeAndTick();
    EXPECT_EQ(rig.statusOf(0), status::success);
    EXPECT_EQ(rig.browser.navigations.back(), "http://added/");
    rig.completeAndTick();
    EXPECT_EQ(rig.captures, (std::vector<std::string> {rig.fileOf("a"), rig.fileOf("added")}));
}

TEST_F(BatchRunnerTest, RowsDeletedWhileStartMarksThemStopTheMarking)
{
    rig.addRows({{"a", true}, {"b", true}, {"c", true}});
    // Runs while Start lets messages run as it marks rows. Deleting c there must end the marking,
    // and only a is loaded.
    rig.duringPump = [this] {
        if (rig.list.count() == 3)
            rig.list.remove(2);
    };
    rig.runner.Start();
    EXPECT_EQ(rig.list.count(), 2u);
    EXPECT_EQ(rig.browser.navigations, std::vector<std::string> {"http://a/"});
}

TEST_F(BatchRunnerTest, AFailedCaptureEndsTheRunAndALaterStartGoesOn)
{
    rig.addRows({{"a", true}, {"b", true}});
    rig.runner.Start();
    rig.runner.BeforeNavigate2();
    // A capture that throws ends the run from inside Tick: the timer stops, the list page returns,
    // and row a is left downloading.
    rig.failCapture = true;
    rig.browser.complete();
    EXPECT_THROW(rig.runner.Tick(), Error);
    EXPECT_FALSE(rig.timer.on);
    EXPECT_EQ(rig.pages.active, InnerPages::urlListPage);
    EXPECT_EQ(rig.statusOf(0), status::downloading);
    EXPECT_EQ(rig.statusOf(1), status::pending);

    rig.failCapture = false;
    // Row a is neither pending nor selected once deselected, so the new run loads only b and a
    // keeps its status.
    rig.list.setSelected(0, false);
    rig.runner.Start();
    rig.completeAndTick();
    EXPECT_EQ(rig.captures, std::vector<std::string> {rig.fileOf("b")});
    EXPECT_EQ(rig.statusOf(0), status::downloading);
}

TEST_F(BatchRunnerTest, AnIdWithASlashIsNoFileNameAndEndsTheRunLikeAFailedCapture)
{
    rig.addRows({{"../escape", true}, {"b", true}});
    rig.runner.Start();
    rig.runner.BeforeNavigate2();
    rig.browser.complete();
    try {
        rig.runner.Tick();
        ADD_FAILURE() << "the capture went ahead";
    } catch (const Error& error) {
        // The id becomes part of a file path, and file creation refuses a slash. The run then ends
        // exactly as a failed capture does.
        EXPECT_EQ(std::string(error.what()),
            "Cannot create file \"" + rig.fileOf("../escape")
                + "\". A file name cannot contain \"/\"");
    }
    EXPECT_TRUE(rig.captures.empty());
    EXPECT_FALSE(rig.timer.on);
    EXPECT_EQ(rig.statusOf(0), status::downloading);
    EXPECT_EQ(rig.statusOf(1), status::pending);
}

// An empty line of a list file gives a row the browser refuses to load.
TEST_F(BatchRunnerTest, AnAddressTheBrowserRefusesIsAnErrorOfItsRowAndTheRunGoesOn)
{
    // An empty address is refused by the browser. Its row becomes an error with a reason, is
    // counted, and the run continues; the refused address does not appear among the browser's
    // navigations.
    struct Case {
        const char* name;
        std::vector<std::string> urls;
    } cases[] = {
        {"refused at Start", {"", "http://b/", "http://c/"}},
        {"refused in a tick", {"http://a/", "", "http://c/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerRig caseRig;
        caseRig.settings.folderText = folder.path().string();
        for (const auto& url : c.urls) {
            caseRig.list.append(UrlRow {
                "", "r" + std::to_string(caseRig.list.count()), url, status::pending, false});
            caseRig.list.setSelected(caseRig.list.count() - 1, true);
        }
        // The refused row is row 0 in the first case and row 1 in the second.
        const auto refused = static_cast<std::size_t>(
            std::find(c.urls.begin(), c.urls.end(), "") - c.urls.begin());
        caseRig.runner.Start();
        // Completes pages until the runner's current row is the refused one, with at most three
        // ticks.
        for (int tick = 0; tick < 3 && caseRig.runner.currentRow() != static_cast<int>(refused);
             ++tick)
            caseRig.completeAndTick();

        EXPECT_EQ(caseRig.statusOf(refused), status::error);
        EXPECT_EQ(caseRig.list.row(refused).reason, "Cannot navigate to \"\"");
        EXPECT_EQ(caseRig.panels.errors, "Errors: 1");
        EXPECT_TRUE(caseRig.timer.on);
        // The browser still holds the page before: its late events and a
        // complete state are not this row's.
        caseRig.runner.BeforeNavigate2();
        caseRig.runner.NavigateError();
        caseRig.runner.Tick();
        EXPECT_EQ(caseRig.statusOf(refused), status::error);
        EXPECT_EQ(caseRig.panels.errors, "Errors: 1");
        // Runs the remaining rows until the timer stops, with at most three ticks.
        for (int tick = 0; tick < 3 && caseRig.timer.on; ++tick)
            caseRig.completeAndTick();
        EXPECT_FALSE(caseRig.timer.on);

        std::vector<std::string> files;
        for (std::size_t i = 0; i < c.urls.size(); ++i) {
            EXPECT_EQ(caseRig.statusOf(i), i == refused ? status::error : status::success);
            if (i != refused)
                files.push_back(caseRig.fileOf(caseRig.list.row(i).id));
        }
        EXPECT_EQ(caseRig.captures, files);
        // Two navigations for three rows, because the refused address never reached the browser.
        EXPECT_EQ(caseRig.browser.navigations.size(), 2u);
        EXPECT_EQ(caseRig.panels.done, "Done: 3");
        EXPECT_EQ(caseRig.panels.success, "Success: 2");
        EXPECT_TRUE(caseRig.messages.texts.empty());
    }
}

TEST_F(BatchRunnerTest, AStartRefusedWhileATickLetsMessagesRunLeavesTheRunGoing)
{
    rig.addRows({{"a", true}, {"b", true}});
    rig.runner.Start();
    bool pressed = false;
    // Runs while the runner counts after the first capture. A Start with a missing folder there
    // shows its message but leaves the running run going, and the chosen folder is restored
    // afterwards.
    rig.duringPump = [&] {
        if (rig.captures.size() != 1 || pressed)
            return;
        pressed = true;
        const auto chosen = rig.settings.folderText;
        rig.settings.folderText = "/nonexistent/lumivane-out";
        rig.runner.Start();
        rig.settings.folderText = chosen;
    };
    rig.completeAndTick();
    EXPECT_EQ(rig.messages.texts,
        std::vector<std::string> {"Please enter a valid folder to save thumbnails."});
    EXPECT_EQ(rig.statusOf(0), status::success);
    EXPECT_EQ(rig.browser.navigations.back(), "http://b/");
    EXPECT_EQ(rig.runner.currentRow(), 1);
    EXPECT_TRUE(rig.timer.on);

    // Stop afterwards puts only the loading row b back; the captured row a stays a success.
    rig.runner.Stop();
    EXPECT_EQ(rig.statusOf(0), status::success);
    EXPECT_EQ(rig.statusOf(1), status::pending);
}

TEST_F(BatchRunnerTest, StopPressedWhileCountersLetMessagesRunEndsTheRun)
{
    rig.addRows({{"a", true}, {"b", true}});
    rig.runner.Start();
    // Stop is pressed at every pump. The first pump falls in the counting after a's capture, so b
    // is never loaded.
    rig.duringPump = [this] { rig.runner.Stop(); };
    rig.completeAndTick();
    EXPECT_EQ(rig.captures.size(), 1u);
    EXPECT_EQ(rig.browser.navigations.size(), 1u);
    EXPECT_FALSE(rig.timer.on);
    // The row captured just before is done, not put back.
    EXPECT_EQ(rig.statusOf(0), status::success);
    EXPECT_EQ(rig.statusOf(1), status::pending);
}

TEST_F(BatchRunnerTest, StopPressedWhileStartMarksRowsEndsIt)
{
    rig.addRows({{"a", true}, {"b", true}});
    bool stopped = false;
    rig.duringPump = [&] {
        // Stops on the second pump, which happens during Start's marking, so no row is loaded at
        // all.
        if (!stopped && rig.pumps == 2) {
            stopped = true;
            rig.runner.Stop();
        }
    };
    rig.runner.Start();
    EXPECT_TRUE(rig.browser.navigations.empty());
    EXPECT_FALSE(rig.timer.on);
}

TEST_F(BatchRunnerTest, ARowStillLoadingAtItsTimeLimitEndsInErrorAndTheRunGoesOn)
{
    using std::chrono::milliseconds;
    // With a 5 s limit, 4999 ms after the load still waits and 5000 ms times the row out.
    rig.settings.timeoutSeconds = 5;
    rig.addRows({{"endless", true}, {"next", true}});
    rig.runner.Start();
    rig.runner.BeforeNavigate2();
    rig.now += milliseconds(4999);
    rig.runner.Tick();
    EXPECT_EQ(rig.statusOf(0), status::downloading) << "a tick before the limit waits";
    EXPECT_TRUE(rig.timer.on);

    rig.now += milliseconds(1);
    // The browser page is made active so the test can show that the time-out brings the list page
    // back.
    rig.pages.active = InnerPages::snapshotBrowserPage;
    rig.runner.Tick();
    EXPECT_EQ(rig.statusOf(0), status::error);
    EXPECT_EQ(rig.list.row(0).reason, "timed out after 5 s while loading");
    EXPECT_EQ(rig.browser.stops, 1) << "the abandoned page stops loading";
    EXPECT_EQ(rig.panels.errors, "Errors: 1");
    EXPECT_EQ(rig.pages.active, InnerPages::urlListPage);
    // The timer keeps running, but the next row loads only on the following tick, after the stop
    // has taken effect.
    EXPECT_TRUE(rig.timer.on);
    EXPECT_EQ(rig.browser.navigations.size(), 1u);
    rig.runner.Tick(); // the next row loads once the stop has settled
    EXPECT_EQ(
        rig.browser.navigations, (std::vector<std::string> {"http://endless/", "http://next/"}));
    EXPECT_TRUE(rig.timer.on);
    EXPECT_TRUE(rig.captures.empty());

    // The next row has a limit of its own.
    rig.now += milliseconds(4999);
    rig.runner.Tick();
    EXPECT_EQ(rig.statusOf(1), status::pending);
    rig.completeAndTick();
    EXPECT_EQ(rig.statusOf(0), status::error);
    EXPECT_EQ(rig.statusOf(1), status::success);
    EXPECT_EQ(rig.captures, std::vector<std::string> {rig.fileOf("next")});
    EXPECT_FALSE(rig.timer.on);
}

TEST_F(BatchRunnerTest, ALastRowAtItsTimeLimitStopsItsPage)
{
    rig.addRows({{"endless", true}});
    rig.runner.Start();
    // Thirty seconds passes the rig's default limit. The first tick only stops the page; the
    // second records the error and ends the run, since no row follows.
    rig.now += std::chrono::seconds(30);
    rig.runner.Tick();
    EXPECT_EQ(rig.browser.stops, 1);
    rig.runner.Tick();
    EXPECT_EQ(rig.statusOf(0), status::error);
    EXPECT_EQ(rig.browser.navigations.size(), 1u);
    EXPECT_FALSE(rig.timer.on) << "the run is over";
}

TEST_F(BatchRunnerTest, APageCompleteAtTheLimitIsCapturedAndAStoppedRunHasNoLimit)
{
    rig.addRows({{"a", true}, {"b", true}});
    rig.runner.Start();
    // A page already complete when the limit passes is captured rather than timed out.
    rig.now += std::chrono::seconds(30);
    rig.completeAndTick();
    EXPECT_EQ(rig.statusOf(0), status::success);

    rig.runner.Stop();
    // Once stopped, an hour passing neither times out nor loads row b.
    rig.now += std::chrono::hours(1);
    rig.runner.Tick();
    EXPECT_EQ(rig.statusOf(1), status::pending);
    EXPECT_EQ(rig.browser.navigations.size(), 2u);
}

TEST_F(BatchRunnerTest, StopPressedWhileATimedOutRowIsCountedLeavesItAnError)
{
    rig.addRows({{"a", true}, {"b", true}});
    rig.runner.Start();
    // Stop runs during the counting that follows the time-out, and row a stays an error instead of
    // being put back.
    rig.duringPump = [this] { rig.runner.Stop(); };
    rig.now += std::chrono::seconds(30);
    rig.runner.Tick();
    EXPECT_EQ(rig.statusOf(0), status::error);
    EXPECT_EQ(rig.statusOf(1), status::pending);
    EXPECT_EQ(rig.browser.navigations.size(), 1u);
    EXPECT_FALSE(rig.timer.on);
}

// Each row is one ProgressChange call. The value is clamped against the range in force when it is
// assigned: 80 of 200 just after a maximum of 50 still shows 50, and only the repeated call shows
// 80. The gauge and its display must agree after every step.
TEST(ProgressGauge, ClampsEachAssignmentAgainstTheRangeInForce)
{
    struct Case {
        int progress;
        int progressMax;
        int value;
        int maximum;
    } steps[] = {
        {50, 100, 50, 100},
        {150, 100, 100, 100},
        {-5, 100, 0, 100},
        {70, 50, 50, 50},
        {80, 200, 50, 200},
        {80, 200, 80, 200},
        {10, -1, 0, -1},
        {10, 100, 0, 100},
    };
    RunnerRig rig;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.progress) + "/" + std::to_string(step.progressMax));
        rig.runner.ProgressChange(step.progress, step.progressMax);
        EXPECT_EQ(rig.gauge.value(), step.value);
        EXPECT_EQ(rig.gauge.maximum(), step.maximum);
        EXPECT_EQ(rig.gaugeDisplay.shownValue, step.value);
        EXPECT_EQ(rig.gaugeDisplay.shownMaximum, step.maximum);
    }
}

TEST(ThumbnailFileName, JoinsWithoutChange)
{
    // Joins the parts with no normalising: a trailing slash gives a double slash, and spaces are
    // kept.
    EXPECT_EQ(thumbnailFileName("/out", "ab12", "gif"), "/out/ab12.gif");
    EXPECT_EQ(thumbnailFileName("/out/", "a b", "jpg"), "/out//a b.jpg");
}

} // namespace
} // namespace lumivane::test
