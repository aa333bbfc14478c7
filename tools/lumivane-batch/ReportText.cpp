/*
 * Byte-level filters for text written to reports, terminals and HTML. sequenceLength is a strict
 * UTF-8 check. validUtf8 and terminalText walk the text with it and replace each bad byte on its
 * own. jsonString and htmlText escape the output of validUtf8 byte by byte. urlPath
 * percent-encodes raw bytes without checking UTF-8.
 */
#include "tools/lumivane-batch/ReportText.h"

#include <cstdio>

namespace lumivane::batch {

namespace {

// The UTF-8 bytes of U+FFFD.
constexpr const char* replacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at i, or 0 when it is not one
// (overlong forms, surrogates and values above U+10FFFF are not).
std::size_t sequenceLength(const std::string& text, std::size_t i)
{
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and leads of 0xF5 and up would exceed
    // U+10FFFF, so all of them give 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range is narrowed. After 0xE0 it must be at least 0xA0 (no overlong
        // form), and after 0xED at most 0x9F (no surrogates). After 0xF0 it must be at least 0x90,
        // and after 0xF4 at most 0x8F. So ED A0 80 gives 0.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // The length is checked first, so a sequence cut short at the end is never read past.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

std::string validUtf8(const std::string& text)
{
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        // A cut-short E2 82 gives two replacements: E2 fails for lack of a third byte, then 82 is
        // no lead byte.
        if (length == 0) {
            valid += replacement;
            ++i;
        } else {
            valid.append(text, i, length);
            i += length;
        }
    }
    return valid;
}

std::string terminalText(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool c0 = length == 1 && (lead < 0x20 || lead == 0x7F);
        // C1 controls U+0080 to U+009F are the two-byte forms C2 80 to C2 9F. Newlines and tabs
        // are C0 and also become "?".
        const bool c1
            = length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c0 || c1)
            shown += '?';
        else
            shown.append(text, i, length);
        i += length == 0 ? 1 : length;
    }
    return shown;
}

std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : validUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n')
            quoted += "\\n";
        else if (c == '\r')
            quoted += "\\r";
        else if (c == '\t')
            quoted += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else
            quoted += c;
    }
    return quoted + "\"";
}

std::string htmlText(const std::string& text)
{
    std::string escaped;
    for (const char c : validUtf8(text)) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        // Both quote kinds are escaped, so the text can sit in attributes quoted either way.
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string urlPath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // The hex digits are upper case: a space gives %20, "é" (C3 A9) gives %C3%A9, and "%"
        // gives %25. "/" stays as it is, so directories remain path segments.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

} // namespace lumivane::batch
