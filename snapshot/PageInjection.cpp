/*
 * Builds the scripts a page gets at document creation and the script texts run in it later. The
 * style script runs in every frame in the application world; it adopts a stylesheet of the given
 * CSS plus, when lists are given, their generic hiding rules, unless a hiding exception spares the
 * document. As matching ids, classes and gated attributes appear it hides more, and it listens for
 * messages that collapse blocked frames or add host-scoped rules. A user script runs in the top
 * document's main world only, wrapped so a warning records whether it parsed and ran.
 * collapseFrameCall and scopedHidingCall post those messages to every frame, and scriptWarningCall
 * reads the warning back.
 */
#include "snapshot/PageInjection.h"

#include "ui/QtText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QWebEngineScript>

namespace lumivane {

namespace {

// Runs before the document has an element: an adopted sheet needs none. A
// page that replaces the document's adopted sheets gets ours back when the
// document is complete. Exceptions in the lists may spare the document their
// generic hiding rules or all of them. What most generic rules need, a
// class, an id or an attribute the document has, is looked up in its markup
// once it is parsed and whenever a script adds or changes an element, and
// only the rules it can match join the sheet: matching every rule against
// every element costs more than the page. The rules that domains name for
// their own pages come once the page has loaded, for its host and its
// frames' hosts only: all of them in every document took longer to parse
// than many pages' own scripts.
constexpr const char* adoptStyleSource = R"JS((function (css, lists) {
  var sheet = new CSSStyleSheet(), sheets = [sheet];
  var adopt = function () {
    var missing = sheets.filter(function (one) {
      return document.adoptedStyleSheets.indexOf(one) < 0;
    });
    if (missing.length) document.adoptedStyleSheets = document.adoptedStyleSheets.concat(missing);
  };
  var host = location.hostname, spared = 0, scoped = false;
  // Entries [host, the rules its domains name].
  var hideScoped = function (entries) {
    var entry = entries.find(function (one) { return one[0] === host; });
    if (!lists || spared === 2 || scoped || !entry) return;
    scoped = true;
    var scopedSheet = new CSSStyleSheet();
    scopedSheet.replaceSync(entry[1]);
    sheets.push(scopedSheet);
    adopt();
  };
  window.lumivaneHideScoped = hideScoped;
  // A blocked frame would show an error page; the top document tells every
  // frame its address, and each collapses its own frames that show it. The
  // scoped rules reach frames the same way.
  addEventListener('message', function (event) {
    var data = event.data;
    if (data && Array.isArray(data.lumivaneScopedHiding)) {
      event.stopImmediatePropagation();
      hideScoped(data.lumivaneScopedHiding);
      return;
    }
    var url = data && data.lumivaneBlockedFrame;
    if (typeof url !== 'string') return;
    event.stopImmediatePropagation();
    var frames = document.querySelectorAll('iframe, frame');
    for (var i = 0; i < frames.length; ++i)
      if (frames[i].src === url) frames[i].style.setProperty('display', 'none', 'important');
  }, true);
  var under = function (domain) {
    return host === domain || host.slice(-domain.length - 1) === '.' + domain;
  };
  var href = location.href, lowered = href.toLowerCase();
  if (lists) lists.x.forEach(function (rule) {
    var level = rule[2] ? 2 : 1, url = rule[1] ? href : lowered;
    if (level > spared && url.indexOf(rule[5]) >= 0 && (!rule[3].length || rule[3].some(under))
        && !rule[4].some(under) && new RegExp(rule[0]).test(url))
      spared = level;
  });
  var text = css;
  if (lists && !spared) {
    text += lists.g;
    lists.w.forEach(function (rule) {
      if (!rule[1].some(under)) text += rule[0] + ' { display: none !important; }\n';
    });
  }
  sheet.replaceSync(text);
  adopt();
  document.addEventListener('DOMContentLoaded', adopt);
  addEventListener('load', adopt);
  if (!lists || spared) return;
  var names = lists.n, offsets = lists.o, mask = offsets.length - 2;
  var listed = function (name) {
    var hash = 2166136261;
    for (var i = 0; i < name.length; ++i) hash = Math.imul(hash ^ name.charCodeAt(i), 16777619);
    var bucket = (hash >>> 0) & mask;
    return names.slice(offsets[bucket], offsets[bucket + 1]).indexOf(' ' + name + ' ') >= 0;
  };
  var gates = lists.t, watched = ['id', 'class'], headLength = lists.h;
  gates.forEach(function (gate) {
    if (watched.indexOf(gate[0]) < 0) watched.push(gate[0]);
  });
  var hidden = new Set(), looked = new Set();
  var hide = function (selector) {
    if (hidden.has(selector)) return;
    hidden.add(selector);
    try {
      sheet.insertRule(selector + ' { display: none !important; }', sheet.cssRules.length);
    } catch (e) {}
  };
  // Markup as the serializer writes it: name="value", quotes escaped. Most
  // work is left to native calls: a page's script runs cold in every document.
  var attributes = new RegExp(' (' + watched.map(function (name) {
    return name.replace(/[^a-z0-9-]/g, '\\$&');
  }).join('|') + ')="[^"]*"', 'g');
  var look = function (html) {
    var fresh = [];
    new Set(html.match(attributes)).forEach(function (text) {
      if (!looked.has(text)) fresh.push(text);
      looked.add(text);
    });
    if (!fresh.length) return;
    var classText = '';
    fresh.forEach(function (text) {
      if (text.startsWith(' id="')) {
        var id = text.slice(5, -1);
        if (listed('#' + id)) hide('#' + CSS.escape(id));
      } else if (text.startsWith(' class="')) {
        classText += ' ' + text.slice(8, -1);
      }
    });
    new Set(classText.split(/\s+/)).forEach(function (name) {
      if (name && listed('.' + name)) hide('.' + CSS.escape(name));
    });
    // Each gate looks only at the lines of its attribute, and most skip
    // those too when no value starts as their needle's does.
    var byName = Object.create(null);
    fresh.forEach(function (text) {
      var at = text.indexOf('="'), line = text.toLowerCase(), key = line.slice(1, at);
      var name = byName[key] || (byName[key] = {lines: [], heads: new Set(), text: null});
      name.lines.push(line);
      name.heads.add(line.slice(at + 2, at + 2 + headLength));
    });
    gates.forEach(function (gate) {
      var name = byName[gate[0]];
      if (gate.open || !name || (gate[3] && !name.heads.has(gate[3]))) return;
      if (name.text === null) name.text = '\n' + name.lines.join('\n') + '\n';
      if (name.text.indexOf(gate[1]) >= 0) {
        gate.open = true;
        gate[2].forEach(hide);
      }
    });
  };
  document.addEventListener('DOMContentLoaded', function () {
    look(document.documentElement.outerHTML);
    // One look for all that changed since the last call, not one per change.
    new MutationObserver(function (records) {
      var html = '';
      records.forEach(function (record) {
        if (record.type === 'attributes') {
          var value = record.target.getAttribute(record.attributeName);
          if (value !== null) html += ' ' + record.attributeName + '="' + value + '"';
        } else {
          record.addedNodes.forEach(function (node) {
            if (node.nodeType === 1) html += node.outerHTML;
          });
        }
      });
      if (html) look(html);
    }).observe(document, {childList: true, subtree: true, attributes: true,
      attributeFilter: watched});
  });
}))JS";

