/*
 * Decides which URLs may be handed to another program. isOpenableUrl accepts web links, and mail
 * links when asked, as long as they hold no control characters. isOpenableFileUrl accepts file
 * URLs only for a given folder or a regular file under it, after both are resolved on disk. The
 * allow functions wrap each check and report a refusal on stderr through refuse.
 */
#include "platform/OpenableUrl.h"

#include "platform/AsciiCase.h"
#include "platform/HexDigit.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace lumivane {

namespace {

bool hasScheme(std::string_view url, std::string_view scheme)
{
    // The URL must be longer than the scheme, so a bare "http:" is refused, and the prefix
    // compares without regard to ASCII case.
    return url.size() > scheme.size()
        && equalsIgnoringAsciiCase(url.substr(0, scheme.size()), scheme);
}

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are not counted as control characters.
    return byte < 0x20 || byte == 0x7f;
}

// The path of "file:///path" or "file://localhost/path", percent-decoded; nothing for
// another host, a relative path, a broken escape or an escaped NUL.
std::optional<std::string> localPathOf(std::string_view url)
{
    constexpr std::string_view scheme = "file://";
    if (!hasScheme(url, scheme))
        return std::nullopt;
    auto rest = url.substr(scheme.size());
    if (equalsIgnoringAsciiCase(rest.substr(0, 10), "localhost/"))
        rest.remove_prefix(9);
    // A host other than localhost leaves no leading '/', and a query or fragment is refused
    // outright.
    if (rest.empty() || rest.front() != '/' || rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = high < 0 ? -1 : hexValue(rest[i + 2]);
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

void refuse(std::string_view url, std::string_view why)
{
    // Control characters are not echoed, so a hostile URL cannot drive the terminal.
    std::string shown(url);
    std::replace_if(shown.begin(), shown.end(), isControl, '?');
    std::cerr << "Refused to open \"" << shown << "\": " << why << "\n";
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
    refuse(url,
        allowMailto ? "only http, https and mailto links are opened"
                    : "only http and https links are opened");
    return false;
}

bool isOpenableFileUrl(std::string_view url, const std::string& folder)
{
    namespace fs = std::filesystem;
    if (folder.empty() || std::any_of(url.begin(), url.end(), isControl))
        return false;
    const auto path = localPathOf(url);
    if (!path)
        return false;
    std::error_code error;
    const auto root = fs::canonical(folder, error);
    if (error || !fs::is_directory(root, error))
        return false;
    // canonical fails for a missing path, so a missing file is refused here.
    const auto target = fs::canonical(*path, error);
    if (error)
        return false;
    if (target == root)
        return true;
    const auto inside = target.lexically_relative(root);
    // A target outside root makes the first component "..", and one with no relative path at all
    // gives an empty result; both are refused. A subfolder is refused too, since it is not a
    // regular file.
    return !inside.empty() && *inside.begin() != ".." && fs::is_regular_file(target, error);
}

bool allowOpeningInFolder(std::string_view url, const std::string& folder)
{
    if (isOpenableFileUrl(url, folder))
        return true;
    refuse(url, "only the output folder and the files inside it are opened");
    return false;
}

} // namespace lumivane
