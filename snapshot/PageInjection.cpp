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

QList<QWebEngineScript> captureScripts(const QString& styleSheet)
{
    QList<QWebEngineScript> scripts;
    if (styleSheet.isEmpty())
        return scripts;
    QWebEngineScript style;
    style.setName(QStringLiteral("lumivane-capture-style"));
    style.setSourceCode(
        QString::fromUtf8(adoptStyleSource) + QLatin1Char('(') + jsString(styleSheet) + ");");
    style.setInjectionPoint(QWebEngineScript::DocumentCreation);
    style.setWorldId(QWebEngineScript::ApplicationWorld);
    style.setRunsOnSubFrames(true);
    scripts.append(style);
    return scripts;
}

} // namespace lumivane
