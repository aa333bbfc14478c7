/*
 * Checks that mergeChromiumFlags combines the user's flag text with the program's own flags into
 * one command line. List flags such as --disable-features and --blink-settings end up as one comma
 * list: the user's values come first, then ours, with duplicates dropped. Every other user flag
 * keeps its place, and our flags go at the end. An entry whose third field is true replaces the
 * user's value; otherwise the user's value wins. Runs of blanks collapse, an empty value gives a
 * bare flag, and a value with a space is quoted.
 */
#include "platform/ChromiumFlags.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

// Built with two fields only, so its third field keeps its default; most cases add it.
const ChromiumFlag paintHolding {"--disable-features", "PaintHolding"};

TEST(ChromiumFlags, MergesListsAndKeepsEveryOtherFlagOfTheUser)
{
    // One case: the user's flag text, our flags, and the single string the merge must give.
    const struct {
        std::string user;
        std::vector<ChromiumFlag> ours;
        std::string merged;
    } cases[] = {
        {"", {paintHolding}, "--disable-features=PaintHolding"},
        {"--disable-features=A", {paintHolding}, "--disable-features=A,PaintHolding"},
        {"--disable-features=A,PaintHolding", {paintHolding}, "--disable-features=A,PaintHolding"},
        // Chromium keeps only the last one: both of the user's lists survive, in one.
        {"--disable-features=A --disable-features=B", {paintHolding},
            "--disable-features=A,B,PaintHolding"},
        {"--enable-features=X --disable-gpu", {paintHolding},
            "--enable-features=X --disable-gpu --disable-features=PaintHolding"},
        {"--host-resolver-rules=\"MAP * ~NOTFOUND , EXCLUDE 127.0.0.1\" --disable-features=A",
            {paintHolding},
            "--host-resolver-rules=\"MAP * ~NOTFOUND , EXCLUDE 127.0.0.1\" "
            "--disable-features=A,PaintHolding"},
        {"--blink-settings=imagesEnabled=false",
            {paintHolding, {"--blink-settings", "preferredColorScheme=0", true}},
            "--blink-settings=imagesEnabled=false,preferredColorScheme=0 "
            "--disable-features=PaintHolding"},
        // A scheme asked for on our command line wins over the user's; a default does not.
        {"--blink-settings=preferredColorScheme=1",
            {{"--blink-settings", "preferredColorScheme=0", true}},
            "--blink-settings=preferredColorScheme=0"},
        {"--blink-settings=preferredColorScheme=1",
            {{"--blink-settings", "preferredColorScheme=0", false}},
            "--blink-settings=preferredColorScheme=1"},
        {"--log-level=0", {{"--log-level", "3"}, {"--disable-gpu", ""}},
            "--log-level=0 --disable-gpu"},
        {"--proxy-server=http://a:1", {{"--proxy-server", "http://127.0.0.1:8080", true}},
            "--proxy-server=http://127.0.0.1:8080"},
        {"  --disable-gpu   --mute-audio ", {{"--proxy-bypass-list", "<-loopback>", true}},
            "--disable-gpu --mute-audio --proxy-bypass-list=<-loopback>"},
        {"", {{"--user-data", "a b"}}, "--user-data=\"a b\""},
    };
    // Streaming the user's text names the failing case in the report.
    for (const auto& c : cases)
        EXPECT_EQ(mergeChromiumFlags(c.user, c.ours), c.merged) << c.user;
}

} // namespace
} // namespace lumivane
