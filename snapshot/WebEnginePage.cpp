/*
 * Sets up the page that the browser control drives and makes it non-interactive when unattended.
 * In that case the constructor turns off script-opened windows and scroll bars, refuses unknown
 * URL schemes, turns on the PDF viewer, mutes audio and refuses every feature permission request,
 * and the overrides give each dialog, file chooser and window request its refusing answer without
 * showing anything. The owner installs the two observers after construction. Navigation requests
 * go to one observer and are then accepted without exception, and console messages go to the other
 * before the base class sees them.
 */
#include "snapshot/WebEnginePage.h"

#include <QWebEngineSettings>

namespace lumivane {

WebEnginePage::WebEnginePage(QWebEngineProfile* profile, bool unattended, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_unattended(unattended)
{
    // An attended page keeps the engine's settings. Each override below also checks the flag, so
    // only the observers act on it.
    if (!m_unattended)
        return;
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // No address of a list or a redirect reaches the desktop's opener.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // The engine's PDF viewer is a plugin: with plugins on, a PDF shows as the viewer draws it.
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    // A page loaded in a batch plays no sound, even when its scripts start media.
    setAudioMuted(true);
    // Connected only when unattended, so an attended page gets the engine's normal permission
    // handling instead.
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebEnginePage::denyFeature);
}

void WebEnginePage::setNavigationObserver(std::function<void(bool mainFrame)> observer)
{
    // Replaces any earlier observer. An empty function turns the reports off, because
    // acceptNavigationRequest tests it before calling.
    m_navigationObserver = std::move(observer);
}

void WebEnginePage::setConsoleObserver(std::function<bool(const QString& message)> observer)
{
    m_consoleObserver = std::move(observer);
}

void WebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
    const QString& message, int lineNumber, const QString& sourceId)
{
    // A message the observer claims by returning true never reaches the base class handling. Any
    // other message, and every message when no observer is set, goes on as usual.
    if (m_consoleObserver && m_consoleObserver(message))
        return;
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

bool WebEnginePage::acceptNavigationRequest(const QUrl&, NavigationType, bool isMainFrame)
{
    // Called for subframe requests too, with the flag false. The URL and navigation type are not
    // passed on.
    if (m_navigationObserver)
        m_navigationObserver(isMainFrame);
    // The observer can watch but never veto: the engine always goes ahead with the request.
    return true;
}

QWebEnginePage* WebEnginePage::createWindow(WebWindowType type)
{
    // The control shows one page; a page asking for another window gets none.
    if (m_unattended)
        return nullptr;
    return QWebEnginePage::createWindow(type);
}

void WebEnginePage::javaScriptAlert(const QUrl& origin, const QString& message)
{
    // An unattended alert is dropped, and the script continues as if it had been dismissed.
    if (!m_unattended)
        QWebEnginePage::javaScriptAlert(origin, message);
}

bool WebEnginePage::javaScriptConfirm(const QUrl& origin, const QString& message)
{
    // Short-circuits when unattended, so the base dialog never opens and the script's confirm gets
    // false, as if it were cancelled.
    return !m_unattended && QWebEnginePage::javaScriptConfirm(origin, message);
}

bool WebEnginePage::javaScriptPrompt(
    const QUrl& origin, const QString& message, const QString& value, QString* result)
{
    // Unattended, the prompt answers false and `result` is left untouched.
    return !m_unattended && QWebEnginePage::javaScriptPrompt(origin, message, value, result);
}

QStringList WebEnginePage::chooseFiles(
    FileSelectionMode mode, const QStringList& oldFiles, const QStringList& mimeTypes)
{
    // An empty list is the same answer a cancelled chooser gives.
    if (m_unattended)
        return {};
    return QWebEnginePage::chooseFiles(mode, oldFiles, mimeTypes);
}

void WebEnginePage::denyFeature(const QUrl& origin, Feature feature)
{
    // Runs for each permission request once the constructor has connected it, which happens only
    // for unattended pages.
    setFeaturePermission(origin, feature, PermissionDeniedByUser);
}

} // namespace lumivane
