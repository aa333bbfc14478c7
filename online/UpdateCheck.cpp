/*
 * Checks for a newer version by downloading the update description and comparing its [APPLICATION]
 * Version with the running program's. run picks the download target by whether the program folder
 * can be written. An installed copy only hears of the newer version; a writable copy goes to
 * offerUpdate, which asks twice, then starts the Updater and closes the main window. Dialogs,
 * downloads and process starts all go through the Services references, which must outlive the
 * object.
 */
#include "online/UpdateCheck.h"

#include "brand/ProgramVersion.h"
#include "online/WebClient.h"
#include "platform/IniFile.h"
#include "platform/MessageDialog.h"
#include "platform/PrivateFile.h"
#include "platform/ProcessStarter.h"
#include "platform/ProgramFolder.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

namespace lumivane {

namespace {

constexpr const char* descriptionFileName = "mainappupdate.inf";
constexpr const char* updaterFileName = "Updater";
/// The description is a few lines; a bigger reply is refused rather than stored and read.
constexpr std::uint64_t maxDescriptionSize = 1024 * 1024;

const char* const noUpdatesMessage = "There's no new updates for this application!";
const char* const missingUpdaterMessage
    = "The updater module is missing. Please reinstall again the current version!";
const char* const closeQuestion = "To update your software the application will close to\n\r"
                                  "replace some files. Do you want to update now?";

std::string packageManagerMessage(const std::string& versionText)
{
    return "There is a new update: (version " + versionText
        + ") available for your application! This copy is installed where it cannot change "
          "itself: your system's package manager installs the update.";
}

std::string offerQuestion(const std::string& versionText)
{
    return "There is a new update: (version " + versionText
        + ") available for your application!. Do you want download this update now?";
}

bool fileExists(const std::string& path)
{
    std::error_code error;
    // A file system error counts as absent here instead of raising.
    return std::filesystem::exists(path, error);
}

} // namespace

std::string updateBaseUrl()
{
    return LUMIVANE_UPDATE_BASE_URL;
}

float parseVersion(std::string_view text)
{
    // from_chars takes no "+" and never looks at the locale, so "." is always the separator.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
    // Traced: "2.5" gives 2.5 and "+3" gives 3. "2.5b" stops before "b", so ptr falls short of end
    // and the result is 0. Versions compare as numbers, so "1.10" reads 1.1 and counts below
    // "1.9".
    if (text.empty() || result.ec != std::errc {} || result.ptr != end || !std::isfinite(value))
        return 0;
    return value;
}

UpdateCheck::UpdateCheck(std::string programFolder, std::string baseUrl, Services services)
    : m_programFolder(std::move(programFolder))
    , m_baseUrl(std::move(baseUrl))
    , m_services(std::move(services))
{
}

void UpdateCheck::run(bool silent)
{
    // An installed copy's folder cannot be written: the description goes to a private file.
    const bool installed = !isWritableFolder(m_programFolder);
    std::optional<PrivateFile> privateDescription;
    if (installed)
        privateDescription.emplace("lumivane-update");
    // The description is read back from target, so the optional keeps the PrivateFile alive
    // through the reading below.
    const auto target
        = installed ? privateDescription->path() : joinPath(m_programFolder, descriptionFileName);
    const auto url = m_baseUrl + descriptionFileName;
    // A failed or oversized download or a missing file falls through to the no-updates message. So
    // does a missing Version key, since the empty text parses as 0.
    if (m_services.web.downloadToFile(url, target, maxDescriptionSize) && fileExists(target)) {
        const IniFile description(target);
        const auto versionText = description.readString("APPLICATION", "Version", "");
        if (parseVersion(programVersion) < parseVersion(versionText)) {
            if (installed)
                m_services.dialog.inform(packageManagerMessage(versionText));
            else
                offerUpdate(versionText);
            // Returning here keeps the no-updates message from following an offer, whether silent
            // or not.
            return;
        }
    }
    if (!silent)
        m_services.dialog.inform(noUpdatesMessage);
}

void UpdateCheck::offerUpdate(const std::string& versionText)
{
    auto& dialog = m_services.dialog;
    if (dialog.show(offerQuestion(versionText), MessageKind::Information, MessageButtons::OkCancel)
        != MessageResult::Ok)
        return;
    const auto updater = joinPath(m_programFolder, updaterFileName);
    if (!fileExists(updater)) {
        dialog.warn(missingUpdaterMessage);
        return;
    }
    // Unlike the first question, only an explicit Cancel stops here; any other answer goes on to
    // start the Updater.
    if (dialog.show(closeQuestion, MessageKind::Information, MessageButtons::OkCancel)
        == MessageResult::Cancel)
        return;
    // The Updater must start before the main window closes, because closing ends the program. Its
    // arguments are the base URL, the program version and "A", joined by single spaces.
    m_services.starter.open(updater, m_baseUrl + " " + programVersion + " A");
    m_services.closeMainWindow();
}

} // namespace lumivane
