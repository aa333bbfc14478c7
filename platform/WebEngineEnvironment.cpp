#include "platform/WebEngineEnvironment.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace lumivane {

void prepareWebEngineEnvironment(const std::vector<ChromiumFlag>& flags)
{
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);

    // Above one device pixel per CSS pixel the engine stops hinting glyphs and
    // places them at fractions of a pixel; with this switch it draws text the
    // same way at every scale, so the desktop on a scaled screen writes the
    // batch program's file.
    std::vector<ChromiumFlag> ours {
        {"--disable-features", "PaintHolding"}, {"--disable-font-subpixel-positioning", ""}};
    ours.insert(ours.end(), flags.begin(), flags.end());
    const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const std::string merged = mergeChromiumFlags(current ? current : "", ours);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", merged.c_str(), 1);
}

} // namespace lumivane
