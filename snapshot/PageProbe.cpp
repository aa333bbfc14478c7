/*
 * Builds the page probe and the script calls that talk to it. pageProbeScript wraps a JavaScript
 * source that installs itself as window.__lumivane with probe and unmark methods. It wraps the
 * page's timers, animation frames, fetch, XMLHttpRequest, Response body readers, storage openers,
 * streams and window.stop, so it can tell what the page still waits for. pageProbeCall and
 * pageUnmarkCall build expressions run against that object. The probe's answer comes back either
 * as the value of that run or, when a push tag was given, as a tagged console message. pageStateOf
 * and pushedPageState turn it into a PageState.
 */
#include "snapshot/PageProbe.h"

#include "ui/QtText.h"

#include <QJsonDocument>
#include <QVariant>
#include <QWebEngineScript>

namespace lumivane {

namespace {

// Timers of up to a second and a half, and animation frames, are work the page is about
// to do (a redirect, content drawn a moment after load, a short animation),
// and so are the timers and frames those set up within a second of the first.
constexpr const char* probeSource = R"JS((function () {
  if (window.__lumivane) return;
  var now = function () { return performance.now(); };
  // What the page was last seen waiting for; see PageState::reason.
  var inFlight = 0, depth = 0, chain = -1, lastBusy = now(), reason = 'idle';
  var fenceSet = 0, fenceRan = 0, stopped = false;
  var timers = new Set();
  // Our own timers and messages use what the page had before its scripts ran.
  var setTimer = window.setTimeout, log = console.log.bind(console), stringify = JSON.stringify;
  var active = function (why) { lastBusy = now(); reason = why; };
  var begin = function () { ++inFlight; };
  var end = function () { --inFlight; active('idle'); };
  // Work that timers and animation frames set up counts for this long after
  // the first of their chain, so a page that polls or animates forever is
  // not held.
  var chainMs = 1000;
  // A lone timer that fires within a second and a half is content on its
  // way (an image put in a moment after the load); what it sets up is not.
  var timerMs = 1500;
  var within = function (start) { return start >= 0 && now() - start < chainMs; };
  var inChain = function (start, fn) {
    return function () {
      var outer = chain;
      chain = start;
      ++depth;
      try { return fn.apply(this, arguments); } finally { --depth; chain = outer; }
    };
  };
  var wrapTimer = function (name) {
    var original = window[name];
    window[name] = function (fn, ms) {
      if (typeof fn !== 'function') return original.apply(window, arguments);
      var start = depth > 0 ? chain : now();
      var counted = depth > 0 ? within(start) && (+ms || 0) <= chainMs : (+ms || 0) <= timerMs;
      var id, first = true;
      var args = Array.prototype.slice.call(arguments, 2);
      var run = inChain(start, function () {
        try { return fn.apply(window, args); } finally {
          if (first && counted && timers.delete(id)) active('timers');
          first = false;
        }
      });
      id = original.call(window, run, ms);
      if (counted) timers.add(id);
      return id;
    };
  };
  var wrapClear = function (name) {
    var original = window[name];
    window[name] = function (id) {
      timers.delete(id);
      return original.apply(window, arguments);
    };
  };
  wrapTimer('setTimeout');
  wrapTimer('setInterval');
  wrapClear('clearTimeout');
  wrapClear('clearInterval');
  // A frame asked for within its chain's second is waited for: on a busy
  // machine the next frame of a drawing can come later than the idle window.
  var frames = new Map();
  var raf = window.requestAnimationFrame, cancelRaf = window.cancelAnimationFrame;
  window.requestAnimationFrame = function (fn) {
    if (typeof fn !== 'function') return raf.call(window, fn);
    var start = depth > 0 && chain >= 0 ? chain : now();
    var id = raf.call(window, inChain(start, function () {
      frames.delete(id);
      if (within(start)) active('frames');
      return fn.apply(window, arguments);
    }));
    frames.set(id, start);
    return id;
  };
  window.cancelAnimationFrame = function (id) {
    frames.delete(id);
    return cancelRaf.apply(window, arguments);
  };
  var framePending = function () {
    frames.forEach(function (start, id) { if (!within(start)) frames.delete(id); });
    return frames.size > 0;
  };
  if (window.fetch) {
    var fetch = window.fetch;
    window.fetch = function () {
      begin();
      try {
        return fetch.apply(this, arguments).then(
          function (r) { end(); return r; }, function (e) { end(); throw e; });
      } catch (e) { end(); throw e; }
    };
  }
  if (window.Response) {
    ['text', 'json', 'blob', 'arrayBuffer', 'formData'].forEach(function (name) {
      var original = Response.prototype[name];
      if (!original) return;
      Response.prototype[name] = function () {
        begin();
        return original.apply(this, arguments).finally(end);
      };
    });
  }
  var send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function () {
    begin();
    this.addEventListener('loadend', end);
    try { return send.apply(this, arguments); } catch (e) { end(); throw e; }
  };
  // Data a page keeps in storage outlives it: the next page must not see it.
  var stored = false;
  var storing = function (owner, name) {
    if (!owner || !owner[name]) return;
    var original = owner[name];
    owner[name] = function () { stored = true; return original.apply(this, arguments); };
  };
  if (window.Storage) storing(Storage.prototype, 'setItem');
  if (window.IDBFactory) storing(IDBFactory.prototype, 'open');
  if (window.CacheStorage) storing(CacheStorage.prototype, 'open');
  if (window.ServiceWorkerContainer) storing(ServiceWorkerContainer.prototype, 'register');
  // A stream (EventSource, WebSocket) often brings the content with its first
  // message: it is waited for until then, for as long as a chain of timers.
  var streams = new Set();
  ['EventSource', 'WebSocket'].forEach(function (name) {
    var original = window[name];
    if (!original) return;
    window[name] = new Proxy(original, { construct: function (target, args, newTarget) {
      var stream = Reflect.construct(target, args, newTarget);
      var entry = { at: now() };
      var done = function () { if (streams.delete(entry)) active('idle'); };
      streams.add(entry);
      ['message', 'error', 'close'].forEach(function (type) {
        stream.addEventListener(type, done, { once: true });
      });
      return stream;
    } });
  });
  var streamWaiting = function () {
    streams.forEach(function (entry) { if (!within(entry.at)) streams.delete(entry); });
    return streams.size > 0;
  };
  var stop = window.stop;
  window.stop = function () { stopped = true; return stop.apply(window, arguments); };
  window.addEventListener('load', function () { active('idle'); });
  // Frames say they loaded through their element; an error page loads too.
  var framesLoaded = new WeakSet();
  document.addEventListener('load', function (e) {
    if (e.target && e.target.tagName === 'IFRAME') { framesLoaded.add(e.target); active('idle'); }
  }, true);
  // Scripts and style sheets a page adds after its load hold nothing else up,
  // yet they often draw the page. One that never loads (set by innerHTML, or
  // of a type a consent tool turns on later) is waited for as long as a chain
  // of timers.
  var linksDone = new WeakSet(), linksSeen = new WeakMap();
  var linkDone = function (e) {
    var tag = e.target && e.target.tagName;
    if (tag === 'SCRIPT' || tag === 'LINK') { linksDone.add(e.target); active('idle'); }
  };
  document.addEventListener('load', linkDone, true);
  document.addEventListener('error', linkDone, true);
  var scriptTypes = /^(|module|(text|application)\/(x-)?(java|ecma)script)$/i;
  var waitedLink = function (element) {
    if (linksDone.has(element)) return false;
    if (!linksSeen.has(element)) linksSeen.set(element, now());
    return within(linksSeen.get(element));
  };
  var linkPending = function () {
    var i, scripts = document.scripts;
    for (i = 0; i < scripts.length; ++i) {
      var script = scripts[i];
      if (script.src && !script.noModule && scriptTypes.test(script.type.trim())
          && waitedLink(script)) return true;
    }
    var sheets = document.querySelectorAll('link[rel~="stylesheet" i][href]');
    for (i = 0; i < sheets.length; ++i)
      if (!sheets[i].sheet && !/alternate/i.test(sheets[i].rel) && waitedLink(sheets[i]))
        return true;
    return false;
  };
  // Only what reaches the viewport can hold the page: an element that is
  // rendered and not wholly below or beside it (an image not loaded yet may
  // still have no size).
  var inView = function (element) {
    if (!element.getClientRects().length) return false;
    var r = element.getBoundingClientRect();
    return r.bottom >= 0 && r.right >= 0 && r.top < innerHeight && r.left < innerWidth;
  };
  var quickRefresh = function () {
    var meta = document.querySelector('meta[http-equiv="refresh" i]');
    if (!meta) return false;
    var delay = parseFloat(meta.getAttribute('content'));
    return delay === delay && delay <= 1;
  };
  var finiteAnimationInView = function () {
    if (!document.getAnimations) return false;
    var list = document.getAnimations();
    for (var i = 0; i < list.length; ++i) {
      var a = list[i];
      if (a.playState !== 'running' || !a.effect) continue;
      if (!isFinite(a.effect.getComputedTiming().endTime)) continue;
      var target = a.effect.target;
      if (!target || inView(target)) return true;
    }
    return false;
  };
  // Background images are not visible from scripts while they load: an image
  // of the same address joins the engine's request for it and completes with
  // it. The walk over the document costs more than the rest of the probe, so
  // it is made only by the answer that would let the page settle, and one
  // that found nothing holds until the document (other than the fence's
  // marker) or the viewport changes.
  var backgrounds = new Map();
  var markers = new WeakSet(), walkedClean = false, changes = null;
  var walkAgain = function () { walkedClean = false; };
  var markerOnly = function (record) {
    if (record.type !== 'childList') return false;
    var slice = Array.prototype.slice;
    return slice.call(record.addedNodes).concat(slice.call(record.removedNodes))
      .every(function (node) { return markers.has(node); });
  };
  addEventListener('resize', walkAgain);
  var backgroundPending = function (element) {
    var value = getComputedStyle(element).backgroundImage;
    if (value === 'none' || value.indexOf('url(') < 0 || !inView(element)) return false;
    var pending = false, match, urls = /url\("?([^")]*)"?\)/g;
    while ((match = urls.exec(value))) {
      var image = backgrounds.get(match[1]);
      if (!image) {
        image = new Image();
        image.src = match[1];
        backgrounds.set(match[1], image);
      }
      if (!image.complete) pending = true;
    }
    return pending;
  };
  var backgroundInView = function () {
    var root = document.documentElement;
    if (walkedClean || !root) return false;
    if (backgroundPending(root)) return true;
    var all = root.getElementsByTagName('*');
    for (var i = 0; i < all.length; ++i)
      if (backgroundPending(all[i])) return true;
    walkedClean = true;
    if (!changes) {
      changes = new MutationObserver(function (records) {
        if (!records.every(markerOnly)) walkAgain();
      });
      changes.observe(document, { subtree: true, childList: true, attributes: true });
    }
    return false;
  };
  // The engine's PDF viewer draws in a process of its own that tells this
  // document nothing: it is given the settle cap.
  var pdfViewer = document.contentType === 'application/pdf';
  var waitingFor = function (settleMs) {
    if (inFlight > 0 || document.readyState !== 'complete' || quickRefresh()) return 'idle';
    if (linkPending() || streamWaiting()) return 'idle';
    if (pdfViewer) return 'frames';
    var i;
    for (i = 0; i < document.images.length; ++i)
      if (!document.images[i].complete && inView(document.images[i])) return 'idle';
    var frames = document.getElementsByTagName('iframe');
    for (i = 0; i < frames.length; ++i)
      if (!framesLoaded.has(frames[i]) && inView(frames[i])) return 'idle';
    if (now() - lastBusy >= settleMs && backgroundInView()) return 'backgrounds';
    if (document.fonts && document.fonts.status === 'loading') return 'fonts';
    if (finiteAnimationInView()) return 'animation';
    if (timers.size > 0) return 'timers';
    if (framePending()) return 'frames';
    return '';
  };
  // The fence shows this navigation's marker (two small squares of its
  // colours in the corner) in the frame after the page says it ran, and the
  // page takes it away when asked, so frames are sure to follow and the view
  // can be seen to show this document.
  var marker = null;
  var unmark = function () { if (marker) { marker.remove(); marker = null; } };
  var square = function (left, colour) {
    var part = document.createElement('div');
    part.style.cssText = 'position:absolute;top:0;width:2px;height:2px;left:' + left +
      'px;background:' + colour;
    return part;
  };
  var answer = function (settleMs) {
    var t = now(), why = waitingFor(settleMs || 0);
    if (why) active(why);
    return { idleFor: why ? -1 : t - lastBusy, fenced: fenceSet > 0 && fenceRan === fenceSet,
      stopped: stopped, reason: reason, stored: stored, origin: performance.timeOrigin,
      url: location.href, title: document.title };
  };
  // Once given a tag, the page says by itself, in a console message that
  // starts with it, when it has been quiet for the settle time and when its
  // fence ran, so nobody has to keep asking. A settling page is probed every
  // second: one nobody has asked about for a while stops watching itself.
  var tag = '', watchMs = 0, watching = false, pollMs = 20, watchedUntil = 0;
  var send = function (state) { log(tag + stringify(state)); };
  var push = function () { if (tag) send(answer(watchMs)); };
  var watch = function () {
    if (now() > watchedUntil) { watching = false; return; }
    var state = answer(watchMs);
    watching = state.idleFor < watchMs;
    if (!watching) send(state);
    else setTimer.call(window, watch, Math.max(pollMs, watchMs - Math.max(0, state.idleFor)));
  };
  Object.defineProperty(window, '__lumivane', { value: {
    probe: function (setFence, settleMs, colours, pushTag) {
      if (setFence) {
        var token = ++fenceSet;
        raf.call(window, function () {
          unmark();
          marker = document.createElement('div');
          marker.style.cssText = 'position:fixed;left:0;top:0;width:4px;height:2px;' +
            'pointer-events:none;z-index:2147483647;opacity:1;filter:none;mix-blend-mode:normal';
          marker.appendChild(square(0, colours[0]));
          marker.appendChild(square(2, colours[1]));
          markers.add(marker);
          document.documentElement.appendChild(marker);
          raf.call(window, function () {
            if (fenceRan < token) fenceRan = token;
            push();
          });
        });
      }
      var state = answer(settleMs);
      if (pushTag) {
        tag = pushTag;
        watchMs = settleMs;
        watchedUntil = now() + 3000;
        if (!watching && state.idleFor < settleMs) {
          watching = true;
          setTimer.call(window, watch, pollMs);
        }
      }
      return state;
    },
    unmark: function () { unmark(); return true; }
  } });
})();)JS";

} // namespace

