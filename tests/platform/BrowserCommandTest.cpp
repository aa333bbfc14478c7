/*
 * Checks browserCommandLine, which turns a stored browser command into the argument vector used to
 * open one URL. The command is either a quoted Windows program path or an exec line with field
 * codes. Field codes are dropped and the URL always goes last, and a command with no usable
 * program gives nullopt.
 */
#include "platform/BrowserCommand.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using Argv = std::vector<std::string>;

struct CommandCase {
    const char* name;
    std::string command;
    std::optional<Argv> expected;
};

const std::string url = "http://example.com/a?b=1";

// For a command containing .exe in any letter case, only the text up to the first .exe is kept as
// the program, so "wine browser.exe.exe --x" becomes the single word "wine browser.exe". Otherwise
// words split on blanks and tabs, quotes group words with backslash escapes, and %% becomes %.
// Some browser programs get -- before the URL.
const CommandCase commandCases[] = {
    {"quoted program path with placeholder",
        R"("C:\Program Files\Internet Explorer\iexplore.exe" -nohome "%1")",
        Argv {R"(C:\Program Files\Internet Explorer\iexplore.exe)", url}},
    {"exe found in any letter case, case kept", R"("C:\Apps\Browser.EXE" %1)",
        Argv {R"(C:\Apps\Browser.EXE)", url}},
    {"everything after the first exe dropped", "wine browser.exe.exe --x",
        Argv {"wine browser.exe", url}},
    {"exec line with a field code", "firefox-esr %u", Argv {"firefox-esr", url}},
    {"exec line keeps fixed arguments", "/usr/bin/flatpak run org.mozilla.firefox --url %U",
        Argv {"/usr/bin/flatpak", "run", "org.mozilla.firefox", "--url", url}},
    {"every field code dropped", "browser %f %F %i %c %k %d %D %n %N %v %m", Argv {"browser", url}},
    {"double percent is a literal percent", "browser --zoom=100%% %u",
        Argv {"browser", "--zoom=100%", url}},
    {"quoted word with blanks and escapes", R"("/opt/My Browser/run" "a \"b\"" %u)",
        Argv {"/opt/My Browser/run", R"(a "b")", url}},
    {"runs of blanks and tabs", "  firefox \t --new-window   %U  ",
        Argv {"firefox", "--new-window", url}},
    {"Chromium ends its options before the URL", "  chromium \t --new-window   %U  ",
        Argv {"chromium", "--new-window", "--", url}},
    {"so does Chrome by its path", "/usr/bin/google-chrome-stable %U",
        Argv {"/usr/bin/google-chrome-stable", "--", url}},
    {"no command", "", std::nullopt},
    {"only blanks", "   ", std::nullopt},
    {"only field codes", "%u %U", std::nullopt},
    {"empty quoted program", R"("" %u)", std::nullopt},
};

TEST(BrowserCommand, BuildsTheArgumentVector)
{
    for (const auto& test : commandCases) {
        SCOPED_TRACE(test.name);
        // SCOPED_TRACE labels any failure with the name of its case.
        EXPECT_EQ(browserCommandLine(test.command, url), test.expected);
    }
}

} // namespace
} // namespace lumivane
