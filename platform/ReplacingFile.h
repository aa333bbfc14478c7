#pragma once

#include "platform/FileDescriptor.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace lumivane {

/// How far a commit makes the new contents last through a crash or a power cut.
enum class Durability {
    /// The rename alone: enough against a killed process.
    none,
    /// The file's bytes reach the disk before the rename.
    file,
    /// The rename itself reaches the disk too.
    fileAndFolder,
};

/// What differs between the files written this way.
struct ReplaceRules {
    /// Mode of the new file, as open(2) takes it (the umask applies).
    mode_t mode = 0666;
    Durability durability = Durability::none;
    /// The message of the Error a failure raises, from the system's error number; by default
    /// "Cannot create file "<target>". <reason>".
    std::function<std::string(int error)> failure;
};

/// A file written under a unique temporary name in the target's folder
/// (".<target name>.<pid>.<n>.tmp", so two writers never share one) and renamed
/// over the target only by commit(), so a failed write never replaces a good
/// file with a truncated one. Without commit() the temporary file is removed.
class ReplacingFile {
public:
    /// Raises lumivane::Error with the rules' message when the folder refuses the file.
    explicit ReplacingFile(const std::string& fileName, ReplaceRules rules = {});
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    /// The process that made a temporary file of this kind, from its name;
    /// nothing for any other name.
    static std::optional<long> temporaryOwner(const std::string& baseName);

    const std::string& fileName() const { return m_fileName; }
    const std::string& temporaryName() const { return m_tempName; }
    /// The temporary file's descriptor, for its mode and owner.
    int descriptor() const { return m_fd.get(); }
    /// A stream over the temporary file, for writers that take one; flushed by commit().
    std::FILE* stream();

    /// Writes all bytes (retrying interrupted writes) or raises.
    void write(const void* data, std::size_t size);
    /// Flushes, syncs as the rules ask, closes and renames over the target; raises like the
    /// constructor, and then the temporary file is gone.
    void commit();
    /// Raises the rules' message for the system's error number `error`.
    [[noreturn]] void fail(int error) const;

private:
    void discard();

    std::string m_fileName;
    ReplaceRules m_rules;
    std::string m_tempName;
    FileDescriptor m_fd;
    std::FILE* m_stream = nullptr;
};

/// Writes all `size` bytes to `fd`, retrying writes a signal interrupted; false with errno set
/// when the system refuses.
bool writeAll(int fd, const void* data, std::size_t size);

} // namespace lumivane
