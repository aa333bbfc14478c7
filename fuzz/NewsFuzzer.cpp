// News replies through the news service, as a news site could send them: a failed request
// leaves the list alone, a silent one never shows a message, items are whole pieces, and
// dollar-hex text decodes back to the bytes it encodes.
#include "fuzz/FuzzCheck.h"
#include "online/NewsReply.h"
#include "online/NewsService.h"
#include "platform/MessageDialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane::fuzz {
namespace {

// Answers every form post with the same fuzzed reply and fails every download, so each service
// request sees exactly the input.
class CannedClient : public WebClient {
public:
    explicit CannedClient(std::string reply)
        : m_reply(std::move(reply))
    {
    }
    std::string postForm(const std::string&, const FormFields&) override { return m_reply; }
    bool downloadToFile(const std::string&, const std::string&, std::uint64_t) override
    {
        return false;
    }
    void disconnect() override { }

private:
    std::string m_reply;
};

// Counts every show call and always answers Ok, so a check can tell whether a request put up a
// message.
class CountingDialog : public MessageDialog {
public:
    MessageResult show(const std::string&, MessageKind, MessageButtons) override
    {
        ++shown;
        return MessageResult::Ok;
    }
    int shown = 0;
};

const NewsBrand brand {"Master", "code", "publisher", "", "", "http://127.0.0.1/news", "", ""};

void checkService(const std::string& reply)
{
    CannedClient client(reply);
    CountingDialog dialog;
    NewsService service(client, dialog, brand);
    // The account is dereferenced without a check, so this brand must always yield one.
    const NewsAccount account = *newsAccountFor(brand);
    // The expected outcome is computed from the reply independently, and each of the three
    // requests below is required to match it.
    const bool ok = isOkNewsReply(trimNewsReply(reply));

    // Starts with one item, so a request that replaced the list instead of appending to it would
    // be caught.
    std::vector<std::string> list {"kept"};
    require(service.getNewsList(account, list) == ok, "a list request succeeds on OK only");
    require(list.front() == "kept", "earlier news items stay");
    if (!ok)
        require(list.size() == 1, "a failed list request adds nothing");
    // Items from index 1 on are the ones the request added.
    for (std::size_t i = 1; i < list.size(); ++i)
        require(!list[i].empty() && list[i] != "OK" && list[i].find('\xAF') == std::string::npos,
            "a news item is a whole piece between end markers");

    const int shownBefore = dialog.shown;
    const LatestNewsResult latest = service.getLastNews(account, true);
    require(dialog.shown == shownBefore, "a silent request shows nothing");
    require(latest.ok == ok, "a latest news request succeeds on OK only");
    require(
        latest.newsId.find('^') == std::string::npos && latest.title.find('^') == std::string::npos,
        "news id and title are pieces between carets");

    require(service.getNewsDetails(account, "1").ok == ok, "a details request succeeds on OK only");
}

// Encodes each byte as '$' and two hex digits, with lower-case digits at even positions and
// upper-case at odd ones, so the decoder must take both. Byte 0xAB at position 0 gives "$ab", and
// at position 1 gives "$AB".
void checkDollarHex(const std::string& bytes)
{
    static const char upper[] = "0123456789ABCDEF";
    static const char lower[] = "0123456789abcdef";
    std::string encoded;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char* digits = i % 2 ? upper : lower;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        encoded += '$';
        encoded += digits[byte >> 4];
        encoded += digits[byte & 15];
    }
    require(decodeDollarHex(encoded) == bytes, "dollar-hex text decodes to its bytes");
    // Appending the end marker checks that parsing removes it before decoding.
    require(parseNewsDetails(encoded + newsReplyEndMarker) == bytes,
        "details lose their end marker and decode to their bytes");
    if (bytes.find('$') == std::string::npos)
        require(decodeDollarHex(bytes) == bytes, "text without a dollar stays as it is");
}

} // namespace
} // namespace lumivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The same bytes serve as the canned reply and as the raw bytes to encode.
    const std::string reply(reinterpret_cast<const char*>(data), size);
    lumivane::fuzz::checkService(reply);
    lumivane::fuzz::checkDollarHex(reply);
    return 0;
}
