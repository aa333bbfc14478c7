/*
 * Checks which URLs may be handed on. isOpenableUrl accepts web links, plus mail links when its
 * second argument is true. isOpenableFileUrl accepts a file URL only for the folder itself or a
 * regular file inside it, after following links and decoding escapes. allowOpeningInFolder logs a
 * refusal with control characters replaced. OpenInDefaultBrowser is run against a fake desktop
 * built from XDG variables and a recording script. It must refuse hostile URLs without starting
 * anything, and pass a web link as a single argument.
 */
#include "platform/OpenableUrl.h"
#include "platform/DefaultBrowser.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace lumivane {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// web is the expected result when the second argument is false, and link the result when it is
// true.
struct UrlCase {
    const char* url;
    bool web;
    bool link;
};

// Refused: leading dashes, leading blanks, embedded newlines, schemes other than http, https and
// mailto, a scheme with nothing after it, and empty text.
const UrlCase urlCases[] = {
    {"http://example.com/", true, true},
    {"HTTPS://example.com/a b?c=-x", true, true},
    {"mailto:sales@example.com", false, true},
    {"-x", false, false},
    {"--renderer-cmd-prefix=touch /tmp/owned", false, false},
    {"file:///etc/passwd", false, false},
    {"javascript:alert(1)", false, false},
    {"ftp://example.com/", false, false},
    {" http://example.com/", false, false},
    {"http://example.com/\n--x", false, false},
    {"http:", false, false},
    {"", false, false},
};

TEST(OpenableUrl, OnlyWebLinksAndInLinkLabelsMailLinks)
{
    for (const auto& test : urlCases) {
        SCOPED_TRACE(test.url);
        EXPECT_EQ(isOpenableUrl(test.url, false), test.web);
        EXPECT_EQ(isOpenableUrl(test.url, true), test.link);
    }
}

TEST(OpenableFileUrl, OnlyTheFolderAndRegularFilesInsideIt)
{
    namespace fs = std::filesystem;
    // out is the allowed folder; elsewhere lies outside it.
    TempDir out;
    TempDir elsewhere;
    const std::string folder = out.path().string();
    writeFile(out.file("a b.jpg"), "x");
    writeFile(out.file("ok.jpg"), "x");
    writeFile(elsewhere.file("secret.jpg"), "x");
    fs::create_directory(out.path() / "sub");
    writeFile(out.file("sub/deep.jpg"), "x");
    // link.jpg leads outside, inner-link.jpg stays inside, and outdir is a folder outside.
    fs::create_symlink(elsewhere.file("secret.jpg"), out.path() / "link.jpg");
    fs::create_symlink(out.file("ok.jpg"), out.path() / "inner-link.jpg");
    fs::create_symlink(elsewhere.path(), out.path() / "outdir");

    const std::string base = "file://" + folder;
    const struct {
        std::string url;
        bool opens;
    } cases[] = {
        {base + "/ok.jpg", true},
        {"FILE://localhost" + folder + "/ok.jpg", true},
        {base + "/a%20b.jpg", true},
        {base + "/sub/deep.jpg", true},
        {base + "/inner-link.jpg", true},
        {base, true},
        {base + "/", true},
        {base + "/sub", false},
        {base + "/link.jpg", false},
        {base + "/outdir/secret.jpg", false},
        {base + "/../" + elsewhere.path().filename().string() + "/secret.jpg", false},
        {base + "/missing.jpg", false},
        {base + "/ok.jpg%00.png", false},
        {base + "/ok.jpg%2", false},
        {base + "/ok.jpg?x", false},
        {base + "/ok.jpg\n", false},
        {"file://evil" + folder + "/ok.jpg", false},
        {"file:" + folder + "/ok.jpg", false},
        {"http://example.com/", false},
        {"file:///dev/null", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.url);
        EXPECT_EQ(isOpenableFileUrl(test.url, folder), test.opens);
    }
    // An empty or missing folder refuses every URL.
    EXPECT_FALSE(isOpenableFileUrl(base + "/ok.jpg", ""));
    EXPECT_FALSE(isOpenableFileUrl(base + "/ok.jpg", out.file("missing")));

    ::testing::internal::CaptureStderr();
    // The URL carries an escape and a bell character. The log must show each as "?" and close the
    // URL with a quote.
    EXPECT_FALSE(allowOpeningInFolder(base + "/link.jpg\x1b]0;x\x07", folder));
    const auto log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("link.jpg?]0;x?\""), std::string::npos) << log;
}

// A desktop whose default browser is a script recording its arguments, one "[arg]" each.
class FakeBrowserDesktop {
public:
    // Builds a private XDG tree in which a desktop entry for the script is the default http
    // handler.
    explicit FakeBrowserDesktop(const std::string& program)
    {
        std::filesystem::create_directories(root.path() / "data/applications");
        std::filesystem::create_directories(root.path() / "config");
        std::filesystem::create_directories(root.path() / "bin");
        const auto browser = root.file("bin/" + program);
        // The script writes to a .part file and then renames it, so arguments() never reads a
        // half-written record.
        writeFile(
            browser, "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\n");
        // owner_all makes the script executable for its owner.
        std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
        m_arguments = browser + ".args";
        writeFile(root.file("data/applications/fake.desktop"),
            "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + browser + " %U\n");
        writeFile(root.file("config/mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/http=fake.desktop\n");
        // The DIRS variables point at a folder that is never created, so only this tree's entries
        // are found.
        for (const auto& [name, value] :
            {std::pair {"XDG_DATA_HOME", root.file("data")}, {"XDG_DATA_DIRS", root.file("none")},
                {"XDG_CONFIG_HOME", root.file("config")}, {"XDG_CONFIG_DIRS", root.file("none")}})
            setenv(name, value.c_str(), 1);
    }

    // The recorded arguments once the browser ran; empty when it did not within the deadline.
    std::string arguments() const
    {
        // Polls every 10 ms for up to 10 seconds, since the browser runs apart from the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(m_arguments)) {
            if (std::chrono::steady_clock::now() > deadline)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return readFile(m_arguments);
    }

private:
    // Owns the tree holding the script, desktop entry and mimeapps.list.
    TempDir root;
    // Path of the record the script writes: the script's own path plus .args.
    std::string m_arguments;
};

TEST(OpenInDefaultBrowser, StartsNothingForHostileUrlsAndPassesOneArgument)
{
    // The space and the "-x" in the query test quoting and option injection.
    const std::string url = "https://example.com/a b?c=-x";
    // A script named chromium must receive "--" before the URL; one named firefox receives the URL
    // alone.
    for (const auto& [program, expected] :
        {std::pair {"chromium", "[--][" + url + "]"}, {"firefox", "[" + url + "]"}}) {
        SCOPED_TRACE(program);
        const FakeBrowserDesktop desktop(program);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenInDefaultBrowser("-x"));
        EXPECT_FALSE(OpenInDefaultBrowser("file:///etc/passwd"));
        const auto log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Refused to open \"-x\""), std::string::npos) << log;
        EXPECT_NE(log.find("Refused to open \"file:///etc/passwd\""), std::string::npos) << log;
        // The browser ran once, for the web link only: the refused ones started nothing.
        EXPECT_TRUE(OpenInDefaultBrowser(url));
        // One bracket pair per argument, so the URL with a space arrived as a single argument.
        EXPECT_EQ(desktop.arguments(), expected);
    }
}

} // namespace
} // namespace lumivane
