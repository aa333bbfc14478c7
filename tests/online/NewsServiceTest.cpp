/*
 * Unit tests for the news client. They cover how a brand's tier picks the publisher id, product
 * type code and base URL, which form fields each of the three requests posts, and how replies and
 * failures turn into results and warnings; the last test captures one exact request with a raw
 * HTTP server. FakeWebClient records every posted URL and form and returns a set reply or throws,
 * while RecordingDialog collects warnings and checks their kind and buttons. The account passed to
 * each call carries only ids; the URL comes from the brand given to the NewsService.
 */
#include "online/NewsService.h"
#include "brand/BrandProfile.h"
#include "online/BrandNews.h"
#include "online/HttpClient.h"
#include "platform/Error.h"
#include "platform/MessageDialog.h"
#include "tests/support/RawHttpServer.h"

#include <gtest/gtest.h>
#include <regex>

namespace lumivane {
namespace {

using test::RawHttpServer;

// Loud calls show this text when the post fails or the reply is blank.
const std::string accessing = "There is a trouble accessing the news site. Contact your provider.";

class FakeWebClient : public WebClient {
public:
    std::string postForm(const std::string& url, const FormFields& form) override
    {
        urls.push_back(url);
        fields.push_back(form);
        // Throwing Error sends the service down its transport-failure path.
        if (fail)
            throw Error("connection refused");
        return reply;
    }
    // These tests use no downloads, so this one always reports failure.
    bool downloadToFile(const std::string&, const std::string&, std::uint64_t) override
    {
        return false;
    }
    void disconnect() override { }

