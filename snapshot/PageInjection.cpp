#include "snapshot/PageInjection.h"

#include "ui/QtText.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>
#include <QWebEngineScript>

namespace lumivane {

namespace {

// Runs before the document has an element: an adopted sheet needs none. A
// page that replaces the document's adopted sheets gets ours back when the
// document is complete. The scoped table lists a line per domain; looking up
// the host's few suffixes in its text is cheaper than building a map of it
// in every document. Hidden classes and ids get their rule when an element
// with one is added, before the next paint.
constexpr const char* adoptStyleSource = R"JS((function (css, scoped, names) {
  var scopedCss = function (host) {
    var ids = scoped.e ? scoped.e.split(',') : [], removed = {};
    for (var suffix = host; suffix; ) {
      var at = scoped.d.indexOf('\n' + suffix + '\t');
      if (at >= 0) {
        var fields = scoped.d.slice(at + 1, scoped.d.indexOf('\n', at + 1)).split('\t');
        if (fields[1]) ids = ids.concat(fields[1].split(','));
        if (fields[2]) fields[2].split(',').forEach(function (id) { removed[id] = true; });
      }
      var dot = suffix.indexOf('.');
      suffix = dot < 0 ? '' : suffix.slice(dot + 1);
    }
    if (!ids.length) return '';
    var selectors = scoped.s.split('\n'), text = '';
    ids.forEach(function (id) {
      if (!removed[id]) text += selectors[id] + ' { display: none !important; }\n';
    });
    return text;
  };
  var sheet = new CSSStyleSheet();
  sheet.replaceSync(css + (scoped ? scopedCss(location.hostname) : ''));
  var adopt = function () {
    if (document.adoptedStyleSheets.indexOf(sheet) < 0)
      document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
  };
  adopt();
  document.addEventListener('DOMContentLoaded', adopt);
  addEventListener('load', adopt);
  if (!names) return;
  var classes = new Set(names.c.split(' ')), ids = new Set(names.i.split(' ')), done = {};
  var hide = function (selector) {
    if (done[selector]) return;
    done[selector] = true;
    sheet.insertRule(selector + ' { display: none !important; }', sheet.cssRules.length);
  };
  // Watching the parser add a large document costs more than the page; the
  // parsed document is looked through once, and what scripts add after it
  // is watched. An added subtree comes as its root: each element is looked
  // at once, by attribute strings, which cost the isolated world no wrappers.
  var look = function (element) {
    var id = element.getAttribute('id'), classNames = element.getAttribute('class');
    if (id && ids.has(id)) hide('#' + CSS.escape(id));
    if (classNames) classNames.split(/\s+/).forEach(function (name) {
      if (name && classes.has(name)) hide('.' + CSS.escape(name));
    });
  };
  var seen = new WeakSet();
  var check = function (element) {
    if (seen.has(element)) return false;
    seen.add(element);
    look(element);
    return true;
  };
  var scan = function (node) {
    if (node.nodeType !== 1 || !check(node) || !node.firstElementChild) return;
    var found = node.querySelectorAll('[id], [class]');
    for (var i = 0; i < found.length; ++i) check(found[i]);
  };
  document.addEventListener('DOMContentLoaded', function () {
    scan(document.documentElement);
    new MutationObserver(function (records) {
      records.forEach(function (record) {
        if (record.type === 'attributes') look(record.target);
        else record.addedNodes.forEach(scan);
      });
    }).observe(document, {childList: true, subtree: true, attributes: true,
      attributeFilter: ['id', 'class']});
  });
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

QString joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return jsString(toQt(text));
}

QString listHidingArguments(const CosmeticFilter* lists)
{
    if (!lists)
        return QStringLiteral("null, null");
    const CosmeticPageTable table = lists->pageTable();
    const QString scoped = table.selectors.empty()
        ? QStringLiteral("null")
        : QStringLiteral("{s: %1, d: %2, e: %3}")
              .arg(jsString(toQt(table.selectors)), jsString(toQt(table.domains)),
                  jsString(toQt(table.everywhere)));
    const QString names = lists->genericClasses().empty() && lists->genericIds().empty()
        ? QStringLiteral("null")
        : QStringLiteral("{c: %1, i: %2}")
              .arg(joined(lists->genericClasses()), joined(lists->genericIds()));
    return scoped + QStringLiteral(", ") + names;
}

} // namespace

QString captureStyleSheet(const std::vector<std::string>& hide, const std::string& style)
{
    QString css;
    for (const std::string& selector : hide)
        css += toQt(selector) + QStringLiteral(" { display: none !important; }\n");
    return css + toQt(style);
}

QList<QWebEngineScript> captureScripts(
    const QString& styleSheet, const QString& userScript, const CosmeticFilter* lists)
{
    QList<QWebEngineScript> scripts;
    if (!styleSheet.isEmpty() || lists) {
        scripts.append(documentScript(QStringLiteral("lumivane-capture-style"),
            QString::fromUtf8(adoptStyleSource) + QLatin1Char('(') + jsString(styleSheet) + ", "
                + listHidingArguments(lists) + ");",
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

QString collapseFrameCall(const QUrl& url)
{
    return QStringLiteral(R"JS((function (url) {
  var frames = document.querySelectorAll('iframe, frame');
  for (var i = 0; i < frames.length; ++i)
    if (frames[i].src === url)
      frames[i].style.setProperty('display', 'none', 'important');
})()JS") + jsString(url.toString(QUrl::FullyEncoded))
        + QStringLiteral(");");
}

QString scriptWarningCall()
{
    return QStringLiteral("window.__lumivaneScript ? window.__lumivaneScript.warning : ''");
}

} // namespace lumivane