// A script that does not parse never clears the first script's note.
constexpr const char* scriptNoteSource
    = "window.__lumivaneScript = {warning: 'the --script file did not run (a syntax error?)'};";
// Opens the wrapper the user's code is pasted into: its first statement clears the note, then the
// code runs inside a try in a load listener, so it sees the loaded page and a thrown error becomes
// the warning.
constexpr const char* scriptStartSource = R"JS(window.__lumivaneScript.warning = '';
addEventListener('load', function () {
  try {
)JS";
// Closes the try and the listener opened above, so the user's code must keep its braces balanced
// for the pieces to parse as one; a thrown value without a message is turned into text itself.
constexpr const char* scriptEndSource = R"JS(
  } catch (e) {
    window.__lumivaneScript.warning = 'the --script file failed: ' + String(e && e.message || e);
  }
});)JS";

// Every script is injected at document creation, before the page's own scripts; the world decides
// whose globals it shares, and subFrames whether frames get their own copy.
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
    // Encoding a one-element list gives the text as a quoted, escaped JSON string, which is also a
    // JavaScript string literal: a"b becomes "a\"b" with its quotes.
    const QByteArray json
        = QJsonDocument::fromVariant(QVariantList {text}).toJson(QJsonDocument::Compact);
    // ["..."] without its brackets.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Posts `message` (a script expression) to the top document and every frame
// in it, at any depth; each document's listener acts on what concerns it.
QString postToEveryFrame(const QString& message)
{
    // Recurses through each window's child frames by index, and the target origin "*" lets the
    // message reach frames of any origin; `message` is spliced in as the argument text of an
    // immediately called function.
    return QStringLiteral(R"JS((function (message) {
  var tell = function (frame) {
    frame.postMessage(message, '*');
    for (var i = 0; i < frame.length; ++i) tell(frame[i]);
  };
  tell(window);
})()JS") + message
        + QStringLiteral(");");
}

QJsonArray stringArray(const std::vector<std::string>& texts)
{
    QJsonArray array;
    for (const std::string& text : texts)
        array.append(toQt(text));
    return array;
}

