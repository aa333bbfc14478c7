#pragma once

#include "snapshot/CaptureFiles.h"
#include "snapshot/CaptureOptions.h"

#include <QObject>

#include <memory>

class QProgressBar;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace lumivane {

class BatchRunner;
class CaptureProfile;
class MessageDialog;
class SettingsPanel;
class SnapshotHost;
class StatusPanels;
class UrlList;

/// The batch run as the main window holds it: the runner, the snapshot
/// browser and the adapters that tie them to the window's controls.
class SnapshotRun : public QObject {
    Q_OBJECT
public:
    struct Controls {
        UrlList& list;
        const SettingsPanel& settings;
        MessageDialog& messages;
        StatusPanels& panels;
        QProgressBar* gauge;
        /// Page 0 the list, page 1 the snapshot browser's page.
        QTabWidget* innerPages;
        /// Where the snapshot browser's picture is shown on page 1.
        QScrollArea* browserBox;
        /// The one-second poll timer that drives Tick.
        QTimer* timer;
    };

    /// `capture` changes the snapshot browser's pages (see CaptureProfile).
    SnapshotRun(Controls controls, QObject* parent, const CaptureOptions& capture = {},
        const CaptureFiles& captureFiles = {});
    ~SnapshotRun() override;

    BatchRunner& runner() const { return *m_runner; }

    void UpdateCounters();

    SnapshotHost& host() const { return *m_host; }
    /// The snapshot browser takes the browser width and height at once.
    void setBrowserSize(int width, int height);

private:
    struct Adapters;

    // Goes after the host, whose pages are of its profile.
    std::unique_ptr<CaptureProfile> m_capture;
    std::unique_ptr<SnapshotHost> m_host;
    std::unique_ptr<Adapters> m_adapters;
    std::unique_ptr<BatchRunner> m_runner;
};

} // namespace lumivane
