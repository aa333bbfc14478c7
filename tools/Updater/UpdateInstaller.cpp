/*
 * Downloads, verifies and installs an update. install takes the update lock and finishes or
 * refuses a leftover update. It downloads the manifest and its signature into a staging folder,
 * checks the signature and that the version is newer, then downloads and hashes every listed file.
 * Only then does it wait for the program to end and hand the staged files to replaceFiles. The
 * program folder is not changed until every download has passed its check, and the staging folder
 * is removed when install returns or throws.
 */
#include "tools/Updater/UpdateInstaller.h"

#include "online/FileDigest.h"
#include "online/UpdateCheck.h"
#include "online/UpdateManifest.h"
#include "online/WebClient.h"
#include "platform/Error.h"
#include "platform/ProgramFolder.h"
#include "tools/Updater/ManifestSignature.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace lumivane {

namespace fs = std::filesystem;

namespace {

constexpr const char* manifestName = "mainappupdate.inf";

// Removes the staging folder however the installation ends. Made once finishUnfinishedUpdate
// has removed any staging folder an earlier Updater left.
class StagingFolder {
public:
    explicit StagingFolder(fs::path path)
        : m_path(std::move(path))
    {
        fs::create_directories(m_path);
    }
    ~StagingFolder()
    {
        // Errors are ignored because the destructor must not throw and may run while an exception
        // is in flight.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

std::string readWholeFile(const std::string& path)
{
    // Binary mode keeps signature bytes unchanged; a file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isOwnFolder(const std::string& path)
{
    // Only the first part of the path is tested, so a listed file below the staging, backup or
    // journal names is refused.
    const auto first = fs::path(path).begin()->string();
    return first == stagingFolderName || first == backupFolderName
        || first.starts_with(journalName);
}

} // namespace

std::string percentEncodePath(const std::string& path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters, digits, "-._~" and "/" stay as they are, so folder separators survive; a space
        // becomes %20, and each byte of a multibyte character is encoded on its own.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9')
            || std::string_view("-._~/").find(c) != std::string_view::npos;
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            // The high and low four bits each pick one hex digit.
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0f];
        }
    }
    return encoded;
}

UpdateInstaller::UpdateInstaller(WebClient& web, Options options)
    : m_web(web)
    , m_options(std::move(options))
{
}

std::string UpdateInstaller::download(
    const std::string& url, const std::string& target, std::uint64_t maxBytes)
{
    // The parent folder is made first because "files/" paths can be nested.
    fs::create_directories(fs::path(target).parent_path());
    if (!m_web.downloadToFile(url, target, maxBytes))
        throw Error("Could not download " + url + " (it failed, or was over "
            + std::to_string(maxBytes) + " bytes)");
    if (m_afterStep)
        m_afterStep();
    return target;
}

std::string UpdateInstaller::install(const std::string& baseUrl, const std::string& currentVersion)
{
    const fs::path folder(m_options.programFolder);
    // Held until install returns, so a second Updater on this folder is refused.
    const UpdateLock lock(m_options.programFolder);
    if (!lock.held())
        throw Error("Refused: another Updater is updating " + m_options.programFolder);
    // Runs before the backup check, since it may clear what an interrupted update left.
    finishUnfinishedUpdate(lock);
    if (fs::exists(fs::symlink_status(folder / backupFolderName)))
        throw Error("Refused: an earlier update did not finish; its old files are kept in "
            + (folder / backupFolderName).string());
    StagingFolder staging(folder / stagingFolderName);
    const auto manifestText = readWholeFile(
        download(baseUrl + manifestName, staging.file(manifestName), maxManifestSize));
    const auto signature = readWholeFile(download(baseUrl + manifestName + ".sig",
        staging.file(std::string(manifestName) + ".sig"), maxSignatureSize));
    // Nothing in the manifest is parsed until the signature matches.
    if (!verifyManifestSignature(manifestText, signature, m_options.publicKeyPem))
        throw Error(
            "Refused: the signature of mainappupdate.inf does not match this Updater's key");
    const auto manifest = parseUpdateManifest(manifestText);
    // An equal version is refused as well as an older one.
    if (!(parseVersion(currentVersion) < parseVersion(manifest.version)))
        throw Error(
            "Refused: version " + manifest.version + " is not newer than " + currentVersion);

    for (const auto& file : manifest.files) {
        if (isOwnFolder(file.path))
            throw Error("Refused: mainappupdate.inf lists an unsafe path: " + file.path);
        // Checked before the download; replaceFiles checks each target again before touching it.
        checkTargetInside(m_options.programFolder, file.path);
        const auto staged = download(baseUrl + "files/" + percentEncodePath(file.path),
            staging.file("files/" + file.path), m_options.maxFileSize);
        if (sha256OfFile(staged) != file.sha256)
            throw Error("Refused: " + file.path + " does not match its SHA-256 hash");
    }
    // The wait comes after every download and check, so a refusal never needs the program closed.
    if (!m_options.waitForProgramExit())
        throw Error("The program is still running; nothing was replaced");
    replaceFiles(m_options.programFolder, staging.file("files"), manifest.files, m_afterStep);
    return manifest.version;
}

} // namespace lumivane
