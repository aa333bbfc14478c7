/*
 * Serves the pages the snapshot tests load from a local httplib server; the constructor registers
 * every route and then calls start. Most handlers answer at once. /late, /hang and the event
 * streams hold their answer with waitUntilStopped, for lateMs, for streamMessageMs or with no
 * limit, so a page can be made to settle late or never. Page bodies come from helpers that build
 * solid-colour pages and from a fixed table of pages named for what keeps them changing after
 * load.
 */
#include "LocalServer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace lumivane::test {

namespace {

// The colour is the six hex digits from the route; a black square covers the top-left 25% of width
// and height.
std::string colourPage(const std::string& colour)
{
    return "<html><body style='margin:0;background:#" + colour
        + "'><div style='position:absolute;left:0;top:0;width:25%;height:25%;"
          "background:#000'></div></body></html>";
}

// A green page that calls all three dialog functions and opens a window as soon as its script
// runs.
constexpr const char* popupsPage = "<html><body style='background:#00ff00'><script>"
                                   "alert('a'); confirm('b'); prompt('c');"
                                   "window.open('about:blank');</script></body></html>";

// html and body fill the viewport with the colour, so a capture shows that colour wherever nothing
// else is drawn; head goes after the style, and body is the whole body.
std::string fullPage(
    const std::string& colour, const std::string& head = {}, const std::string& body = {})
{
    return "<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%;background:#" + colour
        + "}</style>" + head + "</head><body>" + body + "</body></html>";
}

// A PDF of one page filled red.
std::string onePagePdf()
{
    // Fills the 200 by 200 point page red; the stream's /Length is the content's exact byte count.
    const std::string content = "1 0 0 rg 0 0 200 200 re f";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    // The cross-reference table starts with the free entry for object 0 and gets one 20-byte entry
    // per object, each giving the byte offset where that object starts.
    std::string table = "xref\n0 5\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        char entry[32];
        // The offset is pdf.size() before the object is appended, padded with zeros to ten digits.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        table += entry;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // startxref must give the byte offset of the xref keyword, which is where the table is
    // appended.
    const std::size_t tableAt = pdf.size();
    return pdf + table + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(tableAt)
        + "\n%%EOF\n";
}

// Pages whose final picture comes some time after their main load.
const std::map<std::string, std::string>& settlingPages()
{
    // Built once, on first use; keys are lowercase with hyphens, so /settles/<key> reaches them.
    // delayed-image waits 200 ms and then lateMs for its image. script-redirect leaves red after
    // 300 ms, and meta-refresh after half a second. timer-chain turns green after 800 ms and
    // late-timer blue after 1200 ms. animates-forever only turns black after 8 s, and long-poll
    // after 20 s while its /hang fetch stays open. stops-itself and background-below each leave a
    // /hang request that does not finish by itself.
    static const std::map<std::string, std::string> pages {
        {"delayed-image",
            fullPage("ffffff", {},
                "<script>setTimeout(function () { var i = new Image(); i.src = '/late/image';"
                "i.style = 'position:fixed;left:0;top:0;width:100%;height:100%';"
                "document.body.appendChild(i); }, 200);</script>")},
        {"delayed-font",
            fullPage("ffffff",
                "<style>@font-face{font-family:late;src:url(/late/font);font-display:block}"
                "p{font:400px late;color:#000;margin:0;position:fixed;left:0;top:-100px}</style>",
                "<p>&#x2588;&#x2588;</p>")},
        {"delayed-fetch",
            fullPage("ffffff", {},
                "<script>fetch('/late/colour').then(function (r) { return r.text(); })"
                ".then(function (c) { document.body.style.background = '#' + c; });</script>")},
        {"script-redirect",
            fullPage("ff0000", {},
                "<script>setTimeout(function () { location.href = '/colour/0000ff'; }, 300);"
                "</script>")},
        {"meta-refresh",
            fullPage("ff0000", "<meta http-equiv='refresh' content='0.5;url=/colour/00ffff'>")},
        {"stops-itself",
            fullPage("00ff00", {},
                "<img src='/hang' width='1' height='1'><script>window.stop();"
                "</script>")},
        {"animates-forever",
            fullPage("ff00ff",
                "<style>div{width:50px;height:50px;background:#000;animation:spin 1s linear "
                "infinite}@keyframes spin{to{transform:rotate(360deg)}}</style>",
                "<div></div><script>(function tick() { requestAnimationFrame(tick); })();"
                "setTimeout(function () { document.body.style.background = '#000000'; }, "
                "8000);</script>")},
        {"draws-on-frames",
            fullPage("ff0000", {},
                "<script>var start = performance.now(); requestAnimationFrame(function draw() {"
                "var p = Math.min(1, (performance.now() - start) / 600);"
                "document.body.style.background = 'rgb(' + Math.round(255 * (1 - p)) + ',0,'"
                " + Math.round(255 * p) + ')'; if (p < 1) requestAnimationFrame(draw); });"
                "</script>")},
        {"transition",
            fullPage("ff0000", "<style>body{transition:background-color .5s linear}</style>",
                "<script>getComputedStyle(document.body).backgroundColor;"
                "document.body.style.backgroundColor = '#0000ff';</script>")},
        {"keyframes",
            fullPage("ff0000",
                "<style>@keyframes fade{from{background:#ff0000}to{background:#00ff00}}"
                "body{animation:fade .5s linear forwards}</style>")},
        {"timer-chain",
            fullPage("ff0000", {},
                "<script>setTimeout(function () { setTimeout(function () {"
                "document.body.style.background = '#00ff00'; }, 400); }, 400);</script>")},
        {"late-timer",
            fullPage("ff0000", {},
                "<script>setTimeout(function () {"
                "document.body.style.background = '#0000ff'; }, 1200);</script>")},
        {"lazy-below",
            fullPage("00ff00", {},
                "<img loading='lazy' src='/late/image' width='10' height='10' "
                "style='margin-top:5000px'>")},
        {"background-late",
            fullPage("ffffff",
                "<style>div{position:fixed;left:0;top:0;width:100%;height:100%;"
                "background-size:100% 100%}</style>",
                "<div></div><script>setTimeout(function () {"
                "document.querySelector('div').style.backgroundImage = 'url(/late/image)';"
                "}, 200);</script>")},
        {"background-below",
            fullPage("00ff00", {},
                "<div style='margin-top:5000px;width:10px;height:10px'></div><script>"
                "addEventListener('load', function () {"
                "document.querySelector('div').style.backgroundImage = 'url(/hang)'; });"
                "</script>")},
        {"streams",
            fullPage("0000ff", {},
                "<script>new EventSource('/events');"
                "new WebSocket('ws://' + location.host + '/hang');</script>")},
        {"script-after-load",
            fullPage("ffffff", {},
                "<script>addEventListener('load', function () {"
                "var s = document.createElement('script'); s.src = '/late/script';"
                "document.head.appendChild(s); });</script>")},
        {"stream-draws",
            fullPage("ffffff", {},
                "<script>new EventSource('/events/0000ff').onmessage = function (e) {"
                "document.body.style.background = '#' + e.data; };</script>")},
        {"modal-dialog",
            fullPage("ffffff", "<style>dialog::backdrop{background:rgba(0,0,0,.5)}</style>",
                "<dialog>a dialog</dialog><script>document.querySelector('dialog')"
                ".showModal();</script>")},
        {"clicks-mail",
            fullPage("00ffff", {},
                "<script>setTimeout(function () { var a = document.createElement('a');"
                "a.href = 'mailto:someone@example.com'; document.body.appendChild(a); a.click();"
                "}, 100);</script>")},
        {"app-scheme",
            fullPage("ffff00", {},
                "<script>setTimeout(function () { location.href = 'lumivane-test-app:open'; },"
                " 100);</script>")},
        {"long-poll",
            fullPage("ffff00", {},
                "<script>fetch('/hang');setTimeout(function () {"
                "document.body.style.background = '#000000'; }, 20000);</script>")},
    };
    return pages;
}

} // namespace

