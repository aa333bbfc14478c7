/*
 * Checks that selector text splits only at commas outside brackets and quotes, that a selector
 * file yields the selectors of its non-comment lines, and that the shipped consent list holds
 * known entries and no rule syntax.
 */
#include "snapshot/SelectorList.h"
#include "snapshot/ConsentSelectors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumivane {
namespace {

// Commas inside :is() or :has() parentheses and inside quoted attribute values, even after an
// escaped quote, stay in their selector; pieces are trimmed and empty ones dropped, so " , ,a,"
// gives just "a".
TEST(SelectorList, SplitsAtTopLevelCommasOnly)
{
    using List = std::vector<std::string>;
    const struct {
        std::string text;
        List selectors;
    } cases[] = {
        {"#a, .b ,div > p", {"#a", ".b", "div > p"}},
        {":is(a, b), c", {":is(a, b)", "c"}},
        {"a[title=\"x, y\"], b", {"a[title=\"x, y\"]", "b"}},
        {"a[title='it\\'s, here'],b", {"a[title='it\\'s, here']", "b"}},
        {" , ,a,", {"a"}},
        {"", {}},
        {"div:has(> a, > b)", {"div:has(> a, > b)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitSelectorList(c.text), c.selectors) << c.text;
}

TEST(SelectorList, AFileHasASelectorListPerLineAndCommentLines)
{
    // Lines starting with "!" and blank lines are skipped, and a CRLF ending leaves no "\r" on
    // ".two".
    EXPECT_EQ(readSelectorFile("! OneTrust\n#one, .two\r\n\n! Cookiebot\n#three\n"),
        (std::vector<std::string> {"#one", ".two", "#three"}));
}

TEST(SelectorList, TheShippedConsentListNamesTheCommonPlatforms)
{
    const auto& selectors = consentSelectors();
    for (const char* expected : {"#onetrust-consent-sdk", "#CybotCookiebotDialog",
             "#usercentrics-root", "#didomi-host", "#qc-cmp2-container"})
        EXPECT_NE(std::find(selectors.begin(), selectors.end(), expected), selectors.end())
            << expected;
    for (const std::string& selector : selectors)
        EXPECT_EQ(selector.find_first_of("{};!"), std::string::npos) << selector;
}

} // namespace
} // namespace lumivane
