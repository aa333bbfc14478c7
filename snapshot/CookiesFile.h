#pragma once

#include "platform/Error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {

/// One cookie of a Netscape cookies.txt file.
struct FileCookie {
    std::string domain; ///< as written; a leading dot or subdomains TRUE make it a domain cookie
    bool includeSubdomains = false;
    std::string path;
    bool secure = false;
    bool httpOnly = false;
    std::int64_t expires = 0; ///< seconds since 1970; 0 for a session cookie
    std::string name;
    std::string value;
};

/// The cookies of a cookies.txt text as browsers' export tools and curl
/// write it: seven tab-separated fields, "#HttpOnly_" before the domain of an
/// HTTP-only cookie, other "#" lines comments. Cookies that expired before
/// `now` are left out. Raises Error naming the line of one it cannot read.
std::vector<FileCookie> parseCookiesFile(const std::string& text, std::int64_t now);

} // namespace lumivane