// Each call builds a new script object with the same source. The source's first line returns at
// once when window.__lumivane already exists, so the wrappers are installed only once per
// document, however often the script runs there.
QWebEngineScript pageProbeScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("lumivane-page-probe"));
    // The answer's checks run in a fixed order. First come requests or body reads in flight, an
    // incomplete document, a refresh of at most a second, a late script, style sheet or new stream
    // within its second, and an in-view image or iframe not loaded; each of these answers busy
    // with reason 'idle'. Then come background images, loading fonts, finite animations in view,
    // counted timers and recent animation frames. Any reason moves lastBusy to now, so idleFor is
    // -1 until none holds, and after that it is the ms since the last activity.
    script.setSourceCode(QString::fromUtf8(probeSource));
    // DocumentCreation runs the source before any of the page's scripts. That way every timer and
    // request the page starts goes through the wrappers, and the setTimeout, console.log and
    // JSON.stringify the probe keeps for itself are the page's untouched ones.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The wrappers must replace the very window functions and prototypes the page's own scripts
    // call. In an isolated world, the probe would see none of the page's work.
    script.setWorldId(QWebEngineScript::MainWorld);
    // Only the main frame gets the probe. Iframes are judged from the main document, through their
    // element's load event and whether they are in view, not by probing their contents.
    script.setRunsOnSubFrames(false);
    return script;
}

