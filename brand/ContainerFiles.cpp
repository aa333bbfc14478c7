/*
 * Wraps the container cipher in file-level operations that report failures as lumivane::Error.
 * Each operation opens its source, creates its target and runs a TEncryption set up with the
 * built-in password and buffer size. On a failure it closes and deletes the partial target before
 * throwing. decryptFile hands the cipher's result back for the caller to judge, while
 * replaceWithEncryptedFile routes encryption through a ReplacingFile so the target is swapped only
 * after a complete write.
 */
#include "brand/ContainerFiles.h"

#include "platform/Error.h"
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace lumivane {

namespace {

// Builds the tail of every error message: the path in double quotes, then the reason.
std::string quoted(const std::string& path, const char* reason)
{
    return "\"" + path + "\". " + reason;
}

std::ifstream openSource(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Error("Cannot open file " + quoted(path, std::strerror(errno)));
    }
    return file;
}

std::ofstream createTarget(const std::string& path)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw Error("Cannot create file " + quoted(path, std::strerror(errno)));
    }
    return file;
}

// Seeks to the end and back to the start, so the cipher then reads from byte 0; a negative tellg
// or a failed seek throws.
std::int64_t fileLength(std::ifstream& file, const std::string& path)
{
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    if (length < 0 || !file) {
        throw Error("Cannot read file " + quoted(path, "Its length is unknown."));
    }
    return length;
}

[[noreturn]] void failAndRemove(
    std::ofstream& target, const std::string& targetPath, const std::string& message)
{
    target.close();
    std::error_code ignored;
    std::filesystem::remove(targetPath, ignored);
    throw Error(message);
}

} // namespace

// The source is opened and measured before the target is created, so a missing or unmeasurable
// source leaves any existing target untouched.
DecryptResult decryptFile(const std::string& source, const std::string& target)
{
    std::ifstream in = openSource(source);
    const std::int64_t length = fileLength(in, source);
    std::ofstream out = createTarget(target);
    TEncryption cipher(builtInPassword, containerBufferSize);
    // Results other than ReadError and WriteError, including a failed password check or a
    // too-short container, are returned rather than thrown.
    const DecryptResult result = cipher.DecryptStream(in, out, length);
    if (result == DecryptResult::ReadError) {
        failAndRemove(out, target,
            "Error reading file " + quoted(source, "The file is damaged or changed while read."));
    }
    // Closing before the check lets a failed flush of buffered data show in the stream state.
    out.close();
    if (result == DecryptResult::WriteError || !out) {
        failAndRemove(out, target, "Error writing file " + quoted(target, std::strerror(errno)));
    }
    return result;
}

bool DecryptFileToFile(const std::string& source, const std::string& target)
{
    return decryptFile(source, target) == DecryptResult::Success;
}

void EncryptFileToFile(const std::string& source, const std::string& target)
{
    std::ifstream in = openSource(source);
    std::ofstream out = createTarget(target);
    TEncryption cipher(builtInPassword, containerBufferSize);
    const bool written = cipher.EncryptStream(in, out);
    // Reaching the end of the source can set failbit as well as eofbit, which is the normal
    // finish, so only bad() counts as a read error.
    if (in.bad()) {
        failAndRemove(out, target, "Error reading file " + quoted(source, std::strerror(errno)));
    }
    out.close();
    if (!written || !out) {
        failAndRemove(out, target, "Error writing file " + quoted(target, std::strerror(errno)));
    }
}

void replaceWithEncryptedFile(const std::string& source, const std::string& target)
{
    // If encryption throws, commit is never reached and target is not replaced.
    ReplacingFile part(target, {0666, Durability::file, {}});
    EncryptFileToFile(source, part.temporaryName());
    part.commit();
}

std::string describeDecryptResult(DecryptResult result)
{
    switch (result) {
    case DecryptResult::Success:
        return "password and authentication checks passed";
    case DecryptResult::WrongPassword:
        return "password check failed: wrong password or damaged header, nothing decrypted";
    case DecryptResult::AuthenticationFailed:
        return "authentication check failed: the data is damaged or was altered";
    case DecryptResult::TooShort:
        return "too short to be a container, nothing decrypted";
    case DecryptResult::ReadError:
        return "read error";
    case DecryptResult::WriteError:
        return "write error";
    case DecryptResult::SetupFailed:
        return "password longer than 128 bytes";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "unknown result";
}

} // namespace lumivane
