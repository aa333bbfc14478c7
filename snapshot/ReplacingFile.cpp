/*
 * Writes to a hidden, uniquely named temporary file beside the target and renames it over the
 * target on commit(). The destructor removes the temporary when commit() never finished. Temporary
 * names follow ".<base>.<pid>.<counter>.tmp", and temporaryOwner() parses the pid back out of such
 * a name. Every failure throws through fail() with the system's reason, and the temporary is
 * removed first wherever it was created.
 */
#include "snapshot/ReplacingFile.h"

#include "platform/Error.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lumivane {

namespace {

// Shared by every instance in the process and atomic, so concurrent creators in one process still
// get different names.
std::atomic<unsigned> tempCounter {0};

// Room for the dots, process id, counter and ".tmp" within a file name's 255
// bytes, so any target name that fits gets a temporary name that fits too.
constexpr std::size_t maxTempBaseBytes = 200;

std::string folderPrefix(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    // The prefix keeps the trailing slash, e.g. "out/a.png" gives "out/", and a bare name gives an
    // empty prefix.
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string baseName(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// O_EXCL with the usual 0666 mode: the file gets the permissions a plainly
// created one would, and an unrelated file is never opened by accident.
int createUnique(const std::string& fileName, std::string& tempName)
{
    for (;;) {
        // E.g. "out/a.png" written by pid 42 with counter 3 gives "out/.a.png.42.3.tmp".
        tempName = folderPrefix(fileName) + "." + baseName(fileName).substr(0, maxTempBaseBytes)
            + "." + std::to_string(getpid()) + "." + std::to_string(tempCounter++) + ".tmp";
        const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a clash with an existing name retries with the next counter; any other error
        // returns -1 with errno set.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& fileName)
    : m_fileName(fileName)
{
    const int fd = createUnique(fileName, m_tempName);
    if (fd < 0)
        fail(errno);
    m_stream = fdopen(fd, "wb");
    if (!m_stream) {
        // errno is saved before close and unlink, which may change it.
        const int error = errno;
        close(fd);
        unlink(m_tempName.c_str());
        fail(error);
    }
}

std::optional<long> ReplacingFile::temporaryOwner(const std::string& baseName)
{
    const std::string suffix = ".tmp";
    if (baseName.size() < 8 || baseName[0] != '.'
        || baseName.compare(baseName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string stem = baseName.substr(0, baseName.size() - suffix.size());
    const auto counterDot = stem.rfind('.');
    if (counterDot == std::string::npos || counterDot == 0)
        return std::nullopt;
    // The pid sits between the dot before the counter and the dot before that, e.g.
    // ".a.png.42.3.tmp" gives "42".
    const auto pidDot = stem.rfind('.', counterDot - 1);
    if (pidDot == std::string::npos || pidDot == 0)
        return std::nullopt;
    const auto digits = [](const std::string& text) {
        // Digits only, at most 12, so ".a.png.x.3.tmp" gives nothing.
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
    // A stream still open means commit() never finished, so the temporary file is closed and
    // removed.
    if (m_stream) {
        std::fclose(m_stream);
        unlink(m_tempName.c_str());
    }
}

void ReplacingFile::write(const void* data, std::size_t size)
{
    if (size != 0 && std::fwrite(data, 1, size, m_stream) != size)
        fail(errno);
}

void ReplacingFile::commit()
{
    const bool written = std::fflush(m_stream) == 0;
    // Each errno is read right after its own call, because fclose may overwrite the one left by
    // fflush.
    const int writeError = errno;
    const bool closed = std::fclose(m_stream) == 0;
    const int closeError = errno;
    // Cleared before anything can throw, so the destructor does not close the stream a second
    // time.
    m_stream = nullptr;
    if (!written || !closed) {
        unlink(m_tempName.c_str());
        // A flush failure is reported before a close failure.
        fail(!written ? writeError : closeError);
    }
    // A rename within one folder replaces the target in one step, so readers see either the old
    // file or the complete new one.
    if (std::rename(m_tempName.c_str(), m_fileName.c_str()) != 0) {
        const int error = errno;
        unlink(m_tempName.c_str());
        fail(error);
    }
}

void ReplacingFile::fail(int error) const
{
    throw Error("Cannot create file \"" + m_fileName + "\". " + std::strerror(error));
}

} // namespace lumivane
