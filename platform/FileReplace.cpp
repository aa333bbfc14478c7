/*
 * Writes new contents into the file at the end of any chain of symbolic links, keeping its mode
 * and owner. replaceFileContents resolves the target and refuses one that is not a regular file or
 * not writable, then tries replaceByRename. When no new file can be made beside the target, or the
 * new file cannot be given the old owner, an existing target is rewritten in place by
 * rewriteInPlace instead. Every failure ends as the same Error.
 */
#include "platform/FileReplace.h"

#include "platform/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivane {

namespace {

namespace fs = std::filesystem;

// The file a write through `path` lands in: links are followed, relative ones
// from the folder of the link. A loop of links has no such file.
std::optional<fs::path> finalTarget(const fs::path& path)
{
    fs::path current = path;
    // At most 40 links are followed, and a longer chain counts as a loop and gives nothing. A path
    // whose status cannot be read is returned as it stands, so a missing target can still be
    // created.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current;
        const fs::path next = fs::read_symlink(current, error);
        if (error)
            return std::nullopt;
        // A relative link is resolved from the folder holding the link, not from the working
        // folder.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return std::nullopt;
}

bool writeAllAt(int fd, std::string_view bytes)
{
    off_t offset = 0;
    while (!bytes.empty()) {
        // pwrite from offset 0 leaves the descriptor's own offset untouched. An interrupted call
        // is retried, and zero bytes written counts as failure so the loop cannot spin.
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

bool readAll(int fd, std::string& bytes)
{
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

// noTemporaryFile and ownerNotKept let the caller fall back to rewriting in place; failed does
// not.
enum class Renamed { yes, noTemporaryFile, ownerNotKept, failed };

// A new file beside the target takes its mode and owner, then replaces it.
Renamed replaceByRename(const fs::path& target, std::string_view bytes, const struct stat* old)
{
    const ReplaceRules rules {0666, Durability::file, [](int) { return std::string(); }};
    std::optional<ReplacingFile> file;
    try {
        file.emplace(target.string(), rules);
    } catch (const Error&) {
        return Renamed::noTemporaryFile;
    }
    // Without the old owner the replacement would change who owns the file, so this case falls
    // back to the rewrite in place, which keeps the owner.
    if (old && ::fchown(file->descriptor(), old->st_uid, old->st_gid) != 0)
        return Renamed::ownerNotKept;
    // 07777 keeps the permission bits and the setuid, setgid and sticky bits, and drops the
    // file-type bits.
    if (old && ::fchmod(file->descriptor(), old->st_mode & 07777) != 0)
        return Renamed::failed;
    try {
        file->write(bytes.data(), bytes.size());
        file->commit();
    } catch (const Error&) {
        return Renamed::failed;
    }
    return Renamed::yes;
}

// Rewrites the file itself; its old bytes go back when the new ones cannot be written.
bool rewriteInPlace(const fs::path& target, std::string_view bytes)
{
    const FileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    std::string old;
    if (file.get() < 0 || !readAll(file.get(), old))
        return false;
    if (writeAllAt(file.get(), bytes)
        && ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) == 0
        && ::fsync(file.get()) == 0)
        return true;
    // The old bytes are written back and the file is cut to their length, so a partial new write
    // does not stay. The result is false either way.
    if (writeAllAt(file.get(), old))
        (void)::ftruncate(file.get(), static_cast<off_t>(old.size()));
    return false;
}

} // namespace

void replaceFileContents(const std::string& path, std::string_view bytes)
{
    const auto found = finalTarget(path);
    if (!found)
        throw Error("Unable to write to " + path);
    const fs::path& target = *found;
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // AT_EACCESS checks with the effective user and group, the ones the write will use.
    if (exists
        && (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        throw Error("Unable to write to " + path);
    switch (replaceByRename(target, bytes, exists ? &old : nullptr)) {
    case Renamed::yes:
        return;
    case Renamed::noTemporaryFile:
    case Renamed::ownerNotKept:
        // A rewrite in place needs an existing file, so a new file that could not be made by
        // rename fails.
        if (exists && rewriteInPlace(target, bytes))
            return;
        break;
    case Renamed::failed:
        break;
    }
    throw Error("Unable to write to " + path);
}

} // namespace lumivane
