/*
 * Checks the text helpers that build an HTTP POST by hand: a multipart boundary made from a time
 * and a millisecond count, the multipart body around form fields, the request head with its
 * headers in one fixed order, and single header lines that refuse CR, LF and NUL in values. Every
 * test compares exact bytes, so any change in spacing, CRLF placement or header order fails.
 */
#include "online/HttpRequest.h"
#include "online/MultipartForm.h"
#include "platform/Error.h"

#include <gtest/gtest.h>
#include <regex>

namespace lumivane {
namespace {

TEST(MultipartForm, BoundaryIsMonthDayYearAndTimeToTheMillisecond)
{
    // tm_mon counts from zero and tm_year from 1900, so these fields print as 03, 05 and 08. Then
    // come 14, 07, 09 and the 123 milliseconds, all after eight dashes.
    std::tm time {};
    time.tm_year = 108;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 14;
    time.tm_min = 7;
    time.tm_sec = 9;
    EXPECT_EQ(multipartBoundary(time, 123), "--------030508140709123");
    // The boundary built from the clock keeps the same shape: eight dashes, then fifteen digits.
    EXPECT_TRUE(std::regex_match(multipartBoundaryNow(), std::regex("-{8}[0-9]{15}")));
}

TEST(MultipartForm, BodyLayout)
{
    EXPECT_EQ(multipartBody({{"a", "1"}, {"b", ""}}, "B"),
        "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n\r\n\r\n--B--\r\n");
    // With no fields only the closing delimiter remains. Each part ends in CRLF and the closing
    // line adds another, which is why an empty value shows four CRLFs in a row.
    EXPECT_EQ(multipartBody({}, "B"), "\r\n--B--\r\n");
    // Values pass through unchanged, even with a CRLF or high bytes inside.
    EXPECT_EQ(multipartBody({{"v", "x\xAF\r\ny"}}, "B"),
        "--B\r\nContent-Disposition: form-data; name=\"v\"\r\n\r\nx\xAF\r\ny\r\n\r\n--B--\r\n");
}

TEST(HttpRequest, HeadersInTheirFixedOrder)
{
    // Headers come in the order Connection, Content-Type, Content-Length, Host, Accept,
    // User-Agent, Cookie. An empty connection, a length of -1 and an empty cookie leave their
    // lines out, while a length of 0 is still written.
    EXPECT_EQ(requestHead("GET", "/f", "HTTP/1.1", {"", "text/html", -1, "h:81", ""}),
        "GET /f HTTP/1.1\r\nContent-Type: text/html\r\nHost: h:81\r\n"
        "Accept: text/html, */*\r\n"
        "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)\r\n\r\n");
    EXPECT_EQ(requestHead("POST", "/p", "HTTP/1.0", {"keep-alive", "t", 0, "h", "a=1"}),
        "POST /p HTTP/1.0\r\nConnection: keep-alive\r\nContent-Type: t\r\n"
        "Content-Length: 0\r\nHost: h\r\nAccept: text/html, */*\r\n"
        "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)\r\nCookie: a=1\r\n\r\n");
}

TEST(HttpRequest, LongLinesStayOnOneLine)
{
    std::string value;
    // Builds a cookie value far longer than a usual header line, to show that no folding is
    // applied.
    for (int i = 0; i < 20; ++i)
        value += (i ? "; c" : "c") + std::to_string(i) + "=value" + std::to_string(i);
    EXPECT_EQ(headerLine("Cookie", value), "Cookie: " + value + "\r\n");
    const std::string blanks(300, ' ');
    EXPECT_EQ(headerLine("X", "a" + blanks + "b"), "X: a" + blanks + "b\r\n");
    EXPECT_EQ(headerLine("Host", "h"), "Host: h\r\n");
}

TEST(HttpRequest, ValuesWithLineEndsOrNulAreRefused)
{
    // Each of these values could start a new header line, so both the single line and the whole
    // head throw Error.
    const std::string values[] = {"a\rX: y", "a\nX: y", std::string("a\0b", 3), "\r\n"};
    for (const std::string& value : values) {
        EXPECT_THROW(headerLine("Cookie", value), Error);
        EXPECT_THROW(requestHead("GET", "/", "HTTP/1.1", {"", "text/html", -1, "h", value}), Error);
    }
    // Tab, DEL and bytes above 0x7F are allowed.
    EXPECT_EQ(headerLine("X", "tab\tand \x7F\xAF"), "X: tab\tand \x7F\xAF\r\n");
}

} // namespace
} // namespace lumivane
