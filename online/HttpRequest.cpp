/*
 * Builds the text of a request head: headerLine formats one header and refuses values that would
 * break the line, and requestHead joins the request line and the headers in a fixed order, ending
 * with the empty line before the body.
 */
#include "online/HttpRequest.h"

#include "platform/Error.h"

namespace lumivane {

// Only the value is checked; the name is used as given.
std::string headerLine(const std::string& name, const std::string& value)
{
    // A line end or NUL in a value would let the server read a header of its own choosing.
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw Error("Header " + name + " holds a line end or NUL");
    return name + ": " + value + "\r\n";
}

std::string requestHead(const std::string& method, const std::string& path,
    const std::string& version, const RequestHeaders& headers)
{
    std::string head = method + " " + path + " " + version + "\r\n";
    if (!headers.connection.empty())
        head += headerLine("Connection", headers.connection);
    head += headerLine("Content-Type", headers.contentType);
    // Zero still writes "Content-Length: 0"; only a negative length leaves the line out.
    if (headers.contentLength >= 0)
        head += headerLine("Content-Length", std::to_string(headers.contentLength));
    head += headerLine("Host", headers.host);
    // Fixed values pass through the same headerLine check as the caller's values.
    head += headerLine("Accept", "text/html, */*");
    head += headerLine("User-Agent", "Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)");
    if (!headers.cookie.empty())
        head += headerLine("Cookie", headers.cookie);
    return head + "\r\n";
}

} // namespace lumivane
