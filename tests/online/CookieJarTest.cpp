/*
 * Checks CookieJar, which takes Set-Cookie values through receive and builds the Cookie header for
 * a host and path through headerFor. Both calls take the time as an argument, so expiry is tested
 * at a fixed instant instead of the wall clock. The tests cover which requests a stored cookie is
 * sent to, how it expires, is replaced or deleted, and in what order headers list cookies. They
 * also cover which Set-Cookie lines and Domain values are refused, the per-domain and total
 * limits, and parseCookieDate.
 */
#include "online/CookieJar.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Clock = CookieJar::Clock;

const Clock::time_point now = Clock::from_time_t(1700000000); // 14 Nov 2023

struct Sent {
    const char* host;
    const char* path;
    const char* expected;
};

// Checks each host and path against one jar at one instant; the host and path are streamed on
// failure to tell the cases apart.
void expectHeaders(
    const CookieJar& jar, std::initializer_list<Sent> requests, Clock::time_point at = now)
{
    for (const Sent& request : requests)
        EXPECT_EQ(jar.headerFor(request.host, request.path, at), request.expected)
            << request.host << request.path;
}

TEST(CookieJar, HostOnlyCookieGoesBackToItsHostOnly)
{
    CookieJar jar;
    // No Domain makes the cookie host-only. The host comparison ignores case, but the parent
    // domain and subdomains get nothing, and the default path /news leaves /other out.
    jar.receive("sid=abc", "news.example.com", "/news/getlastnews.php", now);
    expectHeaders(jar,
        {{"news.example.com", "/news/getnewsdetails.php", "sid=abc"},
            {"NEWS.example.com", "/news/x", "sid=abc"}, {"example.com", "/news/x", ""},
            {"a.news.example.com", "/news/x", ""}, {"news.example.com", "/other", ""}});
}

TEST(CookieJar, DomainCookieCoversSubdomainsAndNeedsAMatchingHost)
{
    CookieJar jar;
    // The leading dot in Domain is ignored, so example.com itself matches. badexample.com fails
    // because the match must end on a dot, and b is dropped because the request host is not inside
    // other.com.
    jar.receive("a=1; Domain=.example.com; Path=/", "news.example.com", "/x", now);
    jar.receive("b=2; Domain=other.com; Path=/", "news.example.com", "/x", now);
    expectHeaders(jar,
        {{"example.com", "/", "a=1"}, {"deep.news.example.com", "/q", "a=1"},
            {"badexample.com", "/", ""}, {"other.com", "/", ""}});
}

TEST(CookieJar, PathMatchesOnSegmentBoundaries)
{
    CookieJar jar;
    // /newsroom shares the prefix but not a segment boundary, so only /news itself, /news/ and
    // paths below it match; a query string does not matter.
    jar.receive("p=1; Path=/news", "h", "/", now);
    expectHeaders(jar,
        {{"h", "/news", "p=1"}, {"h", "/news/", "p=1"}, {"h", "/news/a.php?x=1", "p=1"},
            {"h", "/newsroom", ""}, {"h", "/", ""}});
}

TEST(CookieJar, DefaultPathIsTheRequestFolder)
{
    CookieJar jar;
    // The default path stops at the last slash before the query, so the /y/z inside the query is
    // ignored and d gets /news; r, from /top.php, gets /.
    jar.receive("d=1", "h", "/news/getlastnews.php?x=/y/z", now);
    jar.receive("r=1", "h", "/top.php", now);
    expectHeaders(jar, {{"h", "/news/other.php", "d=1; r=1"}, {"h", "/elsewhere", "r=1"}});
}

