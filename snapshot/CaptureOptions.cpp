/*
 * Checks capture option values from the command line or from config.ini's [Capture] section and
 * stores them in a CaptureOptions. captureOptionKinds() is the one table that both sources walk.
 * setCaptureOption dispatches on the option's name and checks the value with a small checker. A
 * bad value goes through refuse(), which throws CaptureOptionError carrying the caller's `where`
 * text. The file also derives the desktop's reduced options and the process-wide engine switches
 * for a proxy or a colour scheme.
 */
#include "snapshot/CaptureOptions.h"

#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace lumivane {

namespace {

// Bytes below 0x20 include tab, line feed and carriage return, so every one of them is refused
// along with DEL.
bool hasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Only spaces and tabs are trimmed; an all-blank text gives an empty string. For example, "  a
// b\t" becomes "a b".
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

[[noreturn]] void refuse(
    const std::string& where, const std::string& accepts, const std::string& value)
{
    throw CaptureOptionError(where + " takes " + accepts + ", not \"" + value + "\"");
}

// The name must be non-empty and made only of HTTP token characters; the value is trimmed.
// "X-Test:  yes " gives {"X-Test", "yes"}. With no colon the name is empty and the value is
// refused. "X-Test : yes" is refused too, because the space stays in the name.
std::pair<std::string, std::string> parseHeader(const std::string& where, const std::string& value)
{
    const auto colon = value.find(':');
    const std::string name = colon == std::string::npos ? "" : value.substr(0, colon);
    const bool nameOk = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c))
            || std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
    });
    if (!nameOk || hasControl(value))
        refuse(where, "a header as 'Name: value' on one line", value);
    return {name, trimmed(value.substr(colon + 1))};
}

void checkProxy(const std::string& where, const std::string& value)
{
    static const char* const schemes[] = {"http://", "https://", "socks4://", "socks5://"};
    const auto scheme = std::find_if(std::begin(schemes), std::end(schemes),
        [&value](const char* s) { return value.rfind(s, 0) == 0; });
    const std::string rest
        = scheme == std::end(schemes) ? "" : value.substr(std::string(*scheme).size());
    const auto colon = rest.rfind(':');
    const std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    const std::string port = colon == std::string::npos ? "1" : rest.substr(colon + 1);
    // The limit of 5 digits is checked before std::stoi, so an over-long port is refused rather
    // than overflowing.
    const bool portOk = !port.empty() && port.size() <= 5
        && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })
        && std::stoi(port) >= 1 && std::stoi(port) <= 65535;
    const bool hostOk = !host.empty() && host.find_first_of("/@?# \t\"") == std::string::npos
        && !hasControl(host);
    if (!hostOk || !portOk || (!rest.empty() && rest.back() == '/'))
        refuse(where, "a proxy as scheme://host:port (http, https, socks4 or socks5)", value);
}

// A selector goes into a style sheet as is: nothing in it may end its rule.
void checkSelector(const std::string& where, const std::string& value)
{
    // A blank selector is refused, and so is any braces or semicolon.
    if (trimmed(value).empty() || value.find_first_of("{};") != std::string::npos
        || hasControl(value))
        refuse(where, "a CSS selector", value);
}

// Six digits at most keeps std::stoi in range. Text that is not all digits becomes -1 and falls
// below any low bound of 0 or more. "05" gives 5, while "+3" and "" are refused.
int wholeNumber(const std::string& where, const std::string& value, int low, int high)
{
    const bool digits = !value.empty() && value.size() <= 6
        && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int number = digits ? std::stoi(value) : -1;
    if (number < low || number > high) {
        refuse(where, "a whole number from " + std::to_string(low) + " to " + std::to_string(high),
            value);
    }
    return number;
}

void checkFileName(const std::string& where, const std::string& value)
{
    // Only emptiness is refused here; whether the file can be read is found out later, when
    // readCaptureFiles opens it.
    if (value.empty())
        refuse(where, "a file name", value);
}

} // namespace

// readCaptureSection applies entries in this order. An entry with takesValue false is a flag
// taking 0 or 1. An entry marked true, true is repeatable and is read from numbered keys.
const std::vector<CaptureOptionKind>& captureOptionKinds()
{
    static const std::vector<CaptureOptionKind> specs {
        {"--user-agent", "UserAgent"},
        {"--header", "Header", true, true},
        {"--cookies", "Cookies"},
        {"--proxy", "Proxy"},
        {"--insecure", "Insecure", false},
        {"--color-scheme", "ColorScheme"},
        {"--hide", "Hide", true, true},
        {"--hide-consent", "HideConsent", false},
        {"--style", "Style"},
        {"--script", "Script"},
        {"--wait-for", "WaitFor"},
        {"--scale", "Scale"},
        {"--full-page", "FullPage", false},
        {"--full-page-max", "FullPageMax"},
        {"--block-ads", "BlockAds", false},
        {"--filter-list", "FilterList", true, true},
    };
    return specs;
}