LocalServer::LocalServer()
{
    // An unknown page name gets a 404 with no body.
    server().Get(R"(/settles/([a-z-]+))", [](const httplib::Request& request, auto& response) {
        const auto page = settlingPages().find(request.matches[1]);
        if (page == settlingPages().end()) {
            response.status = 404;
            return;
        }
        response.set_content(page->second, "text/html");
    });
    server().Get(R"(/late/([a-z]+))", [this](const httplib::Request& request, auto& response) {
        // Every late resource waits lateMs through waitUntilStopped before its answer is built.
        waitUntilStopped(std::chrono::milliseconds(lateMs));
        const std::string what = request.matches[1];
        if (what == "image") {
            response.set_content("<svg xmlns='http://www.w3.org/2000/svg' width='10' "
                                 "height='10'><rect width='10' height='10' fill='#00ff00'/></svg>",
                "image/svg+xml");
        } else if (what == "script") {
            response.set_content(
                "document.body.style.background = '#0000ff';", "application/javascript");
        } else if (what == "font") {
            // If the font file cannot be opened, the stream fails and the response body is empty.
            std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
            response.set_content(std::string(std::istreambuf_iterator<char>(font), {}), "font/ttf");
        } else {
            // Any other name, colour among them for delayed-fetch, gets the text 0000ff, which
            // that page turns into a blue background.
            response.set_content("0000ff", "text/plain");
        }
    });
    // Only six lowercase hex digits match, so nothing but a colour reaches colourPage.
    server().Get(R"(/colour/([0-9a-f]{6}))", [](const httplib::Request& request, auto& response) {
        response.set_content(colourPage(request.matches[1]), "text/html");
    });
    // Text of several sizes and faces, hairlines, a one-pixel checkerboard,
    // a shadow, a turned gradient and curves: any resampling of the frame, or
    // text drawn for another scale, shows in its pixels.
    server().Get("/detail", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "<html><body style='margin:0;font-family:DejaVu Sans;font-size:9px'>"
            "<p style='margin:4px'>The quick brown fox jumps over the lazy dog 0123456789</p>"
            "<p style='margin:4px;font-size:14px'>Thumbnails at every scale</p>"
            "<div style='height:60px;background:repeating-linear-gradient(90deg,#000 0 1px,"
            "#fff 1px 2px)'></div><div style='height:1px;background:red'></div>"
            "<p style='margin:4px;font:italic 11.5px DejaVu Serif;letter-spacing:0.3px;"
            "box-shadow:2px 3px 5px #888;border-radius:6px'>Serif, italic <b>bold</b></p>"
            "<div style='display:inline-block;margin:8px;width:60px;height:20px;"
            "transform:rotate(7deg);background:linear-gradient(45deg,#f00,#00f)'></div>"
            "<svg width=60 height=40><circle cx=20 cy=20 r=15 fill=none stroke=green "
            "stroke-width=1.5 /><path d='M40 5 L58 35' stroke=black stroke-width=0.7 /></svg>"
            "<canvas id=c width=64 height=64></canvas><script>"
            "var g=document.getElementById('c').getContext('2d');"
            "for(var y=0;y<64;y++)for(var x=(y%2);x<64;x+=2)g.fillRect(x,y,1,1);</script>"
            "</body></html>",
            "text/html");
    });
    server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("<html><body>Not here</body></html>", "text/html");
    });
    // Answers only once waitUntilStopped returns, which keeps the request open for pages that need
    // one pending.
    server().Get("/hang", [this](const httplib::Request&, httplib::Response& response) {
        waitUntilStopped();
        response.set_content("late", "text/plain");
    });
    server().Get("/download", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Disposition", "attachment; filename=\"list.zip\"");
        // A fixed 22-byte body sent as an attachment named list.zip.
        response.set_content(
            std::string("PK\x05\x06", 4) + std::string(18, '\0'), "application/zip");
    });
    server().Get("/stops-red", [](const httplib::Request&, httplib::Response& response) {
        // The page stops its own loading from its script and carries the title Red.
        response.set_content(
            fullPage("ff0000", "<title>Red</title>", "<script>window.stop();</script>"),
            "text/html");
    });
    server().Get("/titled", [](const httplib::Request&, httplib::Response& response) {
        // The title holds an entity, so the document's title text differs from the raw markup.
        response.set_content(fullPage("00ff00", "<title>Green &amp; good</title>"), "text/html");
    });
    server().Get("/events", [this](const httplib::Request&, httplib::Response& response) {
        // Sends one open event, then holds the connection until the wait returns; returning false
        // ends the stream.
        response.set_chunked_content_provider(
            "text/event-stream", [this](std::size_t, httplib::DataSink& sink) {
                const std::string event = "data: open\n\n";
                sink.write(event.data(), event.size());
                waitUntilStopped();
                return false;
            });
    });
    server().Get(R"(/events/([0-9a-f]{6}))",
        [this](const httplib::Request& request, httplib::Response& response) {
            response.set_chunked_content_provider("text/event-stream",
                [this, colour = std::string(request.matches[1])](
                    std::size_t, httplib::DataSink& sink) {
                    // A true result from the first wait ends the stream before any message;
                    // otherwise the colour goes out after streamMessageMs and the connection is
                    // held open.
                    if (waitUntilStopped(std::chrono::milliseconds(streamMessageMs)))
                        return false;
                    const std::string event = "data: " + colour + "\n\n";
                    sink.write(event.data(), event.size());
                    waitUntilStopped();
                    return false;
                });
        });
    server().Get("/cookie/set", [](const httplib::Request&, httplib::Response& response) {
        // Sets a cookie by header while the page's script adds a script cookie and one item each
        // to localStorage and sessionStorage, all of which /cookie/show looks for.
        response.set_header("Set-Cookie", "kept=1; Max-Age=3600; Path=/");
        response.set_content(fullPage("ff00ff", {},
                                 "<script>document.cookie = 'script=1; max-age=3600; path=/';"
                                 "localStorage.setItem('kept', '1');"
                                 "sessionStorage.setItem('kept', '1');</script>"),
            "text/html");
    });
    server().Get("/pdf", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(onePagePdf(), "application/pdf");
    });
    server().Get("/cookie/header", [](const httplib::Request&, httplib::Response& response) {
        // Sets only the header cookie, on a magenta page.
        response.set_header("Set-Cookie", "header=1; Max-Age=3600; Path=/");
        response.set_content(fullPage("ff00ff"), "text/html");
    });
    // Green when the page finds nothing an earlier page left behind, else red.
    server().Get("/cookie/show", [](const httplib::Request& request, httplib::Response& response) {
        // A Cookie header in the request makes the page red at once; otherwise its script turns it
        // red if it finds any cookie or stored item.
        const bool sent = request.has_header("Cookie");
        response.set_content(fullPage(sent ? "ff0000" : "00ff00", {},
                                 "<script>if (document.cookie || localStorage.length"
                                 " || sessionStorage.length)"
                                 " document.body.style.background = '#ff0000';</script>"),
            "text/html");
    });
    server().Get("/popups", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(popupsPage, "text/html");
    });
    server().Get("/frame-error", [](const httplib::Request&, httplib::Response& response) {
        // A blue page whose small iframe points at closedPort() on the loopback address.
        response.set_content("<html><body style='background:#0000ff'><iframe "
                             "style='width:8px;height:8px' src='http://"
                             "127.0.0.1:"
                + std::to_string(closedPort()) + "/'></iframe></body></html>",
            "text/html");
    });
    // Called only after every route is registered.
    start();
}

} // namespace lumivane::test
