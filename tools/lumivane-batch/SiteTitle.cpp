/*
 * Blanks a page title when it equals the final address, or the address as the engine shows it,
 * with any trailing slash ignored on both sides.
 */
#include "tools/lumivane-batch/SiteTitle.h"

#include <string_view>

namespace lumivane::batch {

namespace {

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

std::string_view withoutSlash(std::string_view text)
{
    return !text.empty() && text.back() == '/' ? text.substr(0, text.size() - 1) : text;
}

} // namespace

std::string siteTitle(const std::string& title, const std::string& finalUrl)
{
    const std::string_view url = finalUrl;
    std::string_view shown = url;
    if (startsWith(url, "http://"))
        shown = url.substr(7);
    else if (startsWith(url, "file://"))
        shown = url.substr(url.find_last_of('/') + 1);
    const bool madeUp = title == url || withoutSlash(title) == withoutSlash(shown);
    return madeUp ? std::string() : title;
}

} // namespace lumivane::batch
