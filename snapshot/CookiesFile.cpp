/*
 * Turns the text of a cookies.txt file into FileCookie records, one line at a time. Blank lines
 * and "#" comments are skipped, and so are cookies already expired at `now`. The first line that
 * cannot be read raises Error with its 1-based number.
 */
#include "snapshot/CookiesFile.h"

#include "platform/SplitByCharacter.h"

#include <charconv>

namespace lumivane {

namespace {

constexpr char httpOnlyPrefix[] = "#HttpOnly_";

bool readFlag(const std::string& text, bool& flag)
{
    if (text != "TRUE" && text != "FALSE")
        return false;
    flag = text == "TRUE";
    return true;
}

bool readExpiry(const std::string& text, std::int64_t& expires)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expires);
    return error == std::errc() && end == text.data() + text.size() && expires >= 0;
}

} // namespace

std::vector<FileCookie> parseCookiesFile(const std::string& text, std::int64_t now)
{
    std::vector<FileCookie> cookies;
    int number = 0;
    for (std::string line : splitByCharacter(text, '\n')) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        FileCookie cookie;
        // This test must come before the comment test below, because "#HttpOnly_" lines also start
        // with '#'. Once the prefix is cut off, the line is read like any other cookie line.
        if (line.rfind(httpOnlyPrefix, 0) == 0) {
            cookie.httpOnly = true;
            line.erase(0, sizeof httpOnlyPrefix - 1);
        } else if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> fields = splitByCharacter(line + "\t", '\t');
        // Six fields are accepted as well as seven, and a six-field line yields a cookie with an
        // empty value.
        if (fields.size() < 6 || fields.size() > 7 || fields[0].empty() || fields[5].empty()
            || !readFlag(fields[1], cookie.includeSubdomains) || !readFlag(fields[3], cookie.secure)
            || !readExpiry(fields[4], cookie.expires)) {
            throw Error("line " + std::to_string(number)
                + " is not a cookie (domain, subdomains TRUE/FALSE, path, secure TRUE/FALSE, "
                  "expiry, name and value, separated by tabs)");
        }
        cookie.domain = fields[0];
        cookie.path = fields[2].empty() ? "/" : fields[2];
        cookie.name = fields[5];
        cookie.value = fields.size() == 7 ? fields[6] : "";
        // An expiry of 0 marks a session cookie, which is always kept. Any other expiry at or
        // before `now` drops the cookie: with expires 100 and now 100, the cookie is left out.
        if (cookie.expires != 0 && cookie.expires <= now)
            continue;
        cookies.push_back(std::move(cookie));
    }
    return cookies;
}

} // namespace lumivane
