/*
 * Runs the news service scripts under a local PHP server and drives the real HttpClient against
 * them, so the server's sample data, the request format and the reply parsing are tested together.
 * The fixture builds a Gold brand whose news base URL points at the server's /gold/ path.
 * NewsService and UpdateCheck are then used as the program uses them, with a fake dialog recording
 * every message.
 */
#include "online/HttpClient.h"
#include "online/NewsService.h"
#include "online/UpdateCheck.h"
#include "tests/online/FakeProcessStarter.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/PhpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lumivane;
using namespace lumivane::test;

namespace {

std::string serviceFolder()
{
    // Tests run from a build folder can set LUMIVANE_SOURCE_DIR to reach the scripts; without it
    // the path is relative to the current directory.
    const char* root = std::getenv("LUMIVANE_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tools/news-service";
}

struct NewsServiceEndToEnd : ::testing::Test {
    NewsServiceEndToEnd()
        : server(serviceFolder(), serviceFolder() + "/router.php")
    {
        brand.BranderType = "Gold";
        brand.BranderCode = "LV-SAMPLE";
        brand.GoldPublID = "sample-publisher";
        // The sample brand's Gold news base URL, on this server's port.
        brand.GoldNewsBaseURL = server.url("/gold/");
    }

    PhpServer server;
    HttpClient client;
    FakeMessageDialog dialog;
    NewsBrand brand;
};

} // namespace

TEST_F(NewsServiceEndToEnd, AnswersTheThreeRequestsInTheProtocolsGrammar)
{
    NewsService news(client, dialog, brand);
    // newsAccountFor takes the Gold publisher id and the BG product type code from this brand.
    const auto account = *newsAccountFor(brand);

    std::vector<std::string> list;
    ASSERT_TRUE(news.getNewsList(account, list));
    // Each list item is an id, a title and a date joined by carets, in the order the server sends
    // them.
    EXPECT_EQ(list,
        (std::vector<std::string> {
            "13^Lumivane 2.1 is out^2008-04-02", "12^Spring offers^2008-03-05"}));

    // false makes this a loud request, so a failure would have shown a dialog; the final check
    // rules that out.
    const auto latest = news.getLastNews(account, false);
    ASSERT_TRUE(latest.ok);
    EXPECT_EQ(latest.newsId, "13");
    EXPECT_EQ(latest.title, "Lumivane 2.1 is out");

    const auto details = news.getNewsDetails(account, "12");
    ASSERT_TRUE(details.ok);
    EXPECT_EQ(details.text,
        "<html><body><h1>Spring offers</h1><p>Save 100% of your time: thumbnail a whole list at "
        "once.</p></body></html>");
    EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(NewsServiceEndToEnd, AnswersErrorWordsForBadRequests)
{
    NewsService news(client, dialog, brand);
    auto account = *newsAccountFor(brand);
    // An unknown news id makes the server answer with the news error word, which is shown as a
    // warning.
    EXPECT_FALSE(news.getNewsDetails(account, "99").ok);
    // Without a brander code the server refuses the product, and the list request shows the
    // validation warning.
    account.branderCode.clear();
    std::vector<std::string> list;
    EXPECT_FALSE(news.getNewsList(account, list));
    EXPECT_EQ(dialog.texts(),
        (std::vector<std::string> {"There is a trouble with this news. Contact your provider.",
            "There is a trouble with the product validation. Contact your provider."}));
}

TEST_F(NewsServiceEndToEnd, SampleUpdateFolderOffersVersion21)
{
    TempDir folder;
    FakeProcessStarter starter;
    // Cancel declines the offer, so no updater starts and the empty close callback is never
    // reached.
    dialog.answers = {MessageResult::Cancel};
    UpdateCheck(folder.path().string(), server.url("/liveupdate/lumivane/"),
        {client, dialog, starter, [] {}})
        .run(true);
    EXPECT_EQ(dialog.texts(),
        std::vector<std::string> {"There is a new update: (version 2.1) available for your "
                                  "application!. Do you want download this update now?"});
}