TEST(CookieJar, ExpiresAndMaxAgeDropCookies)
{
    CookieJar jar;
    // old is already past, short lasts 60 s, gone is dropped at once, and wins shows that Max-Age
    // takes precedence over a past Expires. The dashed two-digit-day form with a four-digit year
    // is read too. At now + 61s only later is left.
    jar.receive("old=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT", "h", "/", now);
    jar.receive("later=1; Expires=Fri, 01-Jan-2100 00:00:00 GMT", "h", "/", now);
    jar.receive("short=1; Max-Age=60", "h", "/", now);
    jar.receive("gone=1; Max-Age=0", "h", "/", now);
    jar.receive("wins=1; Max-Age=60; Expires=Wed, 09 Jun 2021 10:18:14 GMT", "h", "/", now);
    expectHeaders(jar, {{"h", "/", "later=1; short=1; wins=1"}});
    expectHeaders(jar, {{"h", "/", "later=1"}}, now + 61s);
}

TEST(CookieJar, SameCookieIsReplacedOrDeleted)
{
    CookieJar jar;
    jar.receive("a=1", "h", "/", now);
    jar.receive("b=2", "h", "/", now);
    jar.receive("a=3", "h", "/", now);
    // a=3 is listed before b=2, so replacing a cookie keeps its original place in the order.
    expectHeaders(jar, {{"h", "/", "a=3; b=2"}});
    // A past Expires for the same name, host and path deletes the stored cookie instead of storing
    // an expired one.
    jar.receive("a=; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "h", "/", now);
    expectHeaders(jar, {{"h", "/", "b=2"}});
}

TEST(CookieJar, FarPastLifetimesStillDeleteTheCookie)
{
    CookieJar jar;
    for (const char* name : {"a", "b", "c"})
        jar.receive(std::string(name) + "=1", "h", "/", now);
    // A huge negative Max-Age and years long before the Unix epoch must still count as past, not
    // overflow into a future time.
    jar.receive("a=; Max-Age=-999999999999", "h", "/", now);
    jar.receive("b=; Expires=Mon, 01 Jan 1601 00:00:00 GMT", "h", "/", now);
    jar.receive("c=; Expires=Fri, 01 Jan 1650 00:00:00 GMT", "h", "/", now);
    expectHeaders(jar, {{"h", "/", ""}});
}

TEST(CookieJar, LongerPathsFirstSecureNeverAndBadLinesIgnored)
{
    CookieJar jar;
    jar.receive("top=1; Path=/", "h", "/", now);
    jar.receive("deep=2; Path=/a/b", "h", "/", now);
    jar.receive("s=3; Secure", "h", "/", now);
    jar.receive("novalue", "h", "/", now);
    jar.receive("=x", "h", "/", now);
    // deep comes first because its path is longer, even though top was set first. The Secure
    // cookie is not sent, and a line without '=' or with an empty name is ignored.
    expectHeaders(jar, {{"h", "/a/b/c", "deep=2; top=1"}});
}

TEST(CookieJar, DomainAttributeNeverWidensAnIpAddress)
{
    CookieJar jar;
    // For an IP host a Domain that is only a suffix of the address is refused; b is kept only
    // because its Domain equals the host, and it still goes nowhere else.
    jar.receive("a=1; Domain=0.0.1", "127.0.0.1", "/", now);
    jar.receive("b=2; Domain=127.0.0.1", "127.0.0.1", "/", now);
    expectHeaders(jar, {{"127.0.0.1", "/", "b=2"}, {"10.0.0.1", "/", ""}});
}

TEST(CookieJar, DomainsThatArePublicSuffixesAreRefused)
{
    CookieJar jar;
    // Domains that are public suffixes such as com, co.uk and github.io are refused, while
    // example.co.uk is kept. e shows that a host which is itself a suffix may still keep a
    // host-only cookie.
    jar.receive("a=1; Domain=com", "news.example.com", "/", now);
    jar.receive("b=2; Domain=.co.uk", "shop.example.co.uk", "/", now);
    jar.receive("c=3; Domain=github.io", "me.github.io", "/", now);
    jar.receive("d=4; Domain=example.co.uk", "shop.example.co.uk", "/", now);
    jar.receive("e=5; Domain=co.uk", "co.uk", "/", now);
    expectHeaders(jar,
        {{"example.com", "/", ""}, {"news.example.com", "/", ""}, {"other.co.uk", "/", ""},
            {"you.github.io", "/", ""}, {"me.github.io", "/", ""},
            {"www.example.co.uk", "/", "d=4"}, {"co.uk", "/", "e=5"}, {"x.co.uk", "/", ""}});
}

TEST(CookieJar, ControlBytesInSetCookieAreRefused)
{
    CookieJar jar;
    // CR, LF, NUL, ESC and DEL anywhere, even inside an attribute, refuse the whole line. The
    // three-argument string keeps the NUL that a C string would end at.
    const std::string refused[] = {
        "sid=1\rX-Injected: yes", "a=b\nc", std::string("n=\0", 3), "e=\x1B[0m", "p=1; Path=/\x7F"};
    for (const std::string& bad : refused)
        jar.receive(bad, "h", "/", now);
    // Tab is the one control byte let through into a value.
    jar.receive("t=a\tb", "h", "/", now);
    expectHeaders(jar, {{"h", "/", "t=a\tb"}});
}

TEST(CookieJar, AtMostFiftyPerDomainTheLeastRecentlySetGoFirst)
{
    CookieJar jar;
    std::string newest;
    // The 50-per-domain limit evicts the least recently set. The last 50 sets are c4999 to c4981
    // (19), sid at i = 4980, and c4980 to c4951 (30). sid is listed first because replacement
    // keeps its first creation time.
    for (int i = 0; i < 5000; ++i) {
        jar.receive("c" + std::to_string(i) + "=v", "h", "/", now);
        // The session cookie is set again now and then, so it is never the oldest.
        if (i % 20 == 0)
            jar.receive("sid=1", "h", "/", now);
        if (i >= 4951)
            newest += "; c" + std::to_string(i) + "=v";
    }
    EXPECT_EQ(jar.headerFor("h", "/", now), "sid=1" + newest);
}

TEST(CookieJar, AtMostThreeThousandInAll)
{
    CookieJar jar;
    // Sixty hosts of 50 cookies reach the 3000 total. A sixty-first host then pushes out the 50
    // oldest, which are all of h0, while h1 and the new h60 remain.
    const auto fill = [&jar](int host) {
        for (int i = 0; i < 50; ++i)
            jar.receive("c" + std::to_string(i) + "=v", "h" + std::to_string(host), "/", now);
    };
    for (int host = 0; host < 60; ++host)
        fill(host);
    EXPECT_EQ(jar.headerFor("h0", "/", now).substr(0, 10), "c0=v; c1=v");
    fill(60);
    EXPECT_EQ(jar.headerFor("h0", "/", now), "");
    EXPECT_EQ(jar.headerFor("h1", "/", now).substr(0, 10), "c0=v; c1=v");
    EXPECT_EQ(jar.headerFor("h60", "/", now).substr(0, 10), "c0=v; c1=v");
}

TEST(CookieDate, ReadsTheUsualForms)
{
    // All three forms give the same instant: the RFC 1123 form, the dashed form with a weekday
    // name and two-digit year, and the asctime form with a space-padded day.
    const auto expected = Clock::from_time_t(1623233894);
    for (const char* text : {"Wed, 09 Jun 2021 10:18:14 GMT", "Wednesday, 09-Jun-21 10:18:14 GMT",
             "Wed Jun  9 10:18:14 2021"})
        EXPECT_EQ(parseCookieDate(text), expected) << text;
    // Empty text, a word, a date with no time of day, and day 32 each give an empty optional
    // instead of a time.
    for (const char* text : {"", "tomorrow", "09 Jun 2021", "32 Jun 2021 10:00:00"})
        EXPECT_FALSE(parseCookieDate(text)) << text;
}

} // namespace
} // namespace lumivane
