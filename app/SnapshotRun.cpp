/*
 * Builds a batch run from the window's controls. A QTimer, the inner tab widget, the progress bar
 * and the SettingsPanel are wrapped in small adapters that implement the runner's port interfaces,
 * and these go to a BatchRunner together with the snapshot host's browser. The runner also gets
 * two callbacks: one pumps Qt events, and one saves a snapshot from that browser at the panel's
 * current sizes. The constructor makes the runner the browser's listener, and the destructor
 * removes it before the members are torn down.
 */
#include "app/SnapshotRun.h"

#include "app/BatchRunner.h"
#include "app/ProgressGauge.h"
#include "app/RunnerPorts.h"
#include "settings/SettingsPanel.h"
#include "snapshot/CaptureProfile.h"
#include "snapshot/SaveSnapshot.h"
#include "snapshot/SnapshotHost.h"
#include "snapshot/SnapshotMirror.h"
#include "snapshot/WebEngineBrowser.h"

#include <QApplication>
#include <QProgressBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

#include <chrono>

namespace lumivane {

namespace {

// The RunTimer port over the window's poll timer. Enabling starts the timer, disabling stops it,
// and enabled() reports whether Qt has it running.
class QtRunTimer : public RunTimer {
public:
    explicit QtRunTimer(QTimer* timer)
        : m_timer(timer)
    {
    }
    void setEnabled(bool enabled) override
    {
        if (enabled)
            m_timer->start();
        else
            m_timer->stop();
    }
    bool enabled() const override { return m_timer->isActive(); }

private:
    QTimer* m_timer;
};

class TabPages : public InnerPages {
public:
    explicit TabPages(QTabWidget* pages)
        : m_pages(pages)
    {
    }
    void setActivePage(int index) override { m_pages->setCurrentIndex(index); }

private:
    QTabWidget* m_pages;
};

class ProgressBarDisplay : public GaugeDisplay {
public:
    explicit ProgressBarDisplay(QProgressBar* bar)
        : m_bar(bar)
    {
    }
    void showGauge(int value, int maximum) override
    {
        // The range is set before the value: a QProgressBar leaves its value unchanged when asked
        // for one outside its current range.
        m_bar->setRange(0, maximum);
        m_bar->setValue(value);
    }

private:
    QProgressBar* m_bar;
};

// Reads each setting from the panel at call time, so an edit made during a run reaches the runner
// on its next read.
class PanelSettings : public RunSettings {
public:
    explicit PanelSettings(const SettingsPanel& settings)
        : m_settings(settings)
    {
    }
    std::string folder() const override { return m_settings.folder(); }
    bool skip() const override { return m_settings.skip(); }
    std::string ext() const override { return m_settings.ext(); }
    int rowTimeoutSeconds() const override { return m_settings.rowTimeoutSeconds(); }

private:
    const SettingsPanel& m_settings;
};

// Taken at each save, so every snapshot uses the browser and thumbnail sizes the panel holds at
// that moment.
SnapshotSizes sizesOf(const SettingsPanel& settings)
{
    return {settings.browserX(), settings.browserY(), settings.thumbX(), settings.thumbY()};
}

} // namespace

// Members are built in declaration order, and gauge is built with &display, so display must stay
// declared before gauge.
struct SnapshotRun::Adapters {
    Adapters(const Controls& controls)
        : timer(controls.timer)
        , pages(controls.innerPages)
        , display(controls.gauge)
        , gauge(&display)
        , settings(controls.settings)
    {
    }
    QtRunTimer timer;
    TabPages pages;
    ProgressBarDisplay display;
    ProgressGauge gauge;
    PanelSettings settings;
};

SnapshotRun::SnapshotRun(Controls controls, QObject* parent, const CaptureOptions& capture,
    const CaptureFiles& captureFiles)
    : QObject(parent)
    , m_capture(std::make_unique<CaptureProfile>(capture, captureFiles, nullptr))
    , m_host(std::make_unique<SnapshotHost>(nullptr, m_capture.get()))
    , m_adapters(std::make_unique<Adapters>(controls))
{
    const SettingsPanel& settings = controls.settings;
    auto& browser = m_host->browser();
    // Both lambdas capture by reference. The browser lives in m_host, which is destroyed after
    // m_runner. The settings panel belongs to the window and must outlive this run.
    m_runner = std::make_unique<BatchRunner>(RunnerPorts {controls.list, m_adapters->settings,
        browser, m_adapters->timer, m_adapters->gauge, m_adapters->pages, controls.panels,
        controls.messages, [] { QApplication::processEvents(); },
        [&browser, &settings](
            const std::string& fileName) { SaveSnapshot(browser, sizesOf(settings), fileName); },
        std::chrono::steady_clock::now});
    // The destructor removes this registration again.
    browser.setListener(m_runner.get());
    // The scroll area becomes the mirror's parent and so owns it.
    controls.browserBox->setWidget(new SnapshotMirror(m_host->view(), controls.browserBox));
    setBrowserSize(settings.browserX(), settings.browserY());
}

SnapshotRun::~SnapshotRun()
{
    // Members are destroyed in reverse order, so m_runner goes first. Clearing the listener
    // beforehand keeps the browser from calling a runner that no longer exists.
    m_host->browser().setListener(nullptr);
}

void SnapshotRun::UpdateCounters()
{
    m_runner->UpdateCounters();
}

void SnapshotRun::setBrowserSize(int width, int height)
{
    m_host->setBrowserSize(width, height);
}

} // namespace lumivane
