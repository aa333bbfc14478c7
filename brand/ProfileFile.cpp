/*
 * Reads and rewrites the encrypted brand profile, dbsettings.dat, by way of a temporary plaintext
 * file. Each entry point returns early when the profile file is absent, gets a TemporaryPlaintext
 * path, and lets readProfileLines decrypt into it and load its lines, deleting the plaintext
 * straight after. LoadBrandProfileRecord and ReadLastNewsId parse the joined lines.
 * WriteLastNewsId changes or adds the LastNewsId line, saves the lines as plaintext again and
 * encrypts them over the profile.
 */
#include "brand/ProfileFile.h"

#include "brand/BrandProfile.h"
#include "brand/ContainerFiles.h"
#include "brand/ProfileTags.h"
#include "brand/ProfileText.h"
#include "brand/TemporaryPlaintext.h"
#include "platform/Error.h"
#include "platform/LineCutter.h"
#include "platform/ProgramFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace lumivane {

namespace {

/// Removes a file when it goes out of scope, whatever happened meanwhile.
class RemoveOnExit {
public:
    explicit RemoveOnExit(std::string path)
        : m_path(std::move(path))
    {
    }
    // Errors are ignored: a throwing destructor would end the program, and a file that is already
    // gone needs nothing.
    ~RemoveOnExit()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    // Not copyable, so no second object can remove the same path.
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;

private:
    std::string m_path;
};

bool profileExists(const std::string& datPath)
{
    std::error_code ignored;
    return std::filesystem::exists(datPath, ignored);
}

bool isVerified(DecryptResult result)
{
    // Both results mean the password check passed and the content was decrypted, so the lines are
    // the real profile.
    return result == DecryptResult::Success || result == DecryptResult::AuthenticationFailed;
}

} // namespace

std::vector<std::string> loadPlaintextLines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    // One pass over the bytes; nothing after the first NUL is ever used, so reading stops there.
    if (!file || !readLines(file, [&](std::string_view line) { lines.emplace_back(line); })) {
        throw Error("Cannot read file \"" + path + "\". " + std::strerror(errno));
    }
    return lines;
}

void savePlaintextLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The lines are joined with joinProfileLines, the same joining the readers apply after
    // loading.
    file << joinProfileLines(lines);
    file.close();
    // close flushes the buffer, so this one check catches a failed open and a failed write alike.
    if (!file) {
        throw Error("Cannot write file \"" + path + "\". " + std::strerror(errno));
    }
}

ProfileLines readProfileLines(const std::string& datPath, const std::string& simPath)
{
    // Declared before decryption, so the plaintext is deleted even when decryptFile or loading
    // throws.
    RemoveOnExit plaintext(simPath);
    ProfileLines profile;
    profile.result = decryptFile(datPath, simPath);
    // Loads whatever decryptFile left, which is empty text after a failed password check.
    profile.lines = loadPlaintextLines(simPath);
    return profile;
}

std::vector<std::string> withLastNewsId(std::vector<std::string> lines, const std::string& value)
{
    const std::string open = openTag(lastNewsIdTag);
    std::string line = open + value + closeTag(lastNewsIdTag);
    for (std::string& existing : lines) {
        // Matches the open tag anywhere in a line and replaces the whole line, and only the first
        // such line; with no match, for example lines "a" and "b", the new line is appended as a
        // third.
        if (existing.find(open) != std::string::npos) {
            existing = std::move(line);
            return lines;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

std::optional<BrandProfile> LoadBrandProfileRecord(const std::string& programFolder)
{
    const std::string datPath = joinPath(programFolder, profileFileName);
    if (!profileExists(datPath)) {
        return std::nullopt;
    }
    const TemporaryPlaintext plaintext(programFolder);
    const ProfileLines profile = readProfileLines(datPath, plaintext.path());
    // The decryption result is not consulted: a profile that failed its checks reads from whatever
    // plaintext it produced.
    return readBrandProfileText(joinProfileLines(profile.lines));
}

std::string ReadLastNewsId(const std::string& programFolder)
{
    const std::string datPath = joinPath(programFolder, profileFileName);
    if (!profileExists(datPath)) {
        return {};
    }
    const TemporaryPlaintext plaintext(programFolder);
    const ProfileLines profile = readProfileLines(datPath, plaintext.path());
    RemainingText text(joinProfileLines(profile.lines));
    return text.extract(openTag(lastNewsIdTag), closeTag(lastNewsIdTag));
}

bool WriteLastNewsId(const std::string& programFolder, const std::string& value)
{
    const std::string datPath = joinPath(programFolder, profileFileName);
    if (!profileExists(datPath)) {
        return false;
    }
    // This TemporaryPlaintext lives only until the end of the statement, so its file is gone
    // before the one below is created.
    ProfileLines profile = readProfileLines(datPath, TemporaryPlaintext(programFolder).path());
    // Rewriting an unverifiable profile would replace it by the single LastNewsId line.
    if (!isVerified(profile.result)) {
        return false;
    }
    // A fresh plaintext file for the rewritten lines; its destructor runs on return and on a throw
    // from saving or encrypting.
    const TemporaryPlaintext plaintext(programFolder);
    savePlaintextLines(plaintext.path(), withLastNewsId(std::move(profile.lines), value));
    replaceWithEncryptedFile(plaintext.path(), datPath);
    return true;
}

} // namespace lumivane
