/*
 * Checks splitByCharacter. Text is cut at each separator, empty inner pieces are kept and one
 * empty last piece is dropped; empty text gives no pieces. The form that fills a given list
 * empties it first.
 */
#include "platform/SplitByCharacter.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(SplitByCharacter, KeepsInnerEmptyPiecesAndDropsAnEmptyLastOne)
{
    // One case uses the byte \xAF as separator, so bytes above 0x7F must work too.
    const struct {
        std::string text;
        char separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a^^b^", '^', {"a", "", "b"}},
        {"", '^', {}},
        {"^", '^', {""}},
        {"^a", '^', {"", "a"}},
        {"12^Spring offers^2008-03-05", '^', {"12", "Spring offers", "2008-03-05"}},
        {"x\xAFy\xAFOK", '\xAF', {"x", "y", "OK"}},
        {"abc", '^', {"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitByCharacter(c.text, c.separator), c.pieces) << c.text;
}

TEST(SplitByCharacter, EmptiesTheListFirst)
{
    std::vector<std::string> pieces {"old"};
    // Fills the given list after clearing it, so "old" is gone.
    splitByCharacter("a^b", '^', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string> {"a", "b"}));
}

} // namespace
} // namespace lumivane
