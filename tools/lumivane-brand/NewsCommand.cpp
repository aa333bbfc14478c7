/*
 * Implements the news subcommand of the brand tool. runNews checks the request operands, reads a
 * profile from a container or plaintext file, derives the news account for the profile's tier and
 * sends one request through NewsService. Validation comes first; only then is an HttpClient built
 * and passed through ReportingWeb, which echoes failed posts to stderr and rethrows them.
 * StderrDialog turns the service's message boxes into stderr lines. ask prints the answer on
 * standard output, and the exit code follows the request's ok flag.
 */
#include "brand/BrandProfile.h"
#include "brand/ContainerFiles.h"
#include "brand/ProfileFile.h"
#include "brand/ProfileText.h"
#include "online/BrandNews.h"
#include "online/HttpClient.h"
#include "online/NewsService.h"
#include "platform/Error.h"
#include "platform/MessageDialog.h"
#include "tools/lumivane-brand/Subcommands.h"
#include "tools/lumivane-brand/ToolFiles.h"

#include <iostream>

namespace lumivane::brandtool {

namespace {

const char* const help
    = "Usage: lumivane-brand news [--plain] [--timeout=SECONDS] FILE list|latest|details [ID]\n"
      "\n"
      "Asks the brand's news service what the program would ask, with the tier values of\n"
      "the container FILE (or of the plaintext FILE with --plain), and prints the answer:\n"
      "  list          every news item, one \"id^title^date\" text a line\n"
      "  latest        NewsId=... and Title=... of the newest item\n"
      "  details ID    the decoded HTML text of item ID\n"
      "The warnings the program would show go to standard error. Exits with 1 when the\n"
      "request fails or the tier asks the news service nothing.\n"
      "\n"
      "  --plain            FILE is a plaintext profile\n"
      "  --timeout=SECONDS  give up when connecting takes longer, or when SECONDS pass\n"
      "                     with (almost) nothing received; default 120 to connect and\n"
      "                     60 between reads, as the program waits\n"
      "  --help             show this help\n";

/// The program's warnings, as lines on standard error.
class StderrDialog : public MessageDialog {
public:
    // Every message is answered Ok whatever its kind or buttons, so an OkCancel question is never
    // cancelled in this tool.
    MessageResult show(const std::string& text, MessageKind, MessageButtons) override
    {
        std::cerr << "lumivane-brand news: " << text << "\n";
        return MessageResult::Ok;
    }
};

/// Says on standard error why a request failed; the news service only sees an empty reply.
class ReportingWeb : public WebClient {
public:
    explicit ReportingWeb(WebClient& web)
        : m_web(web)
    {
    }
    // The bare throw rethrows the same exception, so NewsService handles a failed post exactly as
    // it would without this wrapper; the wrapper only adds the URL and reason on stderr. The other
    // two calls pass straight through unreported.
    std::string postForm(const std::string& url, const FormFields& fields) override
    {
        try {
            return m_web.postForm(url, fields);
        } catch (const Error& failure) {
            std::cerr << "lumivane-brand news: " << url << ": " << failure.what() << "\n";
            throw;
        }
    }
    bool downloadToFile(
        const std::string& url, const std::string& path, std::uint64_t maxBytes) override
    {
        return m_web.downloadToFile(url, path, maxBytes);
    }
    void disconnect() override { m_web.disconnect(); }

private:
    WebClient& m_web;
};

// A container that does not decrypt is reported but not fatal: the lines readProfileOperand
// returned are still parsed and the command goes on with them.
BrandProfile loadProfile(const Arguments& arguments)
{
    const std::string& file = arguments.operands[0];
    const ProfileLines profile = readProfileOperand(file, arguments.has("--plain"));
    if (profile.result != DecryptResult::Success)
        std::cerr << "lumivane-brand news: " << file << ": "
                  << describeDecryptResult(profile.result) << "\n";
    return readBrandProfileText(joinProfileLines(profile.lines));
}

// With no --timeout the result is a default-constructed NetworkTiming; a value
// timingForTimeoutOption rejects becomes a usage error carrying timeoutOptionRule.
NetworkTiming timingOf(const Arguments& arguments)
{
    const auto text = arguments.value("--timeout");
    if (!text)
        return {};
    const auto timing = timingForTimeoutOption(*text);
    if (!timing)
        throw UsageError(timeoutOptionRule);
    return *timing;
}

// runNews has already checked the operands, so any request other than list or latest is details,
// with its ID in operands[2]. For list, the items received are printed even when ok is false.
bool ask(NewsService& news, const NewsAccount& account, const Arguments& arguments)
{
    const std::string& request = arguments.operands[1];
    if (request == "list") {
        std::vector<std::string> items;
        const bool ok = news.getNewsList(account, items);
        for (const std::string& item : items)
            std::cout << item << "\n";
        return ok;
    }
    if (request == "latest") {
        const LatestNewsResult latest = news.getLastNews(account, false);
        if (latest.ok)
            std::cout << "NewsId=" << latest.newsId << "\nTitle=" << latest.title << "\n";
        return latest.ok;
    }
    const NewsDetailsResult details = news.getNewsDetails(account, arguments.operands[2]);
    std::cout << details.text;
    return details.ok;
}

int runNews(const Arguments& arguments)
{
    const std::string& request = arguments.operands[1];
    const bool details = request == "details";
    if (request != "list" && request != "latest" && !details)
        throw UsageError("unknown request " + request);
    // details must come with exactly three operands and the other requests with two. For example,
    // "FILE details" with no ID fails here, as does "FILE list 7".
    if (details != (arguments.operands.size() == 3))
        throw UsageError(details ? "details needs a news ID" : request + " takes no ID");

    // The options and the profile are read before any connection is made, so a bad --timeout or an
    // unreadable file stops the command without network traffic.
    const NetworkTiming timing = timingOf(arguments);
    const NewsBrand brand = newsBrandOf(loadProfile(arguments));
    const auto account = newsAccountFor(brand);
    if (!account) {
        std::cerr << "lumivane-brand news: the tier \"" << brand.BranderType
                  << "\" with its publisher ID asks the news service nothing\n";
        return exitFailure;
    }
    // The client is declared before the wrapper and the service that refer to it, so it is
    // destroyed after them.
    HttpClient client({}, timing);
    ReportingWeb web(client);
    StderrDialog dialog;
    NewsService news(web, dialog, brand);
    if (ask(news, *account, arguments))
        return exitSuccess;
    std::cerr << "lumivane-brand news: the " << request << " request failed\n";
    return exitFailure;
}

} // namespace

// Grammar accepts the two options and two or three operands; runNews then ties the operand count
// to the request.
Subcommand newsSubcommand()
{
    return {"news", "ask the brand's news service as the program would", help,
        Grammar {{"--plain", "--timeout="}, 2, 3}, runNews};
}

} // namespace lumivane::brandtool
