/*
 * Tests HttpClient against servers that stall, trickle bytes, send bodies or heads without end, or
 * set bad or too many cookies, and against a download started from its own pump. quickTiming
 * shortens the waits. held and trickled build replies that stay open or repeat a piece.
 * expectCleanHead and cookieLineOf read the raw request bytes the server recorded. The read
 * timeout is what these cases measure: a reply that keeps arriving steadily outlasts one read
 * period, while a silent or one-piece-at-a-time server fails with "timed out", and time spent in
 * the pump is not counted against the server.
 */
#include "online/HttpClient.h"
#include "platform/Error.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace lumivane {
namespace {

using test::RawHttpServer;
using namespace std::chrono_literals;

/// Short waits, so that every hostile case ends within a second or so.
NetworkTiming quickTiming()
{
    // With a 200 ms read timeout and 50 ms slices, the pump gets several calls before a silent
    // server is given up on.
    NetworkTiming timing;
    timing.connectTimeout = 5s;
    timing.readSlice = 50ms;
    timing.readTimeout = 200ms;
    return timing;
}

RawHttpServer::Reply held(std::string bytes)
{
    // Only the given bytes are sent, then the connection stays open, so the client never sees an
    // end.
    RawHttpServer::Reply reply {std::move(bytes)};
    reply.holdOpen = true;
    return reply;
}

RawHttpServer::Reply trickled(std::string bytes, std::string piece)
{
    RawHttpServer::Reply reply {std::move(bytes), true, false, std::move(piece)};
    // The piece is sent again every 5 ms: one byte each time is 200 bytes a second, so a
    // million-byte body would take about 5000 s to finish.
    reply.repeatPause = 5ms;
    return reply;
}

/// The head lines of a recorded request: none may be folded or hold a control byte.
void expectCleanHead(const std::string& request)
{
    // Only lines before the blank line are checked; a missing blank line fails the assertion and
    // stops this helper.
    const auto headEnd = request.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << request;
    std::size_t start = 0;
    while (start < headEnd) {
        const auto end = request.find("\r\n", start);
        const std::string line = request.substr(start, end - start);
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ') << "folded: " << line;
        EXPECT_NE(line.front(), '\t') << "folded: " << line;
        // Tab counts as a control byte here too, since it is below 0x20.
        for (const char c : line)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << line;
        start = end + 2;
    }
}

std::string cookieLineOf(const std::string& request)
{
    const auto at = request.find("\r\nCookie: ");
    if (at == std::string::npos)
        return {};
    // The result starts at the header name and stops before its CRLF; with no Cookie header it is
    // empty.
    return request.substr(at + 2, request.find("\r\n", at + 2) - at - 2);
}

TEST(HttpClientHostile, ServersThatStallOrTrickleFailByTheReadDeadline)
{
    const struct {
        const char* name;
        RawHttpServer::Reply reply;
    } cases[] = {
        {"silent", held("")},
        {"a head cut off halfway", held("HTTP/1.1 200 OK\r\nContent-Le")},
        {"a Content-Length that never arrives",
            held("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\nstart")},
        {"a chunk that never ends",
            held("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\nabc")},
        {"one body byte at a time",
            trickled("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n", "x")},
        {"one header line at a time", trickled("HTTP/1.1 200 OK\r\n", "X: y\r\n")},
    };
    // Each case gets its own server and two copies of the reply, one for the POST and one for the
    // download.
    for (const auto& c : cases) {
        RawHttpServer server;
        server.addReply(c.reply);
        server.addReply(c.reply);
        int pumped = 0;
        // A client that waited on without end is stopped here, and fails the checks below.
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        HttpClient* self = nullptr;
        HttpClient client(
            [&] {
                ++pumped;
                if (std::chrono::steady_clock::now() > giveUp)
                    self->disconnect();
            },
            quickTiming());
        self = &client;
        try {
            client.postForm(server.url("/p"), {{"a", "b"}});
            ADD_FAILURE() << c.name << ": the POST succeeded";
        } catch (const Error& error) {
            // The failure must come from the read deadline, seen in a message holding "timed out",
            // not from some other error.
            EXPECT_NE(std::string(error.what()).find("timed out"), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_GT(pumped, 0) << c.name << ": the pump must run while the client waits";

        test::TempDir folder;
        const std::string target = folder.file("target");
        EXPECT_FALSE(client.downloadToFile(server.url("/d"), target)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
        // Even the request that timed out must have been sent with a well-formed head.
        expectCleanHead(server.requests().at(0).bytes);
    }
}

TEST(HttpClientHostile, ASlowButSteadyReplyOutlastsTheReadPeriod)
{
    // 40 KiB in 4 KiB pieces, each read period bringing more than its share: the reply
    // takes longer than one period and still arrives whole.
    const std::string piece(4096, 'p');
    RawHttpServer::Reply reply {
        "HTTP/1.1 200 OK\r\nContent-Length: 40960\r\nConnection: close\r\n\r\n", true, false,
        piece};
    // Ten pieces 40 ms apart take about 400 ms, twice the 200 ms read timeout, yet no gap is
    // longer than it.
    reply.repeatPause = 40ms;
    RawHttpServer server;
    server.addReply(reply);
    HttpClient client({}, quickTiming());
    std::string expected;
    for (int i = 0; i < 10; ++i)
        expected += piece;
    EXPECT_EQ(client.postForm(server.url("/slow"), {}), expected);
}

TEST(HttpClientHostile, TimeInThePumpDoesNotCountAgainstTheServer)
{
    RawHttpServer server;
    server.addReply(RawHttpServer::Reply {RawHttpServer::reply(200, "late"), true, true});
    bool dialogShown = false;
    HttpClient client(
        [&] {
            // Only the first pump run releases the reply and sleeps; the 600 ms spent there must
            // not count as the server being silent.
            if (dialogShown)
                return;
            dialogShown = true;
            server.release();
            // A modal dialog the user keeps open for longer than a read period.
            std::this_thread::sleep_for(quickTiming().readTimeout * 3);
        },
        quickTiming());
    EXPECT_EQ(client.postForm(server.url("/p"), {}), "late");
    EXPECT_TRUE(dialogShown);
}

TEST(HttpClientHostile, ARefusedSetCookieNeverReachesALaterRequest)
{
    RawHttpServer server;
    // The bare CR makes the first request fail and its cookie is not kept, so the second request
    // carries no Cookie line and only the third carries good=1.
    server.addReply(RawHttpServer::reply(200, "x", "Set-Cookie: sid=1\rX-Injected: yes\r\n"));
    server.addReply(RawHttpServer::reply(200, "x", "Set-Cookie: good=1\r\n"));
    server.addReply(RawHttpServer::reply(200, "x"));
    HttpClient client;
    EXPECT_THROW(client.postForm(server.url("/a"), {}), Error);
    client.postForm(server.url("/b"), {});
    client.postForm(server.url("/c"), {});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(cookieLineOf(requests[1].bytes), "");
    EXPECT_EQ(cookieLineOf(requests[2].bytes), "Cookie: good=1");
    for (const auto& request : requests)
        expectCleanHead(request.bytes);
}

TEST(HttpClientHostile, FiveThousandCookiesLeaveOneLineOfTheNewestFifty)
{
    // Two replies of 2,500 cookies each, as much as a reply head may hold.
    RawHttpServer server;
    // All 5000 cookies are for one host, so the 50-per-domain limit keeps c4950 to c4999, sent by
    // the third request as one line in the order they were set.
    for (int reply = 0; reply < 2; ++reply) {
        std::string headers;
        for (int i = reply * 2500; i < (reply + 1) * 2500; ++i)
            headers += "Set-Cookie: c" + std::to_string(i) + "=v\r\n";
        server.addReply(RawHttpServer::reply(200, "x", headers));
    }
    server.addReply(RawHttpServer::reply(200, "x"));
    HttpClient client;
    for (const char* path : {"/one", "/two", "/three"})
        client.postForm(server.url(path), {});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    std::string newest;
    for (int i = 4950; i < 5000; ++i)
        newest += (newest.empty() ? "" : "; ") + ("c" + std::to_string(i)) + "=v";
    EXPECT_EQ(cookieLineOf(requests[2].bytes), "Cookie: " + newest);
    expectCleanHead(requests[2].bytes);
}

TEST(HttpClientHostile, EndlessRedirectAndErrorBodiesAreCutShort)
{
    const std::string endless(4096, 'z');
    const struct {
        const char* name;
        std::string framing;
        std::string repeat;
    } bodies[] = {
        {"until close", "\r\n", endless},
        {"huge Content-Length", "Content-Length: 1000000000000\r\n\r\n", endless},
        {"endless chunks", "Transfer-Encoding: chunked\r\n\r\n", "1000\r\n" + endless + "\r\n"},
    };
    for (const auto& body : bodies) {
        RawHttpServer server;
        // Each redirect is followed by an "arrived" reply, so the client must stop reading the
        // redirect body, whatever its framing, and go on to Location. Two redirects, two
        // follow-ups and the 404 make 5 requests.
        const RawHttpServer::Reply redirect {
            "HTTP/1.1 302 Found\r\nLocation: /next\r\n" + body.framing, true, false, body.repeat};
        for (int i = 0; i < 2; ++i) {
            server.addReply(redirect);
            server.addReply(RawHttpServer::reply(200, "arrived"));
        }
        server.addReply(RawHttpServer::Reply {
            "HTTP/1.1 404 Not Found\r\n" + body.framing, true, false, body.repeat});
        // A client that read on without end is stopped here, and fails the checks below.
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        HttpClient* self = nullptr;
        HttpClient client([&] {
            if (std::chrono::steady_clock::now() > giveUp)
                self->disconnect();
        });
        self = &client;
        EXPECT_EQ(client.postForm(server.url("/p"), {}), "arrived") << body.name;
        test::TempDir folder;
        EXPECT_TRUE(client.downloadToFile(server.url("/d"), folder.file("f"))) << body.name;
        EXPECT_EQ(test::readFile(folder.file("f")), "arrived") << body.name;
        try {
            client.postForm(server.url("/missing"), {});
            ADD_FAILURE() << body.name << ": a 404 succeeded";
        } catch (const Error& error) {
            // The error text is only the status line, so the 404 body, which never ends, is not
            // read into the message.
            EXPECT_STREQ(error.what(), "HTTP/1.1 404 Not Found") << body.name;
        }
        EXPECT_EQ(server.requests().size(), 5u) << body.name;
    }
}

TEST(HttpClientHostile, ANestedDownloadLeavesTheRunningDownloadAndItsFileAlone)
{
    RawHttpServer server;
    server.addReply(RawHttpServer::Reply {RawHttpServer::reply(200, "outer body"), true, true});
    server.addReply(RawHttpServer::reply(200, "inner body"));
    test::TempDir folder;
    const std::string target = folder.file("mainappupdate.inf");
    HttpClient* self = nullptr;
    int nestedCalls = 0;
    bool nestedResult = true;
    HttpClient client([&] {
        // The check fires on the second pump run; the nested download aims at the same file and
        // must fail without touching what the outer download writes.
        if (nestedCalls++ == 1) {
            nestedResult = self->downloadToFile(server.url("/inner"), target);
            server.release();
        }
    });
    self = &client;
    EXPECT_TRUE(client.downloadToFile(server.url("/outer"), target));
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(test::readFile(target), "outer body");
    // One request shows the nested download never connected, so the second queued reply is never
    // used.
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
} // namespace lumivane
