// URLs, redirects and cookies, each input line taken as all three. An accepted URL or
// redirect target makes a request line and Host header without blanks or control bytes;
// no Cookie header ever holds CR, LF or NUL.
#include "fuzz/FuzzCheck.h"
#include "online/CookieJar.h"
#include "online/HttpUrl.h"
#include "platform/Error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumivane::fuzz {
namespace {

bool isClean(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    return true;
}

void checkTarget(const HttpUrl& url)
{
    require(!url.host.empty() && isClean(url.host), "a host is neither empty nor broken");
    require(url.port >= 1 && url.port <= 65535, "a port is one a socket takes");
    require(!url.path.empty() && url.path.front() == '/' && isClean(url.path),
        "a request path starts with a slash and holds no blank or control byte");
    require(url.path.find('#') == std::string::npos, "a fragment never goes out");
    require(isClean(url.hostHeader()), "a Host header holds no blank or control byte");
}

void checkUrl(const std::string& line)
{
    static const HttpUrl current = parseHttpUrl("http://127.0.0.1:8080/news/list.php?x=1");
    try {
        checkTarget(parseHttpUrl(line));
    } catch (const Error&) {
    }
    try {
        checkTarget(resolveRedirect(current, line));
    } catch (const Error&) {
    }
}

void checkCookies(const std::vector<std::string>& lines)
{
    const auto now = CookieJar::Clock::now();
    const std::array<std::pair<const char*, const char*>, 3> places
        = {{{"example.com", "/"}, {"www.example.com", "/a/b?c"}, {"127.0.0.1", "/a"}}};
    CookieJar jar;
    for (std::size_t i = 0; i < lines.size(); ++i)
        jar.receive(
            lines[i], places[i % places.size()].first, places[i % places.size()].second, now);
    for (const auto& [host, path] : places) {
        const std::string header = jar.headerFor(host, path, now);
        require(header.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
            "a Cookie header never holds CR, LF or NUL");
    }
}

} // namespace
} // namespace lumivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Lines end at LF only, as the reply reader cuts header lines: CR and NUL stay inside.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& line : lines)
        lumivane::fuzz::checkUrl(line);
    lumivane::fuzz::checkCookies(lines);
    return 0;
}
