#include "online/HttpUrl.h"

#include "platform/AsciiCase.h"
#include "platform/Error.h"

#include <algorithm>
#include <cctype>

namespace lumivane {
namespace {

bool isUnsafe(unsigned char c)
{
    // Space, every control byte below it, and DEL. Bytes from 0x80 up pass.
    return c <= 0x20 || c == 0x7F;
}

/// The scheme before ":" when the text starts with one, else empty.
std::string schemeOf(const std::string& text)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    const bool valid = std::isalpha(static_cast<unsigned char>(text[0]))
        && std::all_of(text.begin(), text.begin() + static_cast<long>(colon), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-'
                   || c == '.';
           });
    return valid ? lowerAscii(std::string_view(text).substr(0, colon)) : std::string();
}

int parsePort(const std::string& text)
{
    // At most five digits before stoi, so it cannot overflow. "0" and "70000" then fail the range
    // check.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        throw Error("Invalid port in URL");
    const int port = std::stoi(text);
    if (port < 1 || port > 65535)
        throw Error("Invalid port in URL");
    return port;
}

void splitAuthority(const std::string& authority, HttpUrl& url)
{
    if (authority.find('@') != std::string::npos)
        throw Error("URLs with credentials are not supported");
    std::string::size_type portColon = std::string::npos;
    // In a bracketed literal, colons inside the brackets belong to the host and only a colon right
    // after ']' starts the port. "[::1]:8080" gives host "[::1]" and port 8080.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            throw Error("Invalid host in URL");
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                throw Error("Invalid host in URL");
            portColon = close + 1;
        }
    } else {
        portColon = authority.find(':');
    }
    url.host = authority.substr(0, portColon);
    // No colon means port 80. "host:" leaves an empty port text, which parsePort refuses.
    url.port = portColon == std::string::npos ? 80 : parsePort(authority.substr(portColon + 1));
    if (url.host.empty() || url.host == "[]")
        throw Error("URL has no host");
}

/// Parts after "//": authority, then path and query; the fragment is dropped.
HttpUrl fromNetworkPath(const std::string& rest)
{
    const auto pathStart = rest.find_first_of("/?#");
    HttpUrl url;
    splitAuthority(rest.substr(0, pathStart), url);
    std::string path = pathStart == std::string::npos ? std::string() : rest.substr(pathStart);
    path = path.substr(0, path.find('#'));
    // The path always starts with '/': "example.org?q=1" gives "/?q=1", and an empty path gives
    // "/".
    url.path = path.empty() || path.front() != '/' ? "/" + path : path;
    return url;
}

void checkSafe(const std::string& text)
{
    if (std::any_of(text.begin(), text.end(),
            [](char c) { return isUnsafe(static_cast<unsigned char>(c)); }))
        throw Error("URL contains blanks or control characters");
}

} // namespace

std::string HttpUrl::hostHeader() const
{
    return port == 80 ? host : host + ":" + std::to_string(port);
}

std::string HttpUrl::connectHost() const
{
    // The bracketed form is kept for the Host header; the bare address is what the connect step
    // receives.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

HttpUrl parseHttpUrl(const std::string& url)
{
    checkSafe(url);
    const std::string scheme = schemeOf(url);
    if (scheme.empty())
        throw Error("URL has no host");
    if (scheme != "http")
        throw Error("Unsupported URL scheme: " + scheme);
    // The scheme must be followed by "://", so "http:/x" is refused.
    if (url.compare(scheme.size(), 3, "://") != 0)
        throw Error("URL has no host");
    return fromNetworkPath(url.substr(scheme.size() + 3));
}

HttpUrl resolveRedirect(const HttpUrl& current, const std::string& location)
{
    checkSafe(location);
    if (!schemeOf(location).empty())
        return parseHttpUrl(location);
    if (location.rfind("//", 0) == 0)
        return fromNetworkPath(location.substr(2));
    // Every reference from here on keeps the current host and port.
    HttpUrl next = current;
    const std::string reference = location.substr(0, location.find('#'));
    if (reference.empty())
        return next;
    if (reference.front() == '/') {
        next.path = reference;
    } else if (reference.front() == '?') {
        // A query-only reference replaces the query and keeps the path.
        next.path = current.path.substr(0, current.path.find('?')) + reference;
    } else {
        // A relative reference drops the query and replaces the last segment: current "/a/b?x"
        // with location "c" gives "/a/c".
        const std::string base = current.path.substr(0, current.path.find('?'));
        next.path = base.substr(0, base.rfind('/') + 1) + reference;
    }
    return next;
}

} // namespace lumivane
