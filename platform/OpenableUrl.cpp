#include "platform/OpenableUrl.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace lumivane {

namespace {

bool hasScheme(std::string_view url, std::string_view scheme)
{
    return url.size() > scheme.size()
        && equalsIgnoringAsciiCase(url.substr(0, scheme.size()), scheme);
}

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

bool isOpenableUrl(std::string_view url, bool allowMailto)
{
    return std::none_of(url.begin(), url.end(), isControl)
        && (hasScheme(url, "http:") || hasScheme(url, "https:")
            || (allowMailto && hasScheme(url, "mailto:")));
}

bool allowOpening(std::string_view url, bool allowMailto)
{
    if (isOpenableUrl(url, allowMailto))
        return true;
    // Control characters are not echoed, so a hostile URL cannot drive the terminal.
    std::string shown(url);
    std::replace_if(shown.begin(), shown.end(), isControl, '?');
    std::cerr << "Refused to open \"" << shown << "\": only "
              << (allowMailto ? "http, https and mailto" : "http and https")
              << " links are opened\n";
    return false;
}

} // namespace lumivane
