/*
 * Writes a file under a unique hidden temporary name beside its target and renames it over the
 * target only in commit(), so readers see either the old contents or the whole new ones. The
 * constructor creates the temporary file, and write() or stream() fill it. commit() flushes the
 * stream, syncs as the rules ask, closes, renames and, if asked, syncs the folder. The destructor
 * unlinks the temporary file while its descriptor is still valid. temporaryOwner() reads the
 * writer's process id back from such a name.
 */
#include "platform/ReplacingFile.h"

#include "platform/Error.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace lumivane {

namespace {

// Shared by every ReplacingFile in the process. Together with the process id it keeps names apart,
// and createUnique moves past any name already taken.
std::atomic<unsigned> tempCounter {0};

// Room for the dots, process id, counter and ".tmp" within a file name's 255
// bytes, so any target name that fits gets a temporary name that fits too.
constexpr std::size_t maxTempBaseBytes = 200;

std::string folderPrefix(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string baseName(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// O_EXCL: an unrelated file is never opened by accident, and the file gets
// the permissions a plainly created one of that mode would.
FileDescriptor createUnique(const std::string& fileName, mode_t mode, std::string& tempName)
{
    for (;;) {
        // For "/data/list.csv" in process 42 with counter 3 this gives "/data/.list.csv.42.3.tmp".
        // A name without a slash gives a temporary name in the current folder.
        tempName = folderPrefix(fileName) + "." + baseName(fileName).substr(0, maxTempBaseBytes)
            + "." + std::to_string(getpid()) + "." + std::to_string(tempCounter++) + ".tmp";
        FileDescriptor fd(::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        // Only EEXIST tries the next counter. Any other failure returns the invalid descriptor,
        // with errno left set for the caller.
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
}

// Makes a rename in the file's folder last; a folder that cannot be opened keeps it as it is.
void syncFolderOf(const std::string& fileName)
{
    const std::string prefix = folderPrefix(fileName);
    const FileDescriptor folder(
        ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& fileName, ReplaceRules rules)
    : m_fileName(fileName)
    , m_rules(std::move(rules))
{
    m_fd = createUnique(fileName, m_rules.mode, m_tempName);
    if (!m_fd.valid())
        fail(errno);
}

std::optional<long> ReplacingFile::temporaryOwner(const std::string& baseName)
{
    const std::string suffix = ".tmp";
    // Shorter names are refused before the compare, which needs at least the four bytes of ".tmp".
    // Example: ".list.csv.42.3.tmp" gives the stem ".list.csv.42.3", finds the dots before "3" and
    // "42", and returns 42.
    if (baseName.size() < 8 || baseName[0] != '.'
        || baseName.compare(baseName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string stem = baseName.substr(0, baseName.size() - suffix.size());
    const auto counterDot = stem.rfind('.');
    if (counterDot == std::string::npos || counterDot == 0)
        return std::nullopt;
    const auto pidDot = stem.rfind('.', counterDot - 1);
    // A dot at position 0 is the leading dot itself, as in ".42.3.tmp", which leaves no target
    // name.
    if (pidDot == std::string::npos || pidDot == 0)
        return std::nullopt;
    const auto digits = [](const std::string& text) {
        // Both the process id and the counter must be non-empty runs of at most 12 decimal digits.
        return !text.empty() && text.size() <= 12
            && text.find_first_not_of("0123456789") == std::string::npos;
    };
    const std::string pid = stem.substr(pidDot + 1, counterDot - pidDot - 1);
    if (!digits(pid) || !digits(stem.substr(counterDot + 1)))
        return std::nullopt;
    return std::stol(pid);
}

ReplacingFile::~ReplacingFile()
{
    if (m_fd.valid())
        discard();
}

std::FILE* ReplacingFile::stream()
{
    if (m_stream)
        return m_stream;
    // A stream of its own descriptor: commit() still syncs and closes the file's.
    const int copy = ::dup(m_fd.get());
    if (copy >= 0)
        m_stream = ::fdopen(copy, "wb");
    // errno is saved before close can change it. A copy whose fdopen failed is closed here so it
    // does not stay open.
    if (!m_stream) {
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        fail(error);
    }
    return m_stream;
}

void ReplacingFile::write(const void* data, std::size_t size)
{
    if (!writeAll(m_fd.get(), data, size))
        fail(errno);
}

void ReplacingFile::commit()
{
    // The stream is taken out first, so a failed flush or close is not closed a second time by
    // discard() in the destructor.
    std::FILE* stream = std::exchange(m_stream, nullptr);
    if (stream && (std::fflush(stream) != 0 || std::fclose(stream) != 0))
        fail(errno);
    // With Durability::file or fileAndFolder, the bytes reach the disk before the rename can
    // expose them under the target name.
    if (m_rules.durability != Durability::none && ::fsync(m_fd.get()) != 0)
        fail(errno);
    // On a failed close or rename, the temporary file is unlinked here, with errno saved first
    // because unlink may change it.
    if (!m_fd.close() || std::rename(m_tempName.c_str(), m_fileName.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_tempName.c_str());
        fail(error);
    }
    // The folder is synced only after the rename, since this is what makes the rename itself last.
    if (m_rules.durability == Durability::fileAndFolder)
        syncFolderOf(m_fileName);
}

void ReplacingFile::fail(int error) const
{
    // A caller's failure function replaces the whole default message.
    throw Error(m_rules.failure
            ? m_rules.failure(error)
            : "Cannot create file \"" + m_fileName + "\". " + std::strerror(error));
}

void ReplacingFile::discard()
{
    if (m_stream)
        std::fclose(std::exchange(m_stream, nullptr));
    m_fd.close();
    ::unlink(m_tempName.c_str());
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // A short write advances past the bytes taken and loops, and EINTR retries the same bytes. A
    // zero count or any other error ends the loop as failure.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace lumivane
