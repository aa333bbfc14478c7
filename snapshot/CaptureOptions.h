#pragma once

#include "platform/ChromiumFlags.h"
#include "platform/Error.h"

#include <string>
#include <utility>
#include <vector>

namespace lumivane {

class IniFile;

/// A capture option with a value the capture cannot use; what() names the
/// option and what it accepts.
class CaptureOptionError : public Error {
public:
    using Error::Error;
};

enum class ColorScheme { page, light, dark };

/// Device pixels per CSS pixel a capture may take.
inline constexpr int maxCaptureScale = 4;
/// The tallest page image of a full-page capture, unless told otherwise, and
/// the most it may be told.
inline constexpr int defaultFullPageMax = 16384;
inline constexpr int maxFullPageMax = 32768;

/// How pages are loaded and changed for a capture, beyond size and format:
/// what is sent, which network path, and what is put into every page. The
/// same for the batch program and the desktop's snapshot browser, from
/// config.ini's [Capture] section and, in the batch program, its options.
struct CaptureOptions {
    std::string userAgent; ///< empty: the engine's own
    std::vector<std::pair<std::string, std::string>> headers; ///< to the row's own origin only
    std::string cookiesFile; ///< Netscape cookies.txt
    std::string proxy; ///< scheme://host:port
    bool insecure = false; ///< accept certificate errors
    ColorScheme colorScheme = ColorScheme::page;
    std::vector<std::string> hide; ///< CSS selectors hidden in every page
    bool hideConsent = false; ///< hide the consent overlays of the shipped list
    std::string styleFile; ///< CSS added to every page
    std::string scriptFile; ///< run in every page when it has loaded
    std::string waitFor; ///< a selector that must match before the page is captured
    int scale = 1; ///< device pixels per CSS pixel of the page image
    bool fullPage = false; ///< the page image is the document's whole height
    int fullPageMax = defaultFullPageMax; ///< the tallest full-page image, in its own pixels
    bool blockAds = false; ///< apply EasyList and EasyPrivacy
    std::vector<std::string> filterLists; ///< more filter lists to apply
};

/// One option as it can be given: its command-line name, its config.ini key
/// in [Capture], and whether it takes a value and may be repeated.
struct CaptureOptionKind {
    std::string option; ///< "--user-agent"
    std::string iniKey; ///< "UserAgent"; a repeatable one is read as Key1, Key2, ...
    bool takesValue = true;
    bool repeatable = false;
};

const std::vector<CaptureOptionKind>& captureOptionKinds();

/// What a command-line option name is, or nullptr for none of ours.
const CaptureOptionKind* findCaptureOption(const std::string& option);

/// Checks `value` and sets it (a repeatable option adds it). `where` names the
/// source in messages: the option itself, or the config.ini key.
void setCaptureOption(CaptureOptions& options, const CaptureOptionKind& kind,
    const std::string& value, const std::string& where);

/// The [Capture] section of config.ini; raises CaptureOptionError naming the
/// key of a bad value.
CaptureOptions readCaptureSection(const IniFile& config);

/// What the desktop's snapshot browser applies: not the options that need a
/// process-wide engine switch (a proxy, a colour scheme) or scale (the
/// scale), which would change its visible browser too, nor the wait for a
/// selector or the full-page capture, which its runner does not do.
CaptureOptions desktopCaptureOptions(CaptureOptions options);

/// The engine switches the options need process-wide (a proxy, a colour
/// scheme); they win over the user's own for the same setting.
std::vector<ChromiumFlag> captureSwitches(const CaptureOptions& options);

} // namespace lumivane
