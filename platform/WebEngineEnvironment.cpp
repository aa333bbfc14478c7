#include "platform/WebEngineEnvironment.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace lumivane {

void prepareWebEngineEnvironment(const std::vector<ChromiumFlag>& flags)
{
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);

    std::vector<ChromiumFlag> ours {{"--disable-features", "PaintHolding"}};
    ours.insert(ours.end(), flags.begin(), flags.end());
    const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const std::string merged = mergeChromiumFlags(current ? current : "", ours);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", merged.c_str(), 1);
}

} // namespace lumivane
