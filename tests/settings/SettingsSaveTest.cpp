/*
 * Saves the settings panel over an existing CRLF INI file and uses inotify to check that the file
 * reaches its name through exactly one rename. The saved file must hold the panel's own fields and
 * keep a key the panel does not manage.
 */
#include "platform/IniFile.h"
#include "settings/SettingsPanel.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace lumivane;
using lumivane::test::readFile;
using lumivane::test::TempDir;
using lumivane::test::writeFile;

TEST(SettingsPanel, SaveRewritesTheFileOnce)
{
    TempDir dir;
    const auto path = dir.file("config.ini");
    writeFile(path, "[Settings]\r\nFolder=/old\r\nTimeout=12\r\n");
    SettingsPanel panel;
    panel.load(IniFile(path));
    panel.setFolder("/new");

    // Every finished write of the folder's files shows as one event.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Watching starts after load and setFolder, so only the save's own writes are counted.
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    IniFile file(path);
    panel.save(file);
    int events = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Only moves onto config.ini count, so a save written in place would give zero.
            events += (event->mask & IN_MOVED_TO) && std::string(event->name) == "config.ini";
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(events, 1);
    EXPECT_NE(readFile(path).find("LinkType=0\r\n"), std::string::npos);
    EXPECT_NE(readFile(path).find("Timeout=12\r\n"), std::string::npos) << "no field shows it";
}
