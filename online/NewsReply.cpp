/*
 * Reads the plain-text replies of the news site. trimNewsReply strips surrounding blanks,
 * isOkNewsReply and newsErrorMessage classify a reply, and the parse functions pull out a list of
 * entries, a latest id and title, or decoded details. Latest news and details first drop every end
 * marker, and details then undo the dollar-hex escape.
 */
#include "online/NewsReply.h"

#include "platform/HexDigit.h"
#include "platform/SplitByCharacter.h"

#include <cctype>

namespace lumivane {
namespace {

bool isTrimmed(char c)
{
    // Space and all control bytes are trimmed; the unsigned cast keeps bytes from 128 up.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string trimNewsReply(const std::string& body)
{
    std::size_t first = 0;
    std::size_t last = body.size();
    while (first < last && isTrimmed(body[first]))
        ++first;
    while (last > first && isTrimmed(body[last - 1]))
        --last;
    return body.substr(first, last - first);
}

bool isOkNewsReply(const std::string& reply)
{
    // Matches "OK" anywhere in the text, not only as the whole reply.
    return reply.find("OK") != std::string::npos;
}

std::string newsErrorMessage(const std::string& reply, NewsRequest request)
{
    // The request kind only matters for INVALIDNEWS. Any reply not listed here gives an empty
    // message.
    if (reply.empty())
        return "There is a trouble accessing the news site. Contact your provider.";
    if (reply == "CONNECTIONFAIL")
        return "There is a trouble in the settings file on the news site.";
    if (reply == "INVALIDUSER")
        return "There is a trouble with the Publisher Id. Contact your provider.";
    if (reply == "INVALIDPRODUCT")
        return "There is a trouble with the product validation. Contact your provider.";
    if (reply == "INVALIDNEWS" && request == NewsRequest::Details)
        return "There is a trouble with this news. Contact your provider.";
    return {};
}

void parseNewsList(const std::string& reply, std::vector<std::string>& newsList)
{
    // Pieces are appended to whatever newsList already holds. Empty pieces and bare "OK" pieces
    // are skipped, so separators around an "OK" add nothing.
    for (const std::string& piece : splitByCharacter(reply, '\xAF'))
        if (!piece.empty() && piece != "OK")
            newsList.push_back(piece);
}

LatestNews parseLatestNews(const std::string& reply)
{
    const std::string remainder = removeNewsReplyEndMarker(reply);
    // A bare "OK" means there is no latest news, and both fields stay empty.
    if (remainder == "OK")
        return {};
    // The first piece is the id and the second the title; further pieces are ignored.
    const std::vector<std::string> pieces = splitByCharacter(remainder, '^');
    LatestNews latest;
    if (!pieces.empty())
        latest.newsId = pieces[0];
    if (pieces.size() > 1)
        latest.title = pieces[1];
    return latest;
}

std::string parseNewsDetails(const std::string& reply)
{
    return decodeDollarHex(removeNewsReplyEndMarker(reply));
}

std::string removeNewsReplyEndMarker(const std::string& reply)
{
    std::string result;
    std::size_t start = 0;
    // Every occurrence of the marker is removed, wherever it sits, and each search resumes just
    // past the previous marker.
    for (auto found = reply.find(newsReplyEndMarker); found != std::string::npos;
         found = reply.find(newsReplyEndMarker, start)) {
        result.append(reply, start, found - start);
        start = found + newsReplyEndMarker.size();
    }
    return result + reply.substr(start);
}

std::string decodeDollarHex(const std::string& text)
{
    std::string output;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$') {
            output += text[i];
            continue;
        }
        // "$" takes up to two following hex digits as one byte: "a$41b" gives "aAb". At the end
        // fewer digits are used, so a trailing "$4" gives byte 4.
        const std::size_t digits = std::min<std::size_t>(2, text.size() - i - 1);
        // A "$" as the last character, or a digit hexValue refuses, turns the whole result into an
        // empty string.
        if (digits == 0)
            return {};
        int value = 0;
        for (std::size_t k = 1; k <= digits; ++k) {
            const int digit = hexValue(text[i + k]);
            if (digit < 0)
                return {};
            value = value * 16 + digit;
        }
        output += static_cast<char>(value);
        i += digits;
    }
    return output;
}

} // namespace lumivane
