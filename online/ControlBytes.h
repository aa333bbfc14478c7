#pragma once

#include <algorithm>
#include <string_view>

namespace lumivane {

/// Whether text holds a control byte other than tab (below 0x20, or DEL): such a byte in a
/// header line or a cookie could end a line early or travel into a later request.
inline bool hasControlByte(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

} // namespace lumivane
