/*
 * Tests where the settings file is read and written, both through settingsFiles and through a full
 * main window. SetUp points HOME and XDG_CONFIG_HOME into a temporary folder and creates a program
 * folder. readOnlyProgram then takes away write permission, so saving must move to the user's
 * config folder.
 */
#include "settings/SettingsLocation.h"
#include "app/FMain.h"
#include "app/SettingsPanelWidget.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/NormalUser.h"
#include "tests/support/TempDir.h"

#include <QSpinBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace lumivane;
using lumivane::test::readFile;
using lumivane::test::TempDir;
using lumivane::test::writeFile;

namespace {

// Runs as a normal user (see NormalUserQtMain): root may write any folder.
class SettingsLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any non-empty problem text skips the test, with that text as the reason.
        if (!test::normalUserProblem().empty())
            GTEST_SKIP() << test::normalUserProblem();
        std::filesystem::create_directory(program);
        std::filesystem::create_directory(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override
    {
        // Gives the write bit back in TearDown, which runs before the fixture's members, including
        // dir, are destroyed.
        chmod(program.c_str(), 0755);
        unsetenv("XDG_CONFIG_HOME");
    }
    // 0555 keeps reading and entering the folder but removes writing for everyone; ASSERT stops
    // the test if chmod fails.
    void readOnlyProgram() { ASSERT_EQ(chmod(program.c_str(), 0555), 0); }

    TempDir dir;
    // dir is declared first, so it exists before these paths are taken from it.
    std::string program = dir.file("program");
    std::string home = dir.file("home");
    std::string config = dir.file("config");
};

} // namespace

TEST_F(SettingsLocation, FilesFollowTheProgramFolder)
{
    const std::string beside = program + "/config.ini";
    const std::string own = config + "/lumivane/config.ini";
    EXPECT_EQ(settingsFiles(program).load, beside);
    EXPECT_EQ(settingsFiles(program).save, beside);

    readOnlyProgram();
    // Loading still starts from the file beside the program, while saving moves to the user's own
    // path.
    EXPECT_EQ(settingsFiles(program).load, beside) << "the starting values";
    EXPECT_EQ(settingsFiles(program).save, own);

    std::filesystem::create_directories(config + "/lumivane");
    writeFile(own, "[Settings]\n");
    // Once the user's own file exists, loading prefers it over the one beside the program.
    EXPECT_EQ(settingsFiles(program).load, own);

    // Without $XDG_CONFIG_HOME, or with a relative one, the folder is ~/.config.
    for (const char* value : {static_cast<const char*>(nullptr), "relative/folder"}) {
        if (value)
            setenv("XDG_CONFIG_HOME", value, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(settingsFiles(program).save, home + "/.config/lumivane/config.ini");
    }
}

TEST_F(SettingsLocation, DesktopProgramInAReadOnlyFolderSavesUnderTheUsersConfig)
{
    // Uses CRLF line ends, so that the shipped file can be compared byte for byte later.
    const std::string shipped = "[Settings]\r\nKeepAspectRatio=0\r\nThumbY=123\r\n";
    writeFile(program + "/config.ini", shipped);
    readOnlyProgram();
    const std::string own = config + "/lumivane/config.ini";
    {
        TfrmMain frm(program, std::make_unique<test::FakeMessageDialog>());
        frm.show();
        // 123 comes from the shipped file beside the read-only program.
        EXPECT_EQ(frm.settingsPanel()->speThumbY->value(), 123) << "starting values";
        frm.settings().setFolder("/pictures");
        // Closing the window is what saves, so the path and file are checked after it.
        frm.close();
        EXPECT_EQ(frm.configPath(), own);
    }
    EXPECT_EQ(readFile(program + "/config.ini"), shipped);
    struct stat folder { };
    ASSERT_EQ(stat((config + "/lumivane").c_str(), &folder), 0);
    // Only the permission bits are compared, and they must be exactly owner read, write and enter.
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the user's settings folder is private";
    const auto saved = readFile(own);
    EXPECT_NE(saved.find("Folder=/pictures\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ThumbY=123\r\n"), std::string::npos) << saved;

    // The next start reads the user's own file.
    writeFile(own, "[Settings]\r\nFolder=/again\r\n");
    // A second window over the same program folder loads the user's file, not the shipped one.
    TfrmMain again(program, std::make_unique<test::FakeMessageDialog>());
    EXPECT_EQ(again.settings().folder(), "/again");
}
