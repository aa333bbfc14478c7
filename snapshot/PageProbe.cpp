#include "snapshot/PageProbe.h"

#include <QVariant>
#include <QWebEngineScript>

namespace lumivane {

namespace {

// Timers of up to this delay, set by the page's own code outside timer and
// animation callbacks, are work the page is about to do (a redirect, content
// drawn a moment after load). Timers set from those callbacks are animation.
constexpr const char* probeSource = R"JS((function () {
  if (window.__lumivane) return;
  var now = function () { return performance.now(); };
  var inFlight = 0, depth = 0, lastBusy = now(), fence = 0, stopped = false;
  var timers = new Set();
  var begin = function () { ++inFlight; };
  var end = function () { --inFlight; lastBusy = now(); };
  var nested = function (fn) {
    return function () { ++depth; try { return fn.apply(this, arguments); } finally { --depth; } };
  };
  var wrapTimer = function (name) {
    var original = window[name];
    window[name] = function (fn, ms) {
      if (typeof fn !== 'function') return original.apply(window, arguments);
      var counted = depth === 0 && (+ms || 0) <= 1000;
      var id, first = true;
      var args = Array.prototype.slice.call(arguments, 2);
      var run = function () {
        ++depth;
        try { return fn.apply(window, args); } finally {
          --depth;
          if (first && counted && timers.delete(id)) end();
          first = false;
        }
      };
      id = original.call(window, run, ms);
      if (counted) { timers.add(id); begin(); }
      return id;
    };
  };
  var wrapClear = function (name) {
    var original = window[name];
    window[name] = function (id) {
      if (timers.delete(id)) end();
      return original.apply(window, arguments);
    };
  };
  wrapTimer('setTimeout');
  wrapTimer('setInterval');
  wrapClear('clearTimeout');
  wrapClear('clearInterval');
  var raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (fn) {
    return raf.call(window, typeof fn === 'function' ? nested(fn) : fn);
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
  var stop = window.stop;
  window.stop = function () { stopped = true; return stop.apply(window, arguments); };
  window.addEventListener('load', function () { lastBusy = now(); });
  var quickRefresh = function () {
    var meta = document.querySelector('meta[http-equiv="refresh" i]');
    if (!meta) return false;
    var delay = parseFloat(meta.getAttribute('content'));
    return delay === delay && delay <= 1;
  };
  var busy = function () {
    if (inFlight > 0 || document.readyState !== 'complete') return true;
    if (document.fonts && document.fonts.status === 'loading') return true;
    for (var i = 0; i < document.images.length; ++i)
      if (!document.images[i].complete) return true;
    return quickRefresh();
  };
  // The fence shows a faint pixel and takes it away once the page has said
  // the fence ran, so a frame is sure to follow that answer: pages with
  // nothing new to draw are not left waiting for one.
  var marker = null;
  var unmark = function () { if (marker) { marker.remove(); marker = null; } };
  Object.defineProperty(window, '__lumivane', { value: {
    probe: function (setFence) {
      if (setFence) {
        var token = ++fence;
        raf.call(window, function () {
          unmark();
          marker = document.createElement('div');
          marker.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;' +
            'opacity:0.01;background:#808080;pointer-events:none;z-index:2147483647';
          document.documentElement.appendChild(marker);
          raf.call(window, function () { if (fence === token) fence = -token; });
        });
      }
      var t = now();
      if (busy()) lastBusy = t;
      if (fence < 0) unmark();
      return { idleFor: busy() ? -1 : t - lastBusy, fenced: fence < 0, stopped: stopped };
    }
  } });
})();)JS";

} // namespace

QWebEngineScript pageProbeScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("lumivane-page-probe"));
    script.setSourceCode(QString::fromUtf8(probeSource));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QString pageProbeCall(bool setFence)
{
    return setFence ? QStringLiteral("window.__lumivane ? window.__lumivane.probe(true) : null")
                    : QStringLiteral("window.__lumivane ? window.__lumivane.probe(false) : null");
}

PageState pageStateOf(const QVariant& answer)
{
    PageState state;
    if (answer.typeId() != QMetaType::QVariantMap)
        return state;
    const QVariantMap map = answer.toMap();
    state.probed = true;
    state.idleFor = static_cast<std::int64_t>(map.value(QStringLiteral("idleFor")).toDouble());
    state.fenced = map.value(QStringLiteral("fenced")).toBool();
    state.stoppedItself = map.value(QStringLiteral("stopped")).toBool();
    return state;
}

} // namespace lumivane