// Array positions must match the indices the style script reads: a gate is [attribute, needle,
// selectors, value head] and an exception is [URL expression, match-case, all hiding, domains, not
// domains, needle].
QString listHidingArgument(const CosmeticFilter* lists)
{
    // The literal null leaves the style script with the given stylesheet only: no exceptions,
    // lookups or scoped rules.
    if (!lists)
        return QStringLiteral("null");
    const CosmeticPageTable table = lists->pageTable();
    QJsonArray gates;
    for (const GatedSelectors& gate : lists->gatedSelectors())
        gates.append(QJsonArray {toQt(gate.attribute), toQt(gate.needle),
            stringArray(gate.selectors), toQt(gate.valueHead)});
    // The script hashes a "#id" or ".class" name, masks the hash with offsets.length - 2 and
    // searches " name " between offsets[bucket] and offsets[bucket + 1], so the list needs one
    // offset more than there are buckets.
    QJsonArray offsets;
    for (std::uint32_t offset : table.nameOffsets)
        offsets.append(static_cast<qint64>(offset));
    QJsonArray exceptions;
    // The needle is an indexOf test the script runs before building the regular expression; all
    // hiding spares the document every rule, otherwise only the generic ones.
    for (const HidingException& exception : lists->exceptions())
        exceptions.append(QJsonArray {toQt(exception.urlPattern), exception.matchCase,
            exception.allHiding, stringArray(exception.domains), stringArray(exception.notDomains),
            toQt(exception.needle)});
    // Each entry is a selector the script adds to the base sheet unless the page's host is under
    // one of its domains or the document is spared.
    QJsonArray exceptOn;
    for (const SelectorExceptOn& rule : lists->selectorsExceptOn())
        exceptOn.append(QJsonArray {toQt(rule.selector), stringArray(rule.domains)});
    // g joins the base sheet unless the document is spared, and h is how many leading characters
    // of a lowered attribute value are compared with a gate's value head.
    const QJsonObject argument {
        {QStringLiteral("g"), captureStyleSheet(lists->genericSelectors(), {})},
        {QStringLiteral("w"), exceptOn},
        {QStringLiteral("t"), gates},
        {QStringLiteral("h"), static_cast<qint64>(gateHeadLength)},
        {QStringLiteral("n"), toQt(table.names)},
        {QStringLiteral("o"), offsets},
        {QStringLiteral("x"), exceptions},
    };
    return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
}

} // namespace

// Each selector gets a rule of its own because one invalid selector in a grouped list voids the
// whole rule; the raw style text follows the hiding rules.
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
    // The style script runs in frames too, so each frame has the listener that the collapse and
    // scoped-hiding messages rely on.
    if (!styleSheet.isEmpty() || lists) {
        scripts.append(documentScript(QStringLiteral("lumivane-capture-style"),
            QString::fromUtf8(adoptStyleSource) + QLatin1Char('(') + jsString(styleSheet) + ", "
                + listHidingArgument(lists) + ");",
            QWebEngineScript::ApplicationWorld, true));
    }
    if (!userScript.isEmpty()) {
        // The note is added before the wrapped script; only a wrapped script that parses reaches
        // its first statement and clears it.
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
    // Each frame element's src property is compared with this URL as exact text, so the URL is
    // sent fully encoded.
    return postToEveryFrame(QStringLiteral("{lumivaneBlockedFrame: ")
        + jsString(url.toString(QUrl::FullyEncoded)) + QLatin1Char('}'));
}

QString scopedHidingCall(const CosmeticFilter& lists, const QStringList& hosts)
{
    QJsonArray entries;
    // Hosts with no selectors are left out, and a document whose hostname matches no entry adds
    // nothing.
    for (const QString& host : hosts) {
        const std::vector<std::string> selectors = lists.selectorsFor(host.toStdString());
        if (!selectors.empty())
            entries.append(QJsonArray {host, captureStyleSheet(selectors, {})});
    }
    // An empty text tells the caller there is nothing to run.
    if (entries.isEmpty())
        return {};
    // The top document also gets the posted message, but the script's scoped flag lets each
    // document take its rules once; a document spared all hiding takes none, one spared only
    // generic rules still takes them.
    const QString json = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    // The top document takes its rules at once, before the page is probed again.
    return QStringLiteral("window.lumivaneHideScoped && window.lumivaneHideScoped(") + json
        + QStringLiteral(");\n")
        + postToEveryFrame(QStringLiteral("{lumivaneScopedHiding: ") + json + QLatin1Char('}'));
}

QString scriptWarningCall()
{
    // Yields "" when no user script was injected or it ran without error, otherwise the note's
    // text.
    return QStringLiteral("window.__lumivaneScript ? window.__lumivaneScript.warning : ''");
}

} // namespace lumivane
