#pragma once

#include <QObject>

#include <memory>

class QWebEngineView;
class QWidget;

namespace lumivane {

class CaptureProfile;
class WebEngineBrowser;

/// The snapshot browser and the window that keeps it rendering. A view on a
/// hidden page paints nothing, so the view is a top-level window that Qt
/// treats as shown but never puts on screen; whatever page of the main
/// window is in front, it keeps painting at exactly the browser's size.
class SnapshotHost : public QObject {
    Q_OBJECT
public:
    /// `capture`, when given, outlives the host (see WebEngineBrowser).
    explicit SnapshotHost(QObject* parent = nullptr, CaptureProfile* capture = nullptr);
    ~SnapshotHost() override;

    WebEngineBrowser& browser() const { return *m_browser; }
    QWebEngineView* view() const { return m_view.get(); }

    /// The page lays out `width` x `height` CSS pixels and each CSS pixel
    /// takes `pixelRatio` pixels of the captured frame, whatever the
    /// scale of the screen the view is on.
    void setBrowserSize(int width, int height, double pixelRatio = 1);

private:
    std::unique_ptr<QWebEngineView> m_view;
    WebEngineBrowser* m_browser;
};

} // namespace lumivane
