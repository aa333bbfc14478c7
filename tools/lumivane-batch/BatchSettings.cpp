/*
 * Turns the parsed command-line options and config.ini into one BatchSettings for a run, and
 * throws UsageError at the first bad value. resolveSettings loads the config into a SettingsPanel
 * and applies the options through applyOptions, so the panel's own rules settle the sizes. It then
 * copies the panel's values out and runs the checks in a fixed order. The capture options and
 * their files are resolved after the size checks. checkScaledSize comes last because it needs the
 * capture scale.
 */
#include "tools/lumivane-batch/BatchSettings.h"

#include "platform/IniFile.h"
#include "settings/SettingsPanel.h"

#include <chrono>
#include <filesystem>
#include <set>

namespace lumivane::batch {

namespace {

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// Accepts 1 to maxSide on each side. fromOption says where the size came from. A browser size of
// 0x600 read from config.ini fails as "browser size 0x600 (from config.ini) is out of range: ...",
// while the same size given as an option has no suffix.
void checkSize(const std::string& what, int width, int height, bool fromOption)
{
    if (width >= 1 && width <= maxSide && height >= 1 && height <= maxSide)
        return;
    throw UsageError(what + " " + sizeText(width, height) + (fromOption ? "" : " (from config.ini)")
        + " is out of range: each side must be from 1 to " + std::to_string(maxSide) + " pixels");
}

void applyOptions(SettingsPanel& panel, const BatchOptions& options)
{
    if (options.folder)
        panel.setFolder(*options.folder);
    if (options.browser) {
        panel.setBrowserX(options.browser->width);
        panel.setBrowserY(options.browser->height.value_or(0));
    }
    // A thumbnail height is set only when one was given, so "--thumb 200x" leaves the height
    // loaded from config.ini in the panel.
    if (options.thumb) {
        panel.setThumbX(options.thumb->width);
        if (options.thumb->height)
            panel.setThumbY(*options.thumb->height);
    }
    // Setting the box runs its rule again, so the height follows the final sizes.
    panel.setKeepAspectRatio(options.keepAspect.value_or(panel.keepAspectRatio()));
    if (options.skip)
        panel.setSkip(*options.skip);
    if (options.linkType)
        panel.setLinkType(*options.linkType);
    panel.setExt(options.ext);
}

// Runs after the panel has settled keepAspect and thumbHeight. With the lock off, a width without
// a height is refused. With the lock on, a given height that differs from the result only adds a
// note: --thumb 200x300 settling on 150 adds "thumbnail height 300 replaced by 150 ...".
void checkThumbHeight(const BatchOptions& options, BatchSettings& settings)
{
    const bool heightGiven = options.thumb && options.thumb->height;
    if (!settings.keepAspect && options.thumb && !heightGiven)
        throw UsageError("--thumb " + std::to_string(options.thumb->width)
            + "x needs a height when the aspect lock is off (--no-keep-aspect)");
    if (settings.keepAspect && heightGiven && *options.thumb->height != settings.thumbHeight) {
        settings.notes.push_back("thumbnail height " + std::to_string(*options.thumb->height)
            + " replaced by " + std::to_string(settings.thumbHeight)
            + " from the aspect formula (--no-keep-aspect keeps the height given)");
    }
}

bool sameFolder(const std::string& first, const std::string& second)
{
    std::error_code ignored;
    // Both folders are made absolute and the symlinks in their existing part are resolved, with
    // errors ignored, so a folder that does not exist yet still compares. A trailing slash leaves
    // an empty file name, so "out/" is cut back to "out" and matches "out".
    const auto normal = [&ignored](const std::string& folder) {
        auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), ignored)
                        .lexically_normal();
        return path.has_filename() ? path : path.parent_path();
    };
    return normal(first) == normal(second);
}