    std::string reply;
    bool fail = false;
    std::vector<std::string> urls;
    std::vector<FormFields> fields;
};

class RecordingDialog : public MessageDialog {
public:
    MessageResult show(const std::string& text, MessageKind kind, MessageButtons buttons) override
    {
        // Every news message must be a warning with a single Ok button; any other kind fails the
        // test right here.
        EXPECT_EQ(kind, MessageKind::Warning);
        EXPECT_EQ(buttons, MessageButtons::Ok);
        shown.push_back(text);
        return MessageResult::Ok;
    }
    std::vector<std::string> shown;
};

// Fields follow NewsBrand's order: tier, brander code, then the master, platinum and gold
// publisher ids, then the master, platinum and gold base URLs. Only the gold URL varies between
// tests.
NewsBrand goldBrand(const std::string& goldUrl)
{
    return {"Gold", "CODE7", "mpub", "ppub", "gpub", "http://m.example/news/",
        "http://p.example/news", goldUrl};
}

TEST(NewsTier, TheTierPicksPublisherIdAndProductTypeCode)
{
    // Each tier maps to its own publisher id and two-letter product type code, while the brander
    // code is shared by all three.
    const struct {
        const char* tier;
        const char* publisherId;
        const char* code;
    } cases[] = {{"Master", "mpub", "BM"}, {"Platinum", "ppub", "BP"}, {"Gold", "gpub", "BG"}};
    for (const auto& c : cases) {
        NewsBrand brand = goldBrand("g");
        brand.BranderType = c.tier;
        const auto account = newsAccountFor(brand);
        ASSERT_TRUE(account) << c.tier;
        EXPECT_EQ(account->publisherId, c.publisherId);
        EXPECT_EQ(account->branderCode, "CODE7");
        EXPECT_EQ(account->productTypeCode, c.code);
    }
    NewsBrand brand = goldBrand("g");
    // Tier names match case-sensitively, and unknown or empty tiers give no account.
    for (const char* tier : {"Free", "gold", "", "Silver"}) {
        brand.BranderType = tier;
        EXPECT_FALSE(newsAccountFor(brand)) << tier;
    }
    brand.BranderType = "Gold";
    // A known tier still gives no account when its publisher id is empty.
    brand.GoldPublID.clear();
    EXPECT_FALSE(newsAccountFor(brand));
}

TEST(NewsTier, TheBrandProfileRecordGivesEveryNewsValue)
{
    BrandProfile profile;
    profile.BranderType = "Gold";
    profile.BranderCode = "CODE7";
    profile.MasterPublID = "mpub";
    profile.PlatinumPublID = "ppub";
    profile.GoldPublID = "gpub";
    profile.MasterNewsBaseURL = "http://m.example/news/";
    profile.PlatinumNewsBaseURL = "http://p.example/news";
    profile.GoldNewsBaseURL = "http://g.example/n";
    // newsBrandOf copies the eight news values out of a BrandProfile, field for field.
    const NewsBrand brand = newsBrandOf(profile);
    const NewsBrand expected = goldBrand("http://g.example/n");
    EXPECT_EQ(brand.BranderType, expected.BranderType);
    EXPECT_EQ(brand.BranderCode, expected.BranderCode);
    EXPECT_EQ(brand.MasterPublID, expected.MasterPublID);
    EXPECT_EQ(brand.PlatinumPublID, expected.PlatinumPublID);
    EXPECT_EQ(brand.GoldPublID, expected.GoldPublID);
    EXPECT_EQ(brand.MasterNewsBaseURL, expected.MasterNewsBaseURL);
    EXPECT_EQ(brand.PlatinumNewsBaseURL, expected.PlatinumNewsBaseURL);
    EXPECT_EQ(brand.GoldNewsBaseURL, expected.GoldNewsBaseURL);
}

TEST(NewsTier, BaseUrlByProductTypeCodeAndTheRequestUrlRule)
{
    const NewsBrand brand = goldBrand("http://g.example/n");
    EXPECT_EQ(newsBaseUrl(brand, "BM"), "http://m.example/news/");
    EXPECT_EQ(newsBaseUrl(brand, "BP"), "http://p.example/news");
    EXPECT_EQ(newsBaseUrl(brand, "BG"), "http://g.example/n");
    // An unknown product type code gives an empty base URL.
    EXPECT_EQ(newsBaseUrl(brand, "BX"), "");
    EXPECT_EQ(newsRequestUrl("http://h/news/", "getlastnews.php"), "http://h/news/getlastnews.php");
    // The request URL joins base and script with exactly one slash, whether or not the base ends
    // in one. An empty base leaves only the slash and the script name, a path with no host.
    EXPECT_EQ(newsRequestUrl("http://h/news", "getlastnews.php"), "http://h/news/getlastnews.php");
    EXPECT_EQ(newsRequestUrl("", "getnewsdetails.php"), "/getnewsdetails.php");
}

TEST(NewsService, ThreeRequestsWithTheirFieldsInOrder)
{
    FakeWebClient client;
    RecordingDialog dialog;
    NewsService news(client, dialog, goldBrand("http://g.example/news"));
    // The account comes from a brand with an empty gold URL, which shows that the URL in use comes
    // from the brand the service holds.
    const NewsAccount account = *newsAccountFor(goldBrand(""));
    client.reply = "OK";
    std::vector<std::string> list;
    news.getNewsList(account, list);
    news.getLastNews(account, true);
    news.getNewsDetails(account, "12");

    // The list and the latest news both post to getlastnews.php; only the conttype field, all or
    // lastcode, tells them apart.
    const std::vector<std::string> urls {"http://g.example/news/getlastnews.php",
        "http://g.example/news/getlastnews.php", "http://g.example/news/getnewsdetails.php"};
    EXPECT_EQ(client.urls, urls);
    // Every form starts with the same three account fields and ends with newstarget UA and an
    // empty something field; only the fourth field changes.
    const FormFields common {{"memusername", "gpub"}, {"prodcode", "CODE7"}, {"prodtype", "BG"}};
    const std::pair<std::string, std::string> fourth[]
        = {{"conttype", "all"}, {"conttype", "lastcode"}, {"newsid", "12"}};
    ASSERT_EQ(client.fields.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        FormFields expected = common;
        expected.push_back(fourth[i]);
        expected.push_back({"newstarget", "UA"});
        expected.push_back({"something", ""});
        EXPECT_EQ(client.fields[i], expected) << i;
    }
    EXPECT_TRUE(dialog.shown.empty());
}

TEST(NewsService, RepliesAndTheirOutcomes)
{
    // Each reply is fed to all four calls. message is expected from getNewsList and from
    // getLastNews(false), detailsMessage from getNewsDetails, and getLastNews(true) shows nothing.
    // Leading blanks and CRLF are skipped, records are split by the \xAF byte and OK ends the
    // reply, so OK alone is success with no items. Error words match only in upper case, and
    // INVALIDNEWS warns only from the details call.
    const struct {
        const char* name;
        std::string reply;
        bool fail;
        bool ok;
        std::vector<std::string> items;
        std::string message; ///< for list and loud latest news
        std::string detailsMessage;
    } cases[] = {
        {"list",
            " \r\n12^A^d1\xAF"
            "11^B^d2\xAFOK\r\n",
            false, true, {"12^A^d1", "11^B^d2"}, "", ""},
        {"no news", "OK", false, true, {}, "", ""},
        {"post failed", "", true, false, {}, accessing, accessing},
        {"blank reply", " \r\n ", false, false, {}, accessing, accessing},
        {"invaliduser lower case", "invaliduser", false, false, {}, "", ""},
        {"INVALIDUSER", "INVALIDUSER\r\n", false, false, {},
            "There is a trouble with the Publisher Id. Contact your provider.",
            "There is a trouble with the Publisher Id. Contact your provider."},
        {"INVALIDNEWS", "INVALIDNEWS", false, false, {}, "",
            "There is a trouble with this news. Contact your provider."},
    };
    const NewsAccount account = *newsAccountFor(goldBrand(""));
    // A fresh client and dialog for each case keep recorded messages from carrying over between
    // cases.
    for (const auto& c : cases) {
        FakeWebClient client;
        client.reply = c.reply;
        client.fail = c.fail;
        RecordingDialog dialog;
        NewsService news(client, dialog, goldBrand("http://g.example/"));

        // getNewsList appends to the vector it is given rather than clearing it, so the "before"
        // entry must survive.
        std::vector<std::string> list {"before"};
        EXPECT_EQ(news.getNewsList(account, list), c.ok) << c.name;
        std::vector<std::string> expected {"before"};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(list, expected) << c.name;
        EXPECT_EQ(news.getLastNews(account, true).ok, c.ok) << c.name;
        EXPECT_EQ(news.getLastNews(account, false).ok, c.ok) << c.name;
        EXPECT_EQ(news.getNewsDetails(account, "1").ok, c.ok) << c.name;

        std::vector<std::string> messages;
        // Expected warnings follow the call order: list, loud latest news, details. An empty text
        // means that call shows no dialog.
        for (const std::string& m : {c.message, c.message, c.detailsMessage})
            if (!m.empty())
                messages.push_back(m);
        EXPECT_EQ(dialog.shown, messages) << c.name;
    }
}

TEST(NewsService, LatestNewsAndDetailsTexts)
{
    FakeWebClient client;
    RecordingDialog dialog;
    NewsService news(client, dialog, goldBrand("http://g.example/"));
    const NewsAccount account = *newsAccountFor(goldBrand(""));
    // A latest-news reply is a single id^title record with the same \xAF and OK ending.
    client.reply = "12^A\xAFOK";
    const LatestNewsResult latest = news.getLastNews(account, true);
    EXPECT_TRUE(latest.ok);
    EXPECT_EQ(latest.newsId, "12");
    EXPECT_EQ(latest.title, "A");

    // Details text escapes characters as $ followed by two hex digits: $3C, $3E and $25 become <,
    // > and %.
    client.reply = "$3Cb$3EHi$3C/b$3E 100$25\xAFOK";
    EXPECT_EQ(news.getNewsDetails(account, "12").text, "<b>Hi</b> 100%");
    // A bad escape such as $G1 still counts as success but gives empty text, not a partial decode.
    client.reply = "$3Cb$3E$G1\xAFOK";
    const NewsDetailsResult malformed = news.getNewsDetails(account, "12");
    EXPECT_TRUE(malformed.ok);
    EXPECT_EQ(malformed.text, "");
}

TEST(NewsService, EmptyBaseUrlFailsWithoutAHost)
{
    HttpClient client;
    RecordingDialog dialog;
    // With an empty base URL the real HttpClient gets /getlastnews.php, which has no host. The
    // post fails and the loud call shows the accessing warning.
    NewsService news(client, dialog, goldBrand(""));
    EXPECT_FALSE(news.getLastNews(*newsAccountFor(goldBrand("")), false).ok);
    EXPECT_EQ(dialog.shown, std::vector<std::string> {accessing});
}

TEST(NewsService, LatestNewsRequestOnTheWire)
{
    RawHttpServer server;
    // Replies are served in order: the 200 answers the first silent latest-news call, the 404 the
    // second, and the 500 the list request.
    server.addReply(RawHttpServer::reply(200, "\r\n13^Spring offers\xAFOK\r\n"));
    server.addReply(RawHttpServer::reply(404, "gone"));
    server.addReply(RawHttpServer::reply(500, "broken"));
    HttpClient client;
    RecordingDialog dialog;
    NewsService news(client, dialog, goldBrand(server.url("/news")));
    const NewsAccount account = *newsAccountFor(goldBrand(""));

    const LatestNewsResult latest = news.getLastNews(account, true);
    EXPECT_TRUE(latest.ok);
    EXPECT_EQ(latest.newsId, "13");
    EXPECT_EQ(latest.title, "Spring offers");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(requests[0].bytes, match, std::regex("boundary=(-{8}[0-9]{15})\r\n")));
    const std::string b = match[1].str();
    auto part = [&](const std::string& name, const std::string& value) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n"
            + value + "\r\n";
    };
    const std::string body = part("memusername", "gpub") + part("prodcode", "CODE7")
        + part("prodtype", "BG") + part("conttype", "lastcode") + part("newstarget", "UA")
        + part("something", "") + "\r\n--" + b + "--\r\n";
    // The empty something value leaves a blank line before the CRLF that precedes the closing
    // delimiter.
    EXPECT_NE(body.find("name=\"something\"\r\n\r\n\r\n\r\n--" + b + "--\r\n"), std::string::npos);
    // The request is HTTP/1.0 with keep-alive. Content-Length equals the size of the rebuilt body,
    // Host names the loopback address and port, and no Cookie line is sent.
    EXPECT_EQ(requests[0].bytes,
        "POST /news/getlastnews.php HTTP/1.0\r\n"
        "Connection: keep-alive\r\n"
        "Content-Type: multipart/form-data; boundary="
            + b + "\r\nContent-Length: " + std::to_string(body.size())
            + "\r\nHost: 127.0.0.1:" + std::to_string(server.port())
            + "\r\nAccept: text/html, */*\r\n"
              "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)\r\n\r\n"
            + body);

    // An HTTP error status fails the call, and only the silent flag decides whether a warning is
    // shown.
    EXPECT_FALSE(news.getLastNews(account, true).ok);
    EXPECT_TRUE(dialog.shown.empty()) << "a silent request shows nothing";
    std::vector<std::string> list;
    EXPECT_FALSE(news.getNewsList(account, list));
    EXPECT_EQ(dialog.shown, std::vector<std::string> {accessing});
}

} // namespace
} // namespace lumivane
