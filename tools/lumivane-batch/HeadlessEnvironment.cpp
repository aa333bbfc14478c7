#include "tools/lumivane-batch/HeadlessEnvironment.h"

#include "platform/WebEngineEnvironment.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace lumivane::batch {

namespace {

// The engine's start-up report, the offscreen platform's notes and the pages'
// console output would bury the progress; LUMIVANE_BATCH_VERBOSE shows them.
void criticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

HeadlessEnvironment::HeadlessEnvironment(std::vector<ChromiumFlag> flags, int scale)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The pages are drawn at the run's scale and no other: a scale the user
    // set for the desktop would change the files.
    setenv("QT_SCALE_FACTOR", std::to_string(scale).c_str(), 1);
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    flags.push_back({"--disable-gpu", ""});
    // Chromium's own log lines would break the progress line as well.
    if (!std::getenv("LUMIVANE_BATCH_VERBOSE")) {
        qInstallMessageHandler(criticalOnly);
        flags.push_back({"--log-level", "3"});
    }
    prepareWebEngineEnvironment(flags);
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    std::string pattern
        = (std::filesystem::temp_directory_path() / "lumivane-batch-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        m_runtimeFolder = pattern;
        setenv("XDG_RUNTIME_DIR", m_runtimeFolder.c_str(), 1);
    }
}

HeadlessEnvironment::~HeadlessEnvironment()
{
    if (m_runtimeFolder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_runtimeFolder, ignored);
}

} // namespace lumivane::batch
