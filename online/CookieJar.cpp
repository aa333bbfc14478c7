/*
 * Keeps the cookies that arrive in Set-Cookie replies and builds the Cookie header for later
 * requests. receive parses the name, value and attributes, checks the domain against the request
 * host and public suffixes, and works out the path and expiry. It then replaces any cookie with
 * the same name, domain and path, and calls makeRoomFor before storing. Two stamps from one
 * counter drive the rest: created orders the header in headerFor, and lastSet picks which cookie
 * makeRoomFor drops first.
 */
#include "online/CookieJar.h"

#include "online/ControlBytes.h"
#include "online/PublicSuffix.h"
#include "platform/AsciiCase.h"
#include "platform/TrimBlanks.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>

namespace lumivane {
namespace {

// The least RFC 6265 asks a client to keep, taken as the most one server (or all of
// them) can make the client keep.
constexpr std::size_t maxPerDomain = 50;
constexpr std::size_t maxCookies = 3000;

// Any colon counts as an address, so an IPv6 literal is caught even when inet_pton would refuse
// the text.
bool isIpAddress(const std::string& host)
{
    in6_addr address6 {};
    in_addr address4 {};
    return host.find(':') != std::string::npos || inet_pton(AF_INET, host.c_str(), &address4) == 1
        || inet_pton(AF_INET6, host.c_str(), &address6) == 1;
}

bool domainMatches(const std::string& host, const std::string& domain)
{
    if (host == domain)
        return true;
    return !isIpAddress(host) && host.size() > domain.size()
        && host.compare(host.size() - domain.size(), domain.size(), domain) == 0
        && host[host.size() - domain.size() - 1] == '.';
}

std::string pathOnly(const std::string& requestPath)
{
    return requestPath.substr(0, requestPath.find('?'));
}

/// The folder of the request path, the path a cookie without Path gets.
std::string defaultPath(const std::string& requestPath)
{
    // "/a/b/c?x=1" gives "/a/b", while "/a", "" and "a/b" give "/", so the result is never empty.
    const std::string path = pathOnly(requestPath);
    const auto slash = path.rfind('/');
    if (path.empty() || path.front() != '/' || slash == 0 || slash == std::string::npos)
        return "/";
    return path.substr(0, slash);
}

// The cookie path must be a prefix that ends on a segment boundary: "/docs" matches "/docs" and
// "/docs/x" but not "/docsx". Cookie paths are never empty, so back() is valid here.
bool pathMatches(const std::string& requestPath, const std::string& cookiePath)
{
    const std::string path = pathOnly(requestPath);
    if (path.rfind(cookiePath, 0) != 0)
        return false;
    return path.size() == cookiePath.size() || cookiePath.back() == '/'
        || path[cookiePath.size()] == '/';
}

struct Attributes {
    std::optional<std::string> domain;
    std::optional<std::string> path;
    std::optional<std::chrono::system_clock::time_point> expires;
    std::optional<long long> maxAge;
    bool secure = false;
};

// At most twelve digits after an optional minus keeps stoll within range; "", "-" and "+5" give
// nullopt.
std::optional<long long> parseMaxAge(const std::string& value)
{
    const bool negative = !value.empty() && value.front() == '-';
    const std::string digits = negative ? value.substr(1) : value;
    if (digits.empty() || digits.size() > 12
        || !std::all_of(digits.begin(), digits.end(),
            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const long long seconds = std::stoll(digits);
    return negative ? -seconds : seconds;
}

void readAttribute(const std::string& pair, Attributes& attributes)
{
    const auto equals = pair.find('=');
    const std::string name = lowerAscii(trimBlanks(std::string_view(pair).substr(0, equals)));
    const std::string value = equals == std::string::npos
        ? std::string()
        : std::string(trimBlanks(std::string_view(pair).substr(equals + 1)));
    // Later attributes overwrite earlier ones, and an unreadable Expires or Max-Age clears what an
    // earlier one set. A Domain of "." becomes empty, which receive treats as no Domain.
    if (name == "domain" && !value.empty())
        attributes.domain = lowerAscii(value.front() == '.' ? value.substr(1) : value);
    else if (name == "path" && !value.empty() && value.front() == '/')
        attributes.path = value;
    else if (name == "expires")
        attributes.expires = parseCookieDate(value);
    else if (name == "max-age")
        attributes.maxAge = parseMaxAge(value);
    else if (name == "secure")
        attributes.secure = true;
}

} // namespace

void CookieJar::receive(const std::string& setCookie, const std::string& host,
    const std::string& requestPath, Clock::time_point now)
{
    // A control byte would travel into the next request's Cookie header.
    if (hasControlByte(setCookie))
        return;
    const auto firstSemicolon = setCookie.find(';');
    const std::string pair = setCookie.substr(0, firstSemicolon);
    const auto equals = pair.find('=');
    if (equals == std::string::npos)
        return;
    Cookie cookie;
    cookie.name = trimBlanks(std::string_view(pair).substr(0, equals));
    cookie.value = trimBlanks(std::string_view(pair).substr(equals + 1));
    if (cookie.name.empty())
        return;

    Attributes attributes;
    // Each pass hands readAttribute the text between one semicolon and the next; at the last one
    // end is npos, and the oversized count makes substr take the rest.
    for (auto start = firstSemicolon; start != std::string::npos;) {
        const auto end = setCookie.find(';', start + 1);
        readAttribute(setCookie.substr(start + 1, end - start - 1), attributes);
        start = end;
    }

    const std::string requestHost = lowerAscii(host);
    cookie.hostOnly = !attributes.domain || attributes.domain->empty();
    cookie.domain = cookie.hostOnly ? requestHost : *attributes.domain;
    if (!domainMatches(requestHost, cookie.domain))
        return;
    // A cookie for "com" or "co.uk" would go to every site below it.
    if (!cookie.hostOnly && isPublicSuffix(cookie.domain)) {
        // A public suffix is accepted only when it is the request host itself, and the cookie is
        // then kept host-only.
        if (cookie.domain != requestHost)
            return;
        cookie.hostOnly = true;
    }
    cookie.path = attributes.path.value_or(defaultPath(requestPath));
    cookie.secure = attributes.secure;
    // Lifetimes are capped at 400 days, as browsers do, and a Max-Age of zero or
    // less expires at once; both keep the clock arithmetic in range.
    constexpr long long maxLifetime = 400LL * 24 * 60 * 60;
    // Max-Age wins over Expires, whatever their order in the header.
    if (attributes.maxAge)
        cookie.expires
            = now + std::chrono::seconds(std::clamp(*attributes.maxAge, 0LL, maxLifetime));
    else
        cookie.expires = attributes.expires;

    const auto same = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& kept) {
        return kept.name == cookie.name && kept.domain == cookie.domain && kept.path == cookie.path;
    });
    // A replaced cookie keeps its created stamp, so its place in the header stays the same. Its
    // lastSet is fresh, so it is dropped last when room is made.
    cookie.created = same != m_cookies.end() ? same->created : ++m_counter;
    cookie.lastSet = ++m_counter;
    if (same != m_cookies.end())
        m_cookies.erase(same);
    // The old cookie is already gone, so an expired one such as Max-Age=0 deletes the cookie and
    // stores nothing.
    if (cookie.expires && *cookie.expires <= now)
        return;
    makeRoomFor(cookie.domain, now);
    m_cookies.push_back(cookie);
}

/// Drops what has expired, then the cookies set longest ago, until one more cookie
/// for domain stays within both limits.
void CookieJar::makeRoomFor(const std::string& domain, Clock::time_point now)
{
    std::erase_if(m_cookies,
        [now](const Cookie& cookie) { return cookie.expires && *cookie.expires <= now; });
    // Removes the matching cookie with the smallest lastSet. It is called only when at least one
    // cookie matches, so oldest never stays at end.
    const auto dropOldest = [this](auto&& among) {
        auto oldest = m_cookies.end();
        for (auto it = m_cookies.begin(); it != m_cookies.end(); ++it)
            if (among(*it) && (oldest == m_cookies.end() || it->lastSet < oldest->lastSet))
                oldest = it;
        m_cookies.erase(oldest);
    };
    const auto sameDomain = [&domain](const Cookie& cookie) { return cookie.domain == domain; };
    // Checked with >= before the push, and each receive adds at most one cookie, so afterwards a
    // domain holds at most 50 cookies and the jar at most 3000.
    if (static_cast<std::size_t>(std::count_if(m_cookies.begin(), m_cookies.end(), sameDomain))
        >= maxPerDomain)
        dropOldest(sameDomain);
    if (m_cookies.size() >= maxCookies)
        dropOldest([](const Cookie&) { return true; });
}

std::string CookieJar::headerFor(
    const std::string& host, const std::string& requestPath, Clock::time_point now) const
{
    const std::string requestHost = lowerAscii(host);
    std::vector<const Cookie*> matching;
    for (const Cookie& cookie : m_cookies) {
        // A host-only cookie needs the exact host, any other cookie any host in its domain;
        // expired and Secure cookies are left out.
        const bool hostOk = cookie.hostOnly ? requestHost == cookie.domain
                                            : domainMatches(requestHost, cookie.domain);
        const bool live = !cookie.expires || *cookie.expires > now;
        if (hostOk && live && !cookie.secure && pathMatches(requestPath, cookie.path))
            matching.push_back(&cookie);
    }
    // Longer paths first, then the order the cookies were first set in.
    std::sort(matching.begin(), matching.end(), [](const Cookie* a, const Cookie* b) {
        // With cookies at "/a/b" and "/a", a request to "/a/b/c" sends the "/a/b" one first; paths
        // of equal length keep the order in which they were first set.
        if (a->path.size() != b->path.size())
            return a->path.size() > b->path.size();
        return a->created < b->created;
    });
    std::string header;
    for (const Cookie* cookie : matching)
        header += (header.empty() ? "" : "; ") + cookie->name + "=" + cookie->value;
    return header;
}

} // namespace lumivane