const CaptureOptionKind* findCaptureOption(const std::string& option)
{
    const auto& specs = captureOptionKinds();
    // An exact, case-sensitive match on the command-line name.
    const auto found = std::find_if(specs.begin(), specs.end(),
        [&option](const CaptureOptionKind& kind) { return kind.option == option; });
    return found == specs.end() ? nullptr : &*found;
}

void setCaptureOption(CaptureOptions& options, const CaptureOptionKind& kind,
    const std::string& value, const std::string& where)
{
    const std::string& name = kind.option;
    if (name == "--user-agent") {
        if (trimmed(value).empty() || hasControl(value))
            refuse(where, "a user agent on one line", value);
        options.userAgent = value;
    } else if (name == "--header") {
        options.headers.push_back(parseHeader(where, value));
    } else if (name == "--cookies") {
        checkFileName(where, value);
        options.cookiesFile = value;
    } else if (name == "--proxy") {
        checkProxy(where, value);
        options.proxy = value;
    } else if (!kind.takesValue) {
        if (value != "0" && value != "1")
            refuse(where, "0 or 1", value);
        bool& flag = name == "--insecure" ? options.insecure
            : name == "--hide-consent"    ? options.hideConsent
            : name == "--full-page"       ? options.fullPage
                                          : options.blockAds;
        flag = value == "1";
    } else if (name == "--color-scheme") {
        if (value != "light" && value != "dark")
            refuse(where, "one of light, dark", value);
        options.colorScheme = value == "dark" ? ColorScheme::dark : ColorScheme::light;
    } else if (name == "--hide") {
        checkSelector(where, value);
        options.hide.push_back(value);
    } else if (name == "--style") {
        checkFileName(where, value);
        options.styleFile = value;
    } else if (name == "--script") {
        checkFileName(where, value);
        options.scriptFile = value;
    } else if (name == "--filter-list") {
        checkFileName(where, value);
        options.filterLists.push_back(value);
    } else if (name == "--wait-for") {
        checkSelector(where, value);
        options.waitFor = value;
    } else if (name == "--scale") {
        // Takes 1 to maxCaptureScale; the next branch takes 1 to maxFullPageMax in the same way.
        options.scale = wholeNumber(where, value, 1, maxCaptureScale);
    } else if (name == "--full-page-max") {
        options.fullPageMax = wholeNumber(where, value, 1, maxFullPageMax);
    }
}

CaptureOptions readCaptureSection(const IniFile& config)
{
    const IniContents contents = config.read();
    CaptureOptions options;
    const auto where
        = [&config](const std::string& key) { return "[Capture] " + key + " in " + config.path(); };
    for (const CaptureOptionKind& kind : captureOptionKinds()) {
        if (!kind.repeatable) {
            // A present but empty value counts as unset and keeps the default.
            const auto value = contents.value("Capture", kind.iniKey);
            if (value && !value->empty())
                setCaptureOption(options, kind, *value, where(kind.iniKey));
            continue;
        }
        // Numbered keys are read from 1 up to the first one that is missing or empty. With Hide1,
        // Hide2 and Hide4, Hide4 is never read.
        for (int i = 1;; ++i) {
            const std::string key = kind.iniKey + std::to_string(i);
            const auto value = contents.value("Capture", key);
            if (!value || value->empty())
                break;
            setCaptureOption(options, kind, *value, where(key));
        }
    }
    return options;
}

// Works on a copy and keeps the user agent, headers, cookies, hiding, style, script, scale limit
// and filter settings.
CaptureOptions desktopCaptureOptions(CaptureOptions options)
{
    options.proxy.clear();
    options.colorScheme = ColorScheme::page;
    options.waitFor.clear();
    options.scale = 1;
    options.fullPage = false;
    return options;
}

std::vector<ChromiumFlag> captureSwitches(const CaptureOptions& options)
{
    std::vector<ChromiumFlag> switches;
    if (!options.proxy.empty()) {
        // Both switches are added together so that traffic to loopback addresses also goes through
        // the proxy.
        switches.push_back({"--proxy-server", options.proxy, true});
        // The engine sends loopback addresses around a proxy unless told not to.
        switches.push_back({"--proxy-bypass-list", "<-loopback>", true});
    }
    // Setting 0 is dark and 1 light: what prefers-color-scheme reports, without
    // the engine recolouring pages itself.
    if (options.colorScheme != ColorScheme::page) {
        switches.push_back({"--blink-settings",
            std::string("preferredColorScheme=")
                + (options.colorScheme == ColorScheme::dark ? "0" : "1"),
            true});
    }
    return switches;
}

} // namespace lumivane
