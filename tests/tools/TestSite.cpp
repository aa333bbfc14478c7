/*
 * Registers every test route on the loopback server and only then starts it, so no request arrives
 * before its handler exists. Pages come from colourPage, which puts any script in the head ahead
 * of a full-height coloured body with a heading; routes with RRGGBB capture six hex digits as
 * matches[1]. Handlers that delay or stream wait through waitUntilStopped, so stopping the server
 * ends them.
 */
#include "tests/tools/TestSite.h"

#include <chrono>

namespace lumivane::test {

namespace {

std::string colourPage(const std::string& colour, const std::string& script = {})
{
    return "<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%;background:#" + colour
        + "}h1{margin:0;padding:40px;font:40px sans-serif;color:#fff}</style>" + script
        + "</head><body><h1>Page " + colour + "</h1></body></html>";
}

} // namespace

TestSite::TestSite()
{
    server().Get(
        R"(/page/([0-9a-f]{6}))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(colourPage(request.matches[1]), "text/html");
        });
    server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("<html><body>not here</body></html>", "text/html");
    });
    server().Get("/alert", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            colourPage("00ffff", "<script>alert('hello');confirm('sure?')</script>"), "text/html");
    });
    server().Get("/moves-on", [](const httplib::Request&, httplib::Response& response) {
        // The timer starts when the script runs, then loads /slow/00ff00, whose answer takes
        // slowPageMs by default.
        response.set_content(colourPage("ff00ff",
                                 "<script>setTimeout(function () { location.href = "
                                 "'/slow/00ff00'; }, 200)</script>"),
            "text/html");
    });
    server().Get(R"(/slow/([0-9a-f]{6}))",
        [this](const httplib::Request& request, httplib::Response& response) {
            const std::string ms = request.get_param_value("ms");
            // An empty ms parameter falls back to slowPageMs, 1500 ms; ?ms=300 waits 300 ms
            // instead.
            waitUntilStopped(std::chrono::milliseconds(ms.empty() ? slowPageMs : std::stoi(ms)));
            response.set_content(colourPage(request.matches[1]), "text/html");
        });
    server().Get(
        R"(/spin/([0-9a-f]{6}))", [](const httplib::Request& request, httplib::Response& response) {
            // The endless loop is queued with a zero timeout from onload, so the load event
            // completes before the page stops yielding.
            response.set_content(colourPage(request.matches[1],
                                     "<script>onload = function () { setTimeout(function () { "
                                     "for (;;) {} }, 0); };</script>"),
                "text/html");
        });
    server().Get(R"(/grows-later/([0-9a-f]{6}))",
        [](const httplib::Request& request, httplib::Response& response) {
            // After 1500 ms each round keeps eight arrays of 1<<20 doubles, 8 MiB apiece and 64
            // MiB per round, repeating every 50 ms.
            response.set_content(colourPage(request.matches[1],
                                     "<script>var kept = []; setTimeout(function grow() { "
                                     "for (var i = 0; i < 8; ++i) kept.push(new "
                                     "Float64Array(1 << 20).fill(1)); setTimeout(grow, 50); "
                                     "}, 1500);</script>"),
                "text/html");
        });
    server().Get("/grow", [](const httplib::Request&, httplib::Response& response) {
        // Allocates 8 MiB per loop while the head script is still running, so parsing never
        // reaches the body.
        response.set_content(colourPage("808080",
                                 "<script>var kept = []; for (;;) kept.push(new "
                                 "Float64Array(1 << 20).fill(1));</script>"),
            "text/html");
    });
    server().Get("/endless", [this](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "text/html", [this](std::size_t offset, httplib::DataSink& sink) {
                // The first call sends the opening markup and later calls a span each; returning
                // false, on a failed write or once waitUntilStopped returns true, ends the stream.
                const std::string chunk
                    = offset == 0 ? "<html><body><p>a stream without end" : "<span>.</span>";
                return sink.write(chunk.data(), chunk.size())
                    && !waitUntilStopped(std::chrono::milliseconds(100));
            });
    });
    server().Get(R"(/stops/([0-9a-f]{6}))",
        [](const httplib::Request& request, httplib::Response& response) {
            std::string page = colourPage(request.matches[1]);
            // Inserted just before </body>, so the heading is already parsed when loading is
            // stopped.
            page.insert(page.find("</body>"), "<script>window.stop();</script>");
            response.set_content(page, "text/html");
        });
    server().Get("/download", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Disposition", "attachment; filename=\"list.zip\"");
        // A short binary body served as application/zip with an attachment disposition naming
        // list.zip.
        response.set_content(
            std::string("PK\x05\x06", 4) + std::string(18, '\0'), "application/zip");
    });
    server().Get("/clicks-mail", [](const httplib::Request&, httplib::Response& response) {
        // The link is created and clicked 300 ms after the load event, not during loading.
        response.set_content(colourPage("00ffff",
                                 "<script>onload = function () { setTimeout(function () {"
                                 "var a = document.createElement('a');"
                                 "a.href = 'mailto:someone@example.com';"
                                 "document.body.appendChild(a); a.click(); }, 300); };</script>"),
            "text/html");
    });
    server().Get("/rotating", [](const httplib::Request&, httplib::Response& response) {
        // The counter alternates the iframe between /page/ff0000 for odd n and /page/0000ff for
        // even n.
        response.set_content(colourPage("ffff00",
                                 "<script>var n = 0; onload = function () {"
                                 "var f = document.createElement('iframe');"
                                 "f.style = 'position:absolute;right:0;bottom:0;width:20px;"
                                 "height:20px;border:0'; document.body.appendChild(f);"
                                 "setInterval(function () { f.src = '/page/' + (++n % 2 ? "
                                 "'ff0000' : '0000ff'); }, 300); };</script>"),
            "text/html");
    });
    server().Get("/cookie/set", [](const httplib::Request&, httplib::Response& response) {
        // Sets one cookie by header and one by script, plus a localStorage entry, so a later visit
        // can tell whether any of them persisted.
        response.set_header("Set-Cookie", "kept=1; Max-Age=3600; Path=/");
        response.set_content(colourPage("ff00ff",
                                 "<script>document.cookie = 'script=1; max-age=3600; path=/';"
                                 "localStorage.setItem('kept', '1');</script>"),
            "text/html");
    });
    server().Get("/cookie/show", [](const httplib::Request& request, httplib::Response& response) {
        // Red comes from the server when the request carried a Cookie header, or from the script
        // when it sees a cookie or stored item; only a visit with neither stays green.
        response.set_content(colourPage(request.has_header("Cookie") ? "ff0000" : "00ff00",
                                 "<script>if (document.cookie || localStorage.length) "
                                 "onload = function () { document.body.style.background = "
                                 "'#ff0000'; };</script>"),
            "text/html");
    });
    server().Get("/hang", [this](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "text/html", [this](std::size_t, httplib::DataSink& sink) {
                // Sends the opening markup, blocks until the server stops, then returns false to
                // end the response.
                const std::string start = "<html><body><p>still loading";
                sink.write(start.data(), start.size());
                waitUntilStopped();
                return false;
            });
    });
    start();
}

} // namespace lumivane::test
