/*
 * Turns a root process into the user "nobody" with fresh HOME and runtime folders. Any failure
 * reason is kept in a process-wide string, so tests can read it later through normalUserProblem.
 */
#include "tests/support/NormalUser.h"

#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace lumivane::test {

namespace {

std::string& problem()
{
    // A function-local static made on first use, so becomeNormalUser and normalUserProblem share
    // one text.
    static std::string text;
    return text;
}

// Removed when the process ends.
std::string privateFolder(const char* name)
{
    struct Folders {
        ~Folders()
        {
            std::error_code ignored;
            for (const auto& path : paths)
                std::filesystem::remove_all(path, ignored);
        }
        std::vector<std::string> paths;
    };
    // The static's destructor removes every folder made here at process exit. mkdtemp replaces the
    // six X's in place, which is why pattern is passed writable and then kept.
    static Folders made;
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    made.paths.push_back(pattern);
    return pattern;
}

} // namespace

std::string becomeNormalUser()
{
    if (::geteuid() != 0)
        return {};
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return problem() = "running as root and there is no user \"nobody\" to become";
    const gid_t group = nobody->pw_gid;
    const uid_t user = nobody->pw_uid;
    // Groups go first: once setuid gives up root, setgroups and setgid would no longer be allowed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
        return problem() = "running as root and cannot become \"nobody\"";
    const std::string home = privateFolder("lumivane-home");
    const std::string runtime = privateFolder("lumivane-runtime");
    if (home.empty() || runtime.empty())
        return problem() = "\"nobody\" cannot make a folder in the temp folder";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("XDG_DATA_HOME");
    return {};
}

const std::string& normalUserProblem()
{
    return problem();
}

} // namespace lumivane::test
