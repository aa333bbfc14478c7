#pragma once

#include "app/BatchRunner.h"
#include "app/ProgressGauge.h"
#include "app/RunnerPorts.h"
#include "platform/Error.h"
#include "platform/MessageDialog.h"
#include "tests/snapshot/FakeBrowser.h"
#include "urllist/StatusPanels.h"
#include "urllist/UrlList.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lumivane::test {

class FakeTimer : public RunTimer {
public:
    void setEnabled(bool enabled) override { on = enabled; }
    bool enabled() const override { return on; }
    bool on = false;
};

class FakePages : public InnerPages {
public:
    void setActivePage(int index) override { active = index; }
    int active = -1;
};

class FakePanels : public StatusPanels {
public:
    void setTotalText(const std::string& text) override { total = text; }
    void setDoneText(const std::string& text) override { done = text; }
    void setSuccessText(const std::string& text) override { success = text; }
    void setErrorText(const std::string& text) override { errors = text; }
    std::string total, done, success, errors;
};

class FakeMessages : public MessageDialog {
public:
    MessageResult show(const std::string& text, MessageKind kind, MessageButtons buttons) override
    {
        texts.push_back(text);
        kinds.push_back(kind);
        // Stays true only while every call asked for the Ok button alone; a single call with other
        // buttons makes it false for the rest of the test.
        okOnly = okOnly && buttons == MessageButtons::Ok;
        // Always answers Ok, so any branch the runner takes on the reply follows the Ok path.
        return MessageResult::Ok;
    }
    std::vector<std::string> texts;
    std::vector<MessageKind> kinds;
    bool okOnly = true;
};

class FakeSettings : public RunSettings {
public:
    std::string folder() const override { return folderText; }
    bool skip() const override { return skipTicked; }
    std::string ext() const override { return extText; }
    int rowTimeoutSeconds() const override { return timeoutSeconds; }
    std::string folderText;
    bool skipTicked = false;
    std::string extText = "jpg";
    int timeoutSeconds = 30;
};

class FakeGaugeDisplay : public GaugeDisplay {
public:
    void showGauge(int value, int maximum) override
    {
        shownValue = value;
        shownMaximum = maximum;
    }
    int shownValue = -1;
    int shownMaximum = -1;
};

/// The runner with a fake for every port. `duringPump` runs inside each
/// UpdateCounters, as a window message would.
struct RunnerRig {
    // gauge is built from &gaugeDisplay, which is valid because gaugeDisplay is declared, and so
    // constructed, before gauge.
    RunnerRig()
        : gauge(&gaugeDisplay)
        , runner(RunnerPorts {list, settings, browser, timer, gauge, pages, panels, messages,
              [this] {
                  ++pumps;
                  if (duringPump)
                      duringPump();
              },
              [this](const std::string& name) {
                  // Throws before recording, so a failed capture never appears in captures.
                  if (failCapture)
                      throw Error("Cannot create file \"" + name + "\". Permission denied");
                  captures.push_back(name);
              },
              [this] { return now; }})
    {
    }

    /// Appends rows with the IDs given, "Pending", selected as told.
    void addRows(const std::vector<std::pair<std::string, bool>>& rows)
    {
        for (const auto& [id, selected] : rows) {
            list.append(UrlRow {std::to_string(list.count() + 1), id, "http://" + id + "/",
                status::pending, false});
            // Selects the row just appended, at the new last index.
            list.setSelected(list.count() - 1, selected);
        }
    }
    std::string statusOf(std::size_t index) const { return list.row(index).status; }
    std::string fileOf(const std::string& id) const
    {
        // Builds the path a capture is expected to use: folder "/out", id "a" and the default ext
        // give "/out/a.jpg".
        return settings.folderText + "/" + id + "." + settings.extText;
    }
    /// Completes the page being loaded and ticks once.
    void completeAndTick()
    {
        // The load completes before the tick, so the runner's step sees a finished page.
        browser.complete();
        runner.Tick();
    }

    UrlList list;
    FakeSettings settings;
    FakeBrowser browser;
    FakeTimer timer;
    FakeGaugeDisplay gaugeDisplay;
    ProgressGauge gauge;
    FakePages pages;
    FakePanels panels;
    FakeMessages messages;
    std::function<void()> duringPump;
    int pumps = 0;
    bool failCapture = false;
    std::vector<std::string> captures;
    /// The runner's clock; a test moves it on.
    std::chrono::steady_clock::time_point now {};
    // Declared last because its ports refer to every member above; those members are therefore
    // built before it and destroyed after it.
    BatchRunner runner;
};

} // namespace lumivane::test
