#include "snapshot/PageInjection.h"

#include "ui/QtText.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QWebEngineScript>

namespace lumivane {

namespace {

// Runs before the document has an element: an adopted sheet needs none. A
// page that replaces the document's adopted sheets gets ours back when the
// document is complete.
constexpr const char* adoptStyleSource = R"JS((function (css) {
  var sheet = new CSSStyleSheet();
  sheet.replaceSync(css);
  var adopt = function () {
    if (document.adoptedStyleSheets.indexOf(sheet) < 0)
      document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
  };
  adopt();
  document.addEventListener('DOMContentLoaded', adopt);
  addEventListener('load', adopt);
}))JS";

// A script that does not parse never clears the first script's note.
constexpr const char* scriptNoteSource
    = "window.__lumivaneScript = {warning: 'the --script file did not run (a syntax error?)'};";
constexpr const char* scriptStartSource = R"JS(window.__lumivaneScript.warning = '';
addEventListener('load', function () {
  try {
)JS";
constexpr const char* scriptEndSource = R"JS(
  } catch (e) {
    window.__lumivaneScript.warning = 'the --script file failed: ' + String(e && e.message || e);
  }
});)JS";

QWebEngineScript documentScript(const QString& name, const QString& source,
    QWebEngineScript::ScriptWorldId world, bool subFrames)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(subFrames);
    return script;
}

QString jsString(const QString& text)
{
    const QByteArray json
        = QJsonDocument::fromVariant(QVariantList {text}).toJson(QJsonDocument::Compact);
    // ["..."] without its brackets.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

QString captureStyleSheet(const std::vector<std::string>& hide, const std::string& style)
{
    QString css;
    for (const std::string& selector : hide)
        css += toQt(selector) + QStringLiteral(" { display: none !important; }\n");
    return css + toQt(style);
}

QList<QWebEngineScript> captureScripts(const QString& styleSheet, const QString& userScript)
{
    QList<QWebEngineScript> scripts;
    if (!styleSheet.isEmpty()) {
        scripts.append(documentScript(QStringLiteral("lumivane-capture-style"),
            QString::fromUtf8(adoptStyleSource) + QLatin1Char('(') + jsString(styleSheet) + ");",
            QWebEngineScript::ApplicationWorld, true));
    }
    if (!userScript.isEmpty()) {
        scripts.append(documentScript(QStringLiteral("lumivane-capture-script-note"),
            QString::fromUtf8(scriptNoteSource), QWebEngineScript::MainWorld, false));
        scripts.append(documentScript(QStringLiteral("lumivane-capture-script"),
            QString::fromUtf8(scriptStartSource) + userScript + QString::fromUtf8(scriptEndSource),
            QWebEngineScript::MainWorld, false));
    }
    return scripts;
}

QString scriptWarningCall()
{
    return QStringLiteral("window.__lumivaneScript ? window.__lumivaneScript.warning : ''");
}

} // namespace lumivane
