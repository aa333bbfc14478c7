// INI files and the update manifest. Writing a key reads back as written and leaves every
// other key's value alone; a manifest the Updater accepts only names safe, distinct paths
// with well-formed hashes.
#include "fuzz/FuzzCheck.h"
#include "online/UpdateManifest.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace lumivane::fuzz {
namespace {

// Few names, so the fuzzer finds files that hold them; "d" and "w" are often new.
constexpr std::array<const char*, 4> sections = {"a", "B", "c", "d"};
// Both arrays are kept to four names, so Values holds 16 entries.
constexpr std::array<const char*, 4> keys = {"x", "Y", "z", "w"};

using Values = std::array<std::string, sections.size() * keys.size()>;

// Stores section s and key k at flat index s * 4 + k; section "c" (2) and key "z" (2) sit at 10.
// Each pair is read with the same default, so an absent key compares equal before and after a
// write.
Values readAll(const IniFile& ini)
{
    Values values;
    for (std::size_t s = 0; s < sections.size(); ++s)
        for (std::size_t k = 0; k < keys.size(); ++k)
            values[s * keys.size() + k] = ini.readString(sections[s], keys[k], "\x01missing");
    return values;
}

void checkWrites(const test::TempDir& folder, std::string_view text)
{
    const std::string path = folder.file("config.ini");
    // The pairs (section, key) are ("a","x"), ("B","z") and ("d","w").
    const std::array<std::pair<std::size_t, std::size_t>, 3> writes = {{{0, 0}, {1, 2}, {3, 3}}};
    for (const auto& [s, k] : writes) {
        // Rewrites the fuzzed text before each write, so each write starts from the input and not
        // from the previous write's result.
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
        IniFile ini(path);
        const Values before = readAll(ini);
        // The value holds an equals sign and depends on the input size, e.g. "v=12" for a 12-byte
        // input.
        const std::string value = "v=" + std::to_string(text.size());
        ini.writeString(sections[s], keys[k], value);
        const Values after = readAll(ini);
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Only the written pair may change; all 15 others must match their value from before
            // the write.
            if (i == s * keys.size() + k)
                require(after[i] == value, "a written key reads back as written");
            else
                require(after[i] == before[i], "writing a key keeps every other key's value");
        }
    }
}

bool isLowerHexHash(const std::string& hash)
{
    return hash.size() == 64 && std::all_of(hash.begin(), hash.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// A manifest the parser rejects with Error ends the check; only accepted manifests must keep the
// rules below.
void checkManifest(std::string_view text)
{
    UpdateManifest manifest;
    try {
        manifest = parseUpdateManifest(text);
    } catch (const Error&) {
        return;
    }
    require(!manifest.version.empty(), "an accepted manifest names a version");
    require(!manifest.files.empty(), "an accepted manifest lists a file");
    std::set<std::string> paths;
    for (const UpdateFile& file : manifest.files) {
        require(isSafeRelativePath(file.path), "an accepted manifest lists safe paths only");
        // Normalising catches paths that climb out only after a detour: "a/../../x" becomes
        // "../x", whose first part is "..".
        const auto normal = std::filesystem::path(file.path).lexically_normal();
        require(normal.is_relative() && *normal.begin() != "..",
            "a listed path stays inside the program folder");
        require(isLowerHexHash(file.sha256), "a listed hash is 64 lower-case hex digits");
        // insert returns false on a repeat. Paths are compared as written, so "a/b" and "a//b"
        // count as distinct here.
        require(paths.insert(file.path).second, "no path is listed twice");
    }
}

} // namespace
} // namespace lumivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The folder is shared by all runs, and checkWrites reuses the same file name in it each time.
    static const lumivane::test::TempDir folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lumivane::fuzz::checkWrites(folder, text);
    lumivane::fuzz::checkManifest(text);
    return 0;
}
