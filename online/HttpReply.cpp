/*
 * Reads an HTTP reply off a TcpConnection in two steps: readReplyHead parses the status line and
 * headers, skipping interim 100 replies, then readReplyBody picks the framing from that head and
 * streams the body into a ReplyBodySink. Every line goes through readLine, which takes bytes from
 * the connection's buffer, calls receiveMore only when no newline is buffered, and charges each
 * line against a size budget. The head must be read before the body, because both consume from the
 * same buffer and the body begins right after the empty line. The body reader's result tells the
 * caller whether the connection can carry another request.
 */
#include "online/HttpReply.h"

#include "online/ControlBytes.h"
#include "online/TcpConnection.h"
#include "platform/AsciiCase.h"
#include "platform/Error.h"
#include "platform/TrimBlanks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace lumivane {
namespace {

// The cap for any single line. The whole head, including any skipped 100 heads, shares the larger
// maxHead budget.
constexpr std::size_t maxLine = 16 * 1024;
constexpr std::size_t maxHead = 64 * 1024;

/// Tab aside, control bytes have no place in a head line; a bare CR or a NUL kept
/// there could reach a later request (a cookie) or split a header in two.
void checkLineBytes(std::string_view line)
{
    if (hasControlByte(line))
        throw Error("Malformed reply: control character in a header line");
}

/// One line without its CR LF (or bare LF); budget counts down the head's size.
std::string readLine(TcpConnection& connection, std::size_t& budget)
{
    for (;;) {
        // Already buffered bytes are searched first, so a line left over from an earlier receive
        // costs no wait. The charge includes the line end: a 10-byte header plus CR LF costs 12.
        const std::string_view data = connection.buffered();
        const auto newline = data.find('\n');
        if (newline != std::string_view::npos) {
            if (newline + 1 > budget || newline + 1 > maxLine)
                throw Error("Reply header too long");
            std::string line(data.substr(0, newline));
            connection.consume(newline + 1);
            budget -= newline + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            checkLineBytes(line);
            return line;
        }
        // When no LF has arrived yet, the partial line is already over a cap once the buffer
        // outgrows it. A server that never sends LF therefore fails here soon after about 16 KiB,
        // and the buffer does not keep growing.
        if (data.size() > budget || data.size() > maxLine)
            throw Error("Reply header too long");
        // A close before the empty line is an error, never a short head.
        if (!connection.receiveMore())
            throw Error("Connection closed before the reply was complete");
    }
}

void parseStatusLine(const std::string& line, ReplyHead& head)
{
    // %1d allows one digit for each version number and %3d reads the status. consumed must be 12,
    // the length of "HTTP/1.1 200", and a byte after it must be a space. So "HTTP/1.1 2000" and
    // "HTTP/1.1 200OK" are refused, while "HTTP/1.1 200 OK" passes.
    int major = 0, minor = 0, status = 0, consumed = 0;
    if (line.rfind("HTTP/", 0) != 0
        || std::sscanf(line.c_str(), "HTTP/%1d.%1d %3d%n", &major, &minor, &status, &consumed) != 3
        || consumed != 12 || (line.size() > 12 && line[12] != ' ') || status < 100)
        throw Error("Invalid reply status line");
    head.major = major;
    head.minor = minor;
    head.status = status;
    head.statusLine = line;
}

ReplyHead readOneHead(TcpConnection& connection, std::size_t& budget)
{
    ReplyHead head;
    parseStatusLine(readLine(connection, budget), head);
    for (std::string line = readLine(connection, budget); !line.empty();
         line = readLine(connection, budget)) {
        // A line that starts with a blank continues the previous header. It is joined to that
        // header's value with one space.
        if ((line.front() == ' ' || line.front() == '\t') && !head.headers.empty()) {
            head.headers.back().second.append(" ").append(trimBlanks(line));
            continue;
        }
        const auto colon = line.find(':');
        // A colon at 0 would give an empty name. The value is trimmed of blanks; the name is kept
        // as received.
        if (colon == std::string::npos || colon == 0)
            throw Error("Invalid reply header line");
        head.headers.emplace_back(line.substr(0, colon),
            std::string(trimBlanks(std::string_view(line).substr(colon + 1))));
    }
    return head;
}

// Each value of the header is split at commas and each trimmed element is compared without regard
// to case, so "Connection: Keep-Alive, Upgrade" has "keep-alive". start runs up to size inclusive
// so the element after the last comma is checked; after it start becomes size + 1 and the loop
// ends.
bool hasToken(const ReplyHead& head, std::string_view name, std::string_view token)
{
    for (const std::string& value : head.values(name)) {
        for (std::size_t start = 0; start <= value.size();) {
            const auto comma = std::min(value.find(',', start), value.size());
            if (equalsIgnoringAsciiCase(
                    trimBlanks(std::string_view(value).substr(start, comma - start)), token))
                return true;
            start = comma + 1;
        }
    }
    return false;
}

// Only the last coding on the last Transfer-Encoding line counts: "gzip, chunked" is chunked,
// "chunked, gzip" is not.
bool isChunked(const ReplyHead& head)
{
    const auto codings = head.values("Transfer-Encoding");
    if (codings.empty())
        return false;
    const std::string& last = codings.back();
    const auto comma = last.rfind(',');
    return equalsIgnoringAsciiCase(
        trimBlanks(std::string_view(last).substr(comma == std::string::npos ? 0 : comma + 1)),
        "chunked");
}

std::optional<unsigned long long> contentLength(const ReplyHead& head)
{
    std::optional<unsigned long long> length;
    for (const std::string& value : head.values("Content-Length")) {
        // Each value may have at most 18 digits, which keeps stoull below 2^64. Repeated headers
        // must agree as numbers, so "10" and "010" agree. "10, 10" on one line is refused because
        // a comma is not a digit.
        if (value.empty() || value.size() > 18
            || !std::all_of(value.begin(), value.end(),
                [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            throw Error("Invalid Content-Length");
        const unsigned long long parsed = std::stoull(value);
        if (length && *length != parsed)
            throw Error("Conflicting Content-Length");
        length = parsed;
    }
    return length;
}

/// False when the sink wanted no more before the count was read.
bool readExactly(TcpConnection& connection, unsigned long long count, ReplyBodySink& sink)
{
    while (count > 0) {
        // The sink is asked before each slice, so when it stops, the rest stays unread on the
        // connection.
        if (!sink.wantsMore())
            return false;
        if (connection.buffered().empty() && !connection.receiveMore())
            throw Error("Connection closed before the end of the reply");
        const std::string_view data = connection.buffered();
        // Only count bytes are taken from the buffer, so anything after the body stays for the
        // next chunk line or reply.
        const auto take
            = static_cast<std::size_t>(std::min<unsigned long long>(count, data.size()));
        sink.write(data.substr(0, take));
        connection.consume(take);
        count -= take;
    }
    return true;
}

void readUntilClose(TcpConnection& connection, ReplyBodySink& sink)
{
    // Whatever is already buffered goes to the sink first, before the sink is asked whether it
    // wants more.
    do {
        sink.write(connection.buffered());
        connection.consume(connection.buffered().size());
    } while (sink.wantsMore() && connection.receiveMore());
}

unsigned long long chunkSize(const std::string& line)
{
    // Chunk extensions after ';' are dropped, e.g. "1a;x=y" gives 26. At most 15 hex digits keeps
    // the value below 2^60.
    const std::string digits(trimBlanks(std::string_view(line).substr(0, line.find(';'))));
    if (digits.empty() || digits.size() > 15
        || !std::all_of(digits.begin(), digits.end(),
            [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        throw Error("Invalid chunk size");
    return std::stoull(digits, nullptr, 16);
}

/// False when the sink wanted no more before the last chunk.
bool readChunked(TcpConnection& connection, ReplyBodySink& sink)
{
    for (;;) {
        // Each chunk-size line gets its own maxLine budget, so the number of chunks is not limited
        // by the head's budget.
        std::size_t budget = maxLine;
        const unsigned long long size = chunkSize(readLine(connection, budget));
        if (size == 0)
            break;
        if (!readExactly(connection, size, sink))
            return false;
        budget = maxLine;
        // The chunk data must be followed directly by an empty line, the CR LF that closes it.
        if (!readLine(connection, budget).empty())
            throw Error("Invalid chunk end");
    }
    // Trailer lines after the zero-size chunk are read and dropped up to the empty line; all of
    // them together share one maxHead budget.
    std::size_t budget = maxHead;
    while (!readLine(connection, budget).empty()) { }
    return true;
}

} // namespace

std::optional<std::string> ReplyHead::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (equalsIgnoringAsciiCase(key, name))
            return value;
    return std::nullopt;
}

std::vector<std::string> ReplyHead::values(std::string_view name) const
{
    std::vector<std::string> found;
    for (const auto& [key, value] : headers)
        if (equalsIgnoringAsciiCase(key, name))
            found.push_back(value);
    return found;
}

ReplyHead readReplyHead(TcpConnection& connection)
{
    // One budget spans every head, so a run of 100 replies cannot together exceed maxHead.
    std::size_t budget = maxHead;
    ReplyHead head = readOneHead(connection, budget);
    while (head.status == 100)
        head = readOneHead(connection, budget);
    return head;
}

bool readReplyBody(TcpConnection& connection, const ReplyHead& head, ReplyBodySink& sink)
{
    // An explicit "close" always wins. Otherwise HTTP/1.1 and later keep the connection by
    // default, and HTTP/1.0 keeps it only with a keep-alive token.
    const bool keepAlive = !hasToken(head, "Connection", "close")
        && (head.major > 1 || (head.major == 1 && head.minor >= 1)
            || hasToken(head, "Connection", "keep-alive"));
    // 1xx, 204 and 304 replies carry no body, so nothing is read.
    if (head.status < 200 || head.status == 204 || head.status == 304)
        return keepAlive;
    if (isChunked(head))
        return readChunked(connection, sink) && keepAlive;
    // With a Transfer-Encoding that does not end in chunked, the body runs to the close and the
    // connection cannot be reused.
    if (!head.values("Transfer-Encoding").empty()) {
        readUntilClose(connection, sink);
        return false;
    }
    // Content-Length is only consulted when there is no Transfer-Encoding.
    if (const auto length = contentLength(head))
        return readExactly(connection, *length, sink) && keepAlive;
    readUntilClose(connection, sink);
    return false;
}

} // namespace lumivane
