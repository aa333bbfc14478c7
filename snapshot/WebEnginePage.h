#pragma once

#include <QWebEnginePage>

#include <functional>

namespace lumivane {

/// The page under a browser control. It reports every navigation request
/// before it starts (never refusing one) and, when unattended, answers the
/// page's script dialogs, file choosers and pop-up windows itself, so nothing
/// modal can block a batch.
class WebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    WebEnginePage(QWebEngineProfile* profile, bool unattended, QObject* parent);

    /// Told of each navigation request; the flag is false for a frame's.
    void setNavigationObserver(std::function<void(bool mainFrame)> observer);
    /// Shown each console message first; one it returns true for goes no further.
    void setConsoleObserver(std::function<bool(const QString& message)> observer);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(
        const QUrl& origin, const QString& message, const QString& value, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
        int lineNumber, const QString& sourceId) override;
    QStringList chooseFiles(
        FileSelectionMode mode, const QStringList& oldFiles, const QStringList& mimeTypes) override;

private:
    void denyFeature(const QUrl& origin, Feature feature);

    bool m_unattended;
    std::function<void(bool mainFrame)> m_navigationObserver;
    std::function<bool(const QString& message)> m_consoleObserver;
};

} // namespace lumivane
