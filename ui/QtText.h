#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace lumivane {

/// How 8-bit text reads: profiles and news services written on Windows use Windows-1252.
enum class EightBitEncoding { Utf8, Windows1252 };

/// Utf8 when the bytes are valid UTF-8 (plain ASCII included), else Windows1252.
EightBitEncoding eightBitEncodingOf(std::string_view text);

/// The one conversion of the core's 8-bit text for Qt: UTF-8 when the bytes are valid UTF-8,
/// else Windows-1252 (its five undefined bytes read as the C1 controls of the same number).
QString toQt(const std::string& text);

/// Back to 8-bit, written as the text it replaces was read (see eightBitEncodingOf): UTF-8, or
/// Windows-1252 when every character fits in it, else UTF-8.
std::string fromQt(const QString& text, EightBitEncoding as = EightBitEncoding::Utf8);

} // namespace lumivane
