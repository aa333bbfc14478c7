#pragma once

#include <string>

namespace lumivane::batch {

/// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, so
/// JSON and HTML readers always get valid text.
std::string validUtf8(const std::string& text);

/// A JSON string literal of the text (made valid UTF-8 first).
std::string jsonString(const std::string& text);

/// The text made valid UTF-8 with the five markup characters escaped, safe in
/// element content and in quoted attribute values.
std::string htmlText(const std::string& text);

/// The text for a terminal: control characters (C0, DEL and C1, so escape
/// sequences too) and bytes that are not UTF-8 become "?", so a page's text
/// cannot move the cursor, retitle the terminal or hide lines.
std::string terminalText(const std::string& text);

/// A relative file path as a URL path: every byte other than letters, digits,
/// "-._~" and "/" percent-encoded.
std::string urlPath(const std::string& path);

} // namespace lumivane::batch