// Returns a JavaScript expression whose value, when run, is the probe's answer object. With
// setFence, the page counts a new fence and adds its marker in the next animation frame: a fixed 4
// by 2 px element made of two 2 by 2 squares coloured marker.first and marker.second. It marks
// that fence as run in the frame after that, and fenced is true only once the latest fence set has
// run. With pushTag, the page watches itself for three seconds and logs its state once quiet for
// settleMs, and again after each fence runs. If it is already quiet when asked, no watch starts.
QString pageProbeCall(
    bool setFence, int settleMs, const FenceMarker& marker, const QString& pushTag)
{
    // Keeps only the low 24 bits and pads them to six hex digits, quoted for JavaScript. For
    // example, 0xFF336699 gives '#336699' and 0x0A gives '#00000a'.
    const auto css = [](std::uint32_t colour) {
        return QStringLiteral("'#%1'").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    };
    // The guard makes the expression yield null in a document without the probe, such as a
    // non-HTML page, and pageStateOf reads that as unprobed. pushTag goes between single quotes
    // exactly as given, so it must not contain a quote or a backslash. An empty tag passes '',
    // which the page treats as no tag: nothing is pushed and no watch starts.
    return QStringLiteral(
        "window.__lumivane ? window.__lumivane.probe(%1, %2, [%3, %4], '%5') : null")
        .arg(setFence ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(settleMs)
        .arg(css(marker.first), css(marker.second), pushTag);
}

// Yields true once the marker is gone, including when there was none, and null in a document
// without the probe.
QString pageUnmarkCall()
{
    // The marker is part of the page's DOM until removed, so a capture taken after the fence shows
    // it unless this runs first.
    return QStringLiteral("window.__lumivane ? window.__lumivane.unmark() : null");
}

// Reads the probe's answer object, whether returned by a run or parsed from a pushed message.
PageState pageStateOf(const QVariant& answer)
{
    PageState state;
    // Anything that is not a map returns the default state: probed false and idleFor -1. This
    // covers the null from a document without the probe, and a run that failed.
    if (answer.typeId() != QMetaType::QVariantMap)
        return state;
    const QVariantMap map = answer.toMap();
    // probed is set only here, after the answer proved to be the probe's object.
    state.probed = true;
    // idleFor arrives as a JS number and may carry fractions from performance.now(); the cast
    // truncates toward zero. For example, 2499.8 becomes 2499, and the busy value -1 stays -1.
    state.idleFor = static_cast<std::int64_t>(map.value(QStringLiteral("idleFor")).toDouble());
    // True only when at least one fence was set and the count of fences run has caught up with the
    // count set. A fence started after an earlier one ran makes it false again until its own two
    // frames pass.
    state.fenced = map.value(QStringLiteral("fenced")).toBool();
    // Set by the probe's wrapper of window.stop and never cleared for the document's life.
    state.stoppedItself = map.value(QStringLiteral("stopped")).toBool();
    // Set by the first call to Storage.setItem, indexedDB open, caches open or serviceWorker
    // register, and never cleared.
    state.storedData = map.value(QStringLiteral("stored")).toBool();
    // One of 'idle', 'timers', 'frames', 'backgrounds', 'fonts' or 'animation': the last reason
    // the probe recorded, which can outlive the work that set it.
    state.reason = fromQt(map.value(QStringLiteral("reason")).toString());
    // performance.timeOrigin, in ms with fractions, kept unrounded as a double.
    state.timeOrigin = map.value(QStringLiteral("origin")).toDouble();
    // Sent as the string location.href and converted to a QUrl by QVariant.
    state.url = map.value(QStringLiteral("url")).toUrl();
    // An empty document.title arrives as an empty string.
    state.title = fromQt(map.value(QStringLiteral("title")).toString());
    return state;
}

// The page logs the tag immediately followed by JSON.stringify of its answer. For example, with
// tag "lv:", the message "lv:{\"idleFor\":812,...}" is parsed from its fourth character on.
std::optional<PageState> pushedPageState(const QString& message, const QString& pushTag)
{
    // An empty tag would match every message, so it matches none. Messages that do not start with
    // the tag are someone else's.
    if (pushTag.isEmpty() || !message.startsWith(pushTag))
        return std::nullopt;
    // mid drops exactly the tag's length. A console message that merely starts with the same text
    // but is not a JSON object after it is rejected below.
    const QJsonDocument state = QJsonDocument::fromJson(message.mid(pushTag.size()).toUtf8());
    if (!state.isObject())
        return std::nullopt;
    // An object converts to a QVariantMap, so pageStateOf reads it the same way as an answer
    // returned by the run.
    return pageStateOf(state.toVariant());
}

} // namespace lumivane
