/*
 * Compiles small rule lists with compileFilterLists and checks what the result does. Network
 * checks ask the matcher about a request URL, page URL and type. Cosmetic checks read the hiding
 * exceptions, generic and gated selectors, per-domain selectors and the hashed name table a page
 * uses. Rules that cannot be applied must be dropped and counted in skippedRules, not applied more
 * widely. The tests also check that the cosmetic exception patterns agree with the request
 * matcher, and where the packaged lists are looked for.
 */
#include "snapshot/AdFilter.h"

#include "platform/AsciiCase.h"

#include <gtest/gtest.h>

#include <regex>

namespace lumivane {
namespace {

// The page each request case comes from unless it names its own; third-party and domain options
// are judged against its host news.example.
constexpr const char* page = "https://www.news.example/story/1";

// One request check: the rule text (several rules split by newlines), the request URL and type,
// whether it must be blocked, and the page it is made from.
struct RequestCase {
    const char* rules;
    const char* url;
    RequestType type;
    bool blocked;
    const char* pageUrl = page;
};

TEST(AdFilter, BlocksRequestsAsTheNetworkRulesSay)
{
    const RequestCase cases[] = {
        // Host anchors match the host and its subdomains, at label boundaries only.
        {"||ads.example^", "https://ads.example/x.js", requestScript, true},
        {"||ads.example^", "https://cdn.ads.example/x.js", requestScript, true},
        {"||ads.example^", "https://badads.example/x.js", requestScript, false},
        {"||ads.example^", "https://ads.example.org/x.js", requestScript, false},
        {"||ads.example^", "http://ads.example:8080/", requestImage, true},
        {"||tracker.example/pixel", "https://tracker.example/pixel.gif", requestImage, true},
        {"||tracker.example/pixel", "https://tracker.example/other.gif", requestImage, false},
        // Plain substrings, wildcards, separators and start/end anchors.
        {"/banner/*/ad_", "https://cdn.example/banner/300x250/ad_1.png", requestImage, true},
        {"/banner/*/ad_", "https://cdn.example/banner.png", requestImage, false},
        {"&adid=", "https://x.example/p?q=1&adid=7", requestXmlHttpRequest, true},
        {"-ad-banner.", "https://x.example/top-ad-banner.gif", requestImage, true},
        {"/track^", "https://x.example/track?x=1", requestPing, true},
        {"/track^", "https://x.example/track", requestPing, true},
        {"/track^", "https://x.example/tracking", requestPing, false},
        {"|https://ad.", "https://ad.example/", requestImage, true},
        {"|https://ad.", "https://cdn.example/?u=https://ad.example", requestImage, false},
        {"swf|", "https://x.example/movie.swf", requestObject, true},
        {"swf|", "https://x.example/movie.swf?x", requestObject, false},
        {"/AdUnit.$match-case", "https://x.example/AdUnit.js", requestScript, true},
        {"/AdUnit.$match-case", "https://x.example/adunit.js", requestScript, false},
        {"/adunit.", "https://x.example/AdUnit.js", requestScript, true},
        // Types, parties and page domains.
        {"||cdn.example^$script", "https://cdn.example/a.js", requestScript, true},
        {"||cdn.example^$script", "https://cdn.example/a.png", requestImage, false},
        {"||cdn.example^$~image", "https://cdn.example/a.png", requestImage, false},
        {"||cdn.example^$~image", "https://cdn.example/a.css", requestStylesheet, true},
        {"||cdn.example^$subdocument", "https://cdn.example/f.html", requestSubdocument, true},
        {"/widget.js$third-party", "https://cdn.example/widget.js", requestScript, true},
        {"/widget.js$third-party", "https://static.news.example/widget.js", requestScript, false},
        {"/widget.js$~third-party", "https://static.news.example/widget.js", requestScript, true},
        {"/widget.js$~third-party", "https://cdn.example/widget.js", requestScript, false},
        {"/x.js$third-party", "https://a.bbc.co.uk/x.js", requestScript, false,
            "https://www.bbc.co.uk/"},
        {"/x.js$third-party", "https://evil.co.uk/x.js", requestScript, true,
            "https://www.bbc.co.uk/"},
        {"/promo.$domain=news.example", "https://cdn.example/promo.png", requestImage, true},
        {"/promo.$domain=other.example", "https://cdn.example/promo.png", requestImage, false},
        {"/promo.$domain=example|~news.example", "https://cdn.example/promo.png", requestImage,
            false},
        // Exceptions, important rules and page-wide exceptions.
        {"||ads.example^\n@@||ads.example/ok/", "https://ads.example/ok/a.js", requestScript,
            false},
        {"||ads.example^\n@@||ads.example/ok/", "https://ads.example/no/a.js", requestScript, true},
        {"||ads.example^$important\n@@||ads.example^", "https://ads.example/a.js", requestScript,
            true},
        {"||ads.example^\n@@||news.example^$document", "https://ads.example/a.js", requestScript,
            false},
        // What cannot be honoured is left out, not applied more widely.
        {"||ads.example^$popup", "https://ads.example/a.js", requestScript, false},
        {"||ads.example^$redirect=noop.js", "https://ads.example/a.js", requestScript, false},
        {"||ads.example^$csp=script-src 'none'", "https://ads.example/a.js", requestScript, false},
        {"||news.example^$document", page, requestDocument, false},
        {"/ads\\.[a-z]+/", "https://x.example/ads.js", requestScript, false},
        {"! ||ads.example^", "https://ads.example/a.js", requestScript, false},
    };
    // Each case compiles its own filter, so no rule of one case can change another.
    for (const RequestCase& c : cases) {
        const AdFilter filter = compileFilterLists({c.rules});
        // blocks takes the request URL, the page URL and the request type; the streamed rule and
        // URL name the failing case.
        EXPECT_EQ(filter.network.blocks({c.url, c.pageUrl, c.type}), c.blocked)
            << c.rules << " / " << c.url;
    }
}

TEST(AdFilter, BadFilterRulesDisableTheSameRule)
{
    // A badfilter rule removes the rule with the same pattern and the same set of options,
    // wherever it stands in the list and in whatever order its options are written. Removing an
    // exception brings back the block it had lifted.
    const RequestCase cases[] = {
        {"||ads.example^\n||ads.example^$badfilter", "https://ads.example/a.js", requestScript,
            false},
        {"||ads.example^$badfilter\n||ads.example^", "https://ads.example/a.js", requestScript,
            false},
        {"||ads.example^$script,third-party\n||ads.example^$third-party,script,badfilter",
            "https://ads.example/a.js", requestScript, false},
        // Only the same rule: other options or another pattern stay.
        {"||ads.example^$script\n||ads.example^$badfilter", "https://ads.example/a.js",
            requestScript, true},
        {"||ads.example^\n||ads.example^$script,badfilter", "https://ads.example/a.js",
            requestScript, true},
        {"||ads.example^\n/ads.$badfilter", "https://ads.example/a.js", requestScript, true},
        {"||ads.example^\n@@||ads.example/ok/\n@@||ads.example/ok/$badfilter",
            "https://ads.example/ok/a.js", requestScript, true},
    };
    for (const RequestCase& c : cases) {
        const AdFilter filter = compileFilterLists({c.rules});
        EXPECT_EQ(filter.network.blocks({c.url, c.pageUrl, c.type}), c.blocked) << c.rules;
    }
    // A badfilter line with nothing to cancel leaves no rule of its own, so the count is zero.
    EXPECT_EQ(compileFilterLists({"||a.example^$badfilter\n"}).network.ruleCount(), 0u);
}

TEST(AdFilter, HidingExceptionsNameTheDocumentsTheySpare)
{
    // allHiding marks exceptions that lift every hiding rule on the page, as elemhide, ehide and a
    // document exception do, not only the generic ones.
    const struct {
        const char* rule;
        const char* url;
        bool spared;
        bool allHiding = false;
    } cases[] = {
        {"@@||example.com^$generichide", "https://example.com/page", true},
        {"@@||example.com^$generichide", "https://www.example.com/", true},
        {"@@||example.com^$generichide", "https://user@Example.COM:8443/x", true},
        {"@@||example.com^$generichide", "https://notexample.com/", false},
        {"@@||example.com^$generichide", "https://example.com.evil.example/", false},
        {"@@||example.com^$generichide", "https://other.example/?u=example.com", false},
        {"@@://127.0.0.1$generichide", "http://127.0.0.1:8080/x", true},
        {"@@://127.0.0.1$generichide", "http://127.0.0.2:8080/x", false},
        {"@@||bing.com/search?$ghide", "https://www.bing.com/search?q=1", true},
        {"@@||bing.com/search?$ghide", "https://www.bing.com/images", false},
        {"@@|https://x.example/a*b^c$generichide", "https://x.example/a12b/c", true},
        {"@@|https://x.example/a*b^c$generichide", "https://x.example/a12bc", false},
        {"@@||example.com/page.html|$generichide", "https://example.com/page.html", true},
        {"@@||example.com/page.html|$generichide", "https://example.com/page.html?x", false},
        {"@@/Path/x$generichide,match-case", "https://x.example/Path/x", true},
        {"@@/Path/x$generichide,match-case", "https://x.example/path/x", false},
        {"@@||example.com^$elemhide", "https://example.com/", true, true},
        {"@@||example.com^$ehide", "https://example.com/", true, true},
        // A page let through whole is spared its hiding rules as well.
        {"@@||example.com^$document", "https://example.com/", true, true},
    };
    // Each rule is compiled alone and must give exactly one hiding exception; the host cases
    // expect the pattern to ignore user info, letter case and port, and to stop at label
    // boundaries.
    for (const auto& c : cases) {
        const AdFilter filter = compileFilterLists({c.rule});
        ASSERT_EQ(filter.cosmetic.exceptions().size(), 1u) << c.rule;
        const HidingException& exception = filter.cosmetic.exceptions()[0];
        // The compiled pattern is written for lowercase text unless the rule asked for match-case,
        // so the URL is lowered as the page would lower it before the search.
        const std::string url = exception.matchCase ? c.url : lowerAscii(c.url);
        EXPECT_EQ(std::regex_search(url, std::regex(exception.urlPattern)), c.spared)
            << c.rule << " / " << c.url << " / " << exception.urlPattern;
        // The page looks for the needle before it compiles the expression.
        if (c.spared) {
            // The needle is a plain substring that every spared URL contains, so a miss on it can
            // settle the answer without the regular expression; it must never be empty.
            EXPECT_NE(url.find(exception.needle), std::string::npos) << c.rule;
        }
        EXPECT_FALSE(exception.needle.empty()) << c.rule;
        EXPECT_EQ(exception.allHiding, c.allHiding) << c.rule;
        // The page's matcher agrees with the requests' one.
        const auto rule = parseNetworkRule(c.rule);
        ASSERT_TRUE(rule);
        // patternMatches gets the original URL, its lowercase form and the host span within the
        // lowercase form, and must give the same verdict as the regular expression.
        EXPECT_EQ(
            patternMatches(*rule, c.url, lowerAscii(c.url), hostSpan(lowerAscii(c.url))), c.spared)
            << c.rule << " / " << c.url;
    }
}

TEST(AdFilter, HidingExceptionsKeepTheirDomainsAndNameNoRequests)
{
    // The first rule is kept with its domain lists. The second is a blocking rule with generichide
    // and is skipped. The third cancels the fourth through badfilter, which leaves one exception.
    // The kept exception has no URL part, so its pattern matches any page URL.
    const AdFilter filter = compileFilterLists({"@@$generichide,domain=a.example|~b.a.example\n"
                                                "||example.com^$generichide\n"
                                                "@@||example.com^$generichide,badfilter\n"
                                                "@@||example.com^$generichide\n"});
    ASSERT_EQ(filter.cosmetic.exceptions().size(), 1u);
    const HidingException& exception = filter.cosmetic.exceptions()[0];
    EXPECT_EQ(exception.domains, std::vector<std::string> {"a.example"});
    EXPECT_EQ(exception.notDomains, std::vector<std::string> {"b.a.example"});
    EXPECT_TRUE(std::regex_search("https://a.example/", std::regex(exception.urlPattern)));
    // Hiding exceptions live on the cosmetic side only and add no network rule.
    EXPECT_EQ(filter.network.ruleCount(), 0u);
    EXPECT_EQ(filter.skippedRules, 1u) << "a blocking rule cannot spare pages";
    // A page-wide exception still lets the page's requests through.
    const AdFilter whole = compileFilterLists({"||ads.example^\n@@||news.example^$document\n"});
    // The document exception counts as a network rule next to the block, unlike a generichide one.
    EXPECT_EQ(whole.network.ruleCount(), 2u);
}

TEST(AdFilter, FindsTheMatchingRuleAmongManyThroughItsIndexes)
{
    std::string list;
    // Two rules per host number make 4000 rules in all; each probe below needs one particular rule
    // among them.
    for (int i = 0; i < 2000; ++i)
        list += "||host" + std::to_string(i) + ".example^\n/path" + std::to_string(i)
            + "/*/banner.\n";
    const AdFilter filter = compileFilterLists({list});
    EXPECT_EQ(filter.network.ruleCount(), 4000u);
    EXPECT_TRUE(filter.network.blocks({"https://a.host1234.example/x", page, requestImage}));
    EXPECT_TRUE(
        filter.network.blocks({"https://c.example/path77/x/banner.gif", page, requestImage}));
    // path77 followed directly by banner. leaves no segment for the wildcard between two slashes,
    // so nothing blocks it.
    EXPECT_FALSE(
        filter.network.blocks({"https://c.example/path77/banner.gif", page, requestImage}));
    // host1234.example.org only starts with the anchored host, and the separator the rule needs
    // after it is not there.
    EXPECT_FALSE(filter.network.blocks({"https://host1234.example.org/", page, requestImage}));
}

TEST(AdFilter, HidesGenericSelectorsUnlessExcepted)
{
    // .promo is excepted everywhere and so disappears, and .banner is excepted only on
    // news.example. The :has rule, .a.b, #x > p and .1st, whose name begins with a digit, are not
    // taken as lone names and stay in the style sheet.
    const AdFilter filter = compileFilterLists({"##.ad-box\n##.promo\n#@#.promo\n"
                                                "##div:has(> .sponsor)\n##.banner\n"
                                                "news.example#@#.banner\n###top_ad\n"
                                                "##.a.b\n###x > p\n##.1st\n"});
    // Lone classes and ids are looked up by name; the rest is a style sheet.
    EXPECT_EQ(filter.cosmetic.genericClasses(), std::vector<std::string> {"ad-box"});
    EXPECT_EQ(filter.cosmetic.genericIds(), std::vector<std::string> {"top_ad"});
    EXPECT_EQ(filter.cosmetic.genericSelectors(),
        (std::vector<std::string> {"div:has(> .sponsor)", ".a.b", "#x > p", ".1st"}));
    EXPECT_TRUE(filter.cosmetic.gatedSelectors().empty());
    // The page finds each hidden name in the bucket its hash names.
    const CosmeticPageTable table = filter.cosmetic.pageTable();
    // nameOffsets holds one start per bucket plus a final end, so bucket b spans nameOffsets[b] up
    // to nameOffsets[b + 1] within names.
    ASSERT_EQ(table.nameOffsets.size(), nameBucketCount + 1);
    const auto bucketOf = [&table](const std::string& name) {
        const std::uint32_t bucket = nameBucket(name, nameBucketCount);
        return table.names.substr(
            table.nameOffsets[bucket], table.nameOffsets[bucket + 1] - table.nameOffsets[bucket]);
    };
    // Names are stored with their leading dot or hash and a space on each side, so searching for "
    // .ad-box " cannot hit a longer name that contains it.
    EXPECT_NE(bucketOf(".ad-box").find(" .ad-box "), std::string::npos);
    EXPECT_NE(bucketOf("#top_ad").find(" #top_ad "), std::string::npos);
    EXPECT_EQ(table.names.find(".promo"), std::string::npos);
    // Only the two lone names are in the table, nine characters each with their spaces, eighteen
    // in all.
    EXPECT_EQ(
        table.names.size(), std::string(" .ad-box ").size() + std::string(" #top_ad ").size());
    // An exception on a domain makes a generic rule one for every page but its.
    ASSERT_EQ(filter.cosmetic.selectorsExceptOn().size(), 1u);
    EXPECT_EQ(filter.cosmetic.selectorsExceptOn()[0].selector, ".banner");
    EXPECT_EQ(
        filter.cosmetic.selectorsExceptOn()[0].domains, std::vector<std::string> {"news.example"});
    // The domain-excepted selector is not returned per host, so selectorsFor gives nothing for a
    // host without scoped rules.
    EXPECT_TRUE(filter.cosmetic.selectorsFor("other.example").empty());
}

TEST(AdFilter, GatesGenericSelectorsByTheAttributeTheyNeed)
{
    // Each case gives a selector, the attribute selectorGate should choose for it and the
    // substring the page's markup must contain; an empty attribute means the selector stays
    // ungated.
    const struct {
        const char* selector;
        const char* attribute;
        const char* needle;
    } cases[] = {
        {"a[href^=\"https://Ads.example/go?\"]", "href", "\n href=\"https://ads.example/go?"},
        {"[data-testid^=\"taboola-\"]", "data-testid", "\n data-testid=\"taboola-"},
        {"div[ID^='div-ads-']", "id", "\n id=\"div-ads-"},
        {"[lang|=\"en\"]", "lang", "\n lang=\"en"},
        {"a[style=\"top:0;left:0;\"]", "style", "\n style=\"top:0;left:0;\"\n"},
        {"[class$=\"-adlabel\"]", "class", "-adlabel\"\n"},
        {"a[href*=\"/adclick/\"]", "href", "/adclick/"},
        {"[class~=\"ad\" i]", "class", "ad"},
        {"div > [data-ad]:not(.x)", "data-ad", "\n data-ad=\""},
        // Values that markup writes escaped, or not quoted: the name alone.
        {"a[href^=\"https://x.example/?a=1&b=2\"]", "href", "\n href=\""},
        {"[title=\"caf\xc3\xa9\"]", "title", "\n title=\""},
        {"[type=text]", "type", "\n type=\""},
        // A class or an id narrows the rule enough; a tag, a list or an odd
        // name is left in the sheet.
        {"[data-ad].banner", "", ""},
        {"div#top[data-ad]", "", ""},
        {"[data-ad] .banner", "", ""},
        {"ad-slot", "", ""},
        {"[href^=\"//cams.example/\"] > img", "", ""},
        {"div:not([data-ad])", "", ""},
        {"[data-ad], .x", "", ""},
        {"[xlink|href]", "", ""},
        {"[data\\:ad]", "", ""},
    };
    // The expected needles follow the operator. A prefix match ends open after the value, and an
    // exact match ends with the closing quote and a newline. A suffix match starts at the value, a
    // contains or case-insensitive match is the bare value, and a bare attribute is only its name.
    // Attribute names come out lowercase, as do the letters of the first case's value.
    for (const auto& c : cases) {
        const GatedSelectors gate = selectorGate(c.selector);
        EXPECT_EQ(gate.attribute, c.attribute) << c.selector;
        // With no attribute chosen the needle must be empty too.
        EXPECT_EQ(gate.needle, c.attribute[0] ? c.needle : "") << c.selector;
    }
    // The two rules on the same href prefix share one gate holding both selectors, and [data-ad]
    // gets a gate of its own. .x > .y, with no attribute, stays generic.
    const AdFilter filter = compileFilterLists({"##a[href^=\"https://a.example/1\"]\n"
                                                "##[href^=\"https://a.example/1\"]\n"
                                                "##[data-ad]\n##.x > .y\n"});
    EXPECT_EQ(filter.cosmetic.genericSelectors(), std::vector<std::string> {".x > .y"});
    ASSERT_EQ(filter.cosmetic.gatedSelectors().size(), 2u);
    EXPECT_EQ(filter.cosmetic.gatedSelectors()[0].selectors.size(), 2u);
    EXPECT_EQ(filter.cosmetic.gatedSelectors()[1].attribute, "data-ad");
}

TEST(AdFilter, ScopesSelectorsToDomainsAndTheirSubdomains)
{
    // sport.news.example is carved out of .top-ad, and shop.example loses .side-ad to its
    // exception. fakenews.example is not a subdomain of news.example, and the example.* rule is
    // returned for none of these hosts.
    const AdFilter filter = compileFilterLists({"news.example,shop.example##.side-ad\n"
                                                "news.example,~sport.news.example##.top-ad\n"
                                                "~shop.example##.popup-ad\n"
                                                "shop.example#@#.side-ad\n"
                                                "example.*##.entity\n"});
    const struct {
        const char* host;
        std::vector<std::string> selectors;
    } cases[] = {
        {"news.example", {".side-ad", ".top-ad"}},
        {"www.news.example", {".side-ad", ".top-ad"}},
        {"sport.news.example", {".side-ad"}},
        {"shop.example", {}},
        {"other.example", {}},
        {"fakenews.example", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter.cosmetic.selectorsFor(c.host), c.selectors) << c.host;
    // "~shop.example##.popup-ad" is for every page but shop.example's.
    ASSERT_EQ(filter.cosmetic.selectorsExceptOn().size(), 1u);
    EXPECT_EQ(filter.cosmetic.selectorsExceptOn()[0].selector, ".popup-ad");
    EXPECT_EQ(
        filter.cosmetic.selectorsExceptOn()[0].domains, std::vector<std::string> {"shop.example"});
    // The rule with only a negated domain is kept apart, with shop.example as the one domain it
    // skips, and is in none of the generic lists.
    EXPECT_TRUE(filter.cosmetic.genericSelectors().empty());
    EXPECT_TRUE(filter.cosmetic.genericClasses().empty());
}

TEST(AdFilter, SkipsWhatItCannotApplyAndCountsIt)
{
    // The header, comment and blank lines are ignored without being counted. The seven counted are
    // the #?#, ##+js and #$# rules, has-text, the ##^ rule, removeparam and the regular-expression
    // rule. CRLF endings are stripped, so the last two rules are kept.
    const AdFilter filter = compileFilterLists({"[Adblock Plus 2.0]\n! comment\n\n"
                                                "example.com#?#div:-abp-has(.ad)\n"
                                                "example.com##+js(set-constant, x, 1)\n"
                                                "example.com#$#abort-on-property-read x\n"
                                                "##.a:has-text(Sponsored)\n"
                                                "##^script:has-text(ad)\n"
                                                "||x.example^$removeparam=utm\n"
                                                "/ads[0-9]/\n"
                                                "##.kept\r\n"
                                                "||kept.example^\r\n"});
    EXPECT_EQ(filter.skippedRules, 7u);
    EXPECT_EQ(filter.cosmetic.genericClasses(), std::vector<std::string> {"kept"});
    EXPECT_EQ(filter.network.ruleCount(), 1u);
}

TEST(AdFilter, LooksForTheListsWhereThePackagesInstallThem)
{
    // Each entry of the colon-separated search path yields two folders, the easylist folder shown
    // being the first of each pair; an empty path still yields four.
    const auto folders = blockAdsFolders("/opt/share:/usr/share");
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(
        folders[0], "/opt/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
    EXPECT_EQ(
        folders[2], "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
    EXPECT_EQ(blockAdsFolders("").size(), 4u);
}

} // namespace
} // namespace lumivane