// A BMP thumbnail and the page image would both be <ID>.bmp in that folder.
void checkPageImageFolder(const BatchSettings& settings)
{
    // Only an extension of exactly "bmp" can collide, and an empty pageImages means no page images
    // are written.
    if (settings.pageImages.empty() || settings.ext != "bmp"
        || !sameFolder(settings.pageImages, settings.folder))
        return;
    throw UsageError("--page-images \"" + settings.pageImages
        + "\" is the output folder: with --format bmp each page image would replace its "
          "thumbnail; give the page images a folder of their own");
}

CaptureOptions captureOf(const BatchOptions& options, const IniFile& config)
{
    CaptureOptions capture = readCaptureSection(config);
    std::set<std::string> given;
    for (const auto& [option, value] : options.capture) {
        const CaptureOptionKind& kind = *findCaptureOption(option);
        // given.insert(...).second is true only the first time an option appears. So the list read
        // from the [Capture] section is cleared once, and later repetitions of the same option
        // keep the values given before them. Any repeatable option other than --header and
        // --filter-list clears capture.hide.
        if (kind.repeatable && given.insert(option).second) {
            if (option == "--header")
                capture.headers.clear();
            else if (option == "--filter-list")
                capture.filterLists.clear();
            else
                capture.hide.clear();
        }
        setCaptureOption(capture, kind, value, option);
    }
    return capture;
}

void resolveCapture(const BatchOptions& options, const IniFile& config, BatchSettings& settings)
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                         .count();
    try {
        settings.capture = captureOf(options, config);
        settings.captureFiles = readCaptureFiles(settings.capture, now);
    } catch (const CaptureOptionError& error) {
        throw UsageError(error.what());
    }
}

// Multiplies the browser size by the capture scale. A browser of 8192x600 at scale 3 gives
// 24576x1800, which fails because 24576 is above maxPageImageSide.
void checkScaledSize(const BatchSettings& settings)
{
    const int scale = settings.capture.scale;
    const int width = settings.browserWidth * scale;
    const int height = settings.browserHeight * scale;
    if (width <= maxPageImageSide && height <= maxPageImageSide)
        return;
    throw UsageError("--scale " + std::to_string(scale) + " with browser size "
        + sizeText(settings.browserWidth, settings.browserHeight) + " makes a page image of "
        + sizeText(width, height) + " pixels: each side must be at most "
        + std::to_string(maxPageImageSide));
}

} // namespace

BatchSettings resolveSettings(const BatchOptions& options, const IniFile& config)
{
    // Checked before the panel loads, so a browser width without a height never reaches
    // applyOptions.
    if (options.browser && !options.browser->height)
        throw UsageError("--browser needs a height as well, for example 800x600");
    SettingsPanel panel;
    panel.load(config);
    applyOptions(panel, options);

    BatchSettings settings;
    settings.folder = panel.folder();
    settings.browserWidth = panel.browserX();
    settings.browserHeight = panel.browserY();
    settings.thumbWidth = panel.thumbX();
    settings.thumbHeight = panel.thumbY();
    settings.keepAspect = panel.keepAspectRatio();
    settings.skip = panel.skip();
    settings.linkType = panel.linkType();
    settings.ext = panel.ext();
    settings.quality = options.quality;
    // Without options.timeoutMs, the panel's per-row timeout in seconds is used, so 30 becomes
    // 30000 ms.
    settings.timeoutMs = options.timeoutMs.value_or(panel.rowTimeoutSeconds() * 1000);
    settings.pageImages = options.pageImages.value_or("");

    if (settings.folder.empty())
        throw UsageError("no output folder: give --folder DIR or set Folder in " + config.path());
    checkSize(
        "browser size", settings.browserWidth, settings.browserHeight, options.browser.has_value());
    // Needs the settled keepAspect and thumbHeight, so it follows the copy from the panel. It also
    // comes before the thumbnail size check, so a missing height is reported first.
    checkThumbHeight(options, settings);
    checkSize(
        "thumbnail size", settings.thumbWidth, settings.thumbHeight, options.thumb.has_value());
    checkPageImageFolder(settings);
    resolveCapture(options, config, settings);
    checkScaledSize(settings);
    return settings;
}

} // namespace lumivane::batch
