// HTTP replies, from a real loopback socket: whatever a server answers, a failed download
// leaves no file, a body is never longer than the reply, and no later request carries a
// header broken by CR, LF or NUL (cookies from Set-Cookie included).
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScriptedServer.h"
#include "online/HttpClient.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumivane::fuzz {
namespace {

bool mayLeaveLoopback(std::string_view reply)
{
    // Only a Location naming another host ("//host" or "http://host") leads elsewhere.
    std::string lower(reply);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower.find("location") != std::string::npos && lower.find("//") != std::string::npos;
}

void checkRequestHead(const std::string& head)
{
    require(head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0,
        "a request head ends with an empty line");
    for (std::size_t start = 0; start + 2 < head.size();) {
        const auto end = head.find("\r\n", start);
        const std::string_view line(head.data() + start, end - start);
        require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
            "no request header holds CR, LF or NUL");
        start = end + 2;
    }
}

void exchange(ScriptedServer& server, const test::TempDir& folder, std::string_view reply)
{
    NetworkTiming timing;
    timing.connectTimeout = std::chrono::milliseconds(5000);
    timing.connectStep = std::chrono::milliseconds(5);
    timing.readSlice = std::chrono::milliseconds(50);
    timing.readTimeout = std::chrono::milliseconds(2000);
    HttpClient client({}, timing);

    server.setReply(std::string(reply));
    const std::string file = folder.file("download");
    if (client.downloadToFile(server.url("/get/file?a=1"), file))
        require(std::filesystem::file_size(file) <= reply.size(), "a body fits in its reply");
    else
        require(!std::filesystem::exists(file), "a failed download leaves no file");
    try {
        const std::string body = client.postForm(server.url("/post"), {{"name", "value"}});
        require(body.size() <= reply.size(), "a body fits in its reply");
    } catch (const Error&) {
    }

    client.disconnect();
    server.setReply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
    require(
        client.postForm(server.url("/get/again"), {}) == "OK", "the client works after any reply");
    for (const std::string& head : server.takeRequestHeads())
        checkRequestHead(head);
}

} // namespace
} // namespace lumivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static lumivane::fuzz::ScriptedServer server;
    static const lumivane::test::TempDir folder;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (!lumivane::fuzz::mayLeaveLoopback(reply))
        lumivane::fuzz::exchange(server, folder, reply);
    return 0;
}
