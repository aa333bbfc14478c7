/*
 * `toQt` decodes bytes as UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise, and
 * `eightBitEncodingOf` reports which one applies. `fromQt` with that encoding gives back the
 * original bytes. A table of cases drives the round-trip test, and a second test covers text that
 * Windows-1252 cannot hold.
 */
#include "ui/QtText.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    QString text;
    EightBitEncoding encoding;
};

// In the cut-sequence case a lone lead byte makes the whole string invalid UTF-8, so it falls back
// to Windows-1252, where that byte reads as Ã.
const TextCase textCases[] = {
    {"ASCII", "cafe \"quoted\"", QStringLiteral("cafe \"quoted\""), EightBitEncoding::Utf8},
    {"UTF-8 accents and euro", "caf\xC3\xA9 \xE2\x82\xAC 5", QStringLiteral(u"café € 5"),
        EightBitEncoding::Utf8},
    {"UTF-8 curly quotes", "\xE2\x80\x9Chi\xE2\x80\x9D", QStringLiteral(u"“hi”"),
        EightBitEncoding::Utf8},
    {"Windows-1252 accent", "caf\xE9", QStringLiteral(u"café"), EightBitEncoding::Windows1252},
    {"Windows-1252 euro and curly quotes", "\x80 \x93hi\x94", QStringLiteral(u"€ “hi”"),
        EightBitEncoding::Windows1252},
    {"Windows-1252 undefined bytes", "a\x81z\x8D", QStringLiteral(u"a\u0081z\u008D"),
        EightBitEncoding::Windows1252},
    {"cut UTF-8 sequence", "caf\xC3", QStringLiteral(u"cafÃ"), EightBitEncoding::Windows1252},
    {"empty", "", QString(), EightBitEncoding::Utf8},
};

TEST(QtText, ReadsUtf8WhenValidElseWindows1252AndWritesBackTheSameBytes)
{
    for (const auto& c : textCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toQt(c.bytes), c.text);
        EXPECT_EQ(eightBitEncodingOf(c.bytes), c.encoding);
        // Re-encoding with the detected encoding must give back exactly the input bytes.
        EXPECT_EQ(fromQt(toQt(c.bytes), eightBitEncodingOf(c.bytes)), c.bytes);
    }
}

TEST(QtText, TextThatDoesNotFitWindows1252IsWrittenAsUtf8)
{
    EXPECT_EQ(fromQt(QStringLiteral(u"café"), EightBitEncoding::Windows1252), "caf\xE9");
    // One character outside Windows-1252 makes the whole string UTF-8, including the é that alone
    // would have been written as a single byte.
    EXPECT_EQ(fromQt(QStringLiteral(u"café 中"), EightBitEncoding::Windows1252),
        "caf\xC3\xA9 \xE4\xB8\xAD");
    // With no encoding argument, `fromQt` writes UTF-8.
    EXPECT_EQ(fromQt(QStringLiteral(u"€")), "\xE2\x82\xAC") << "typed text is UTF-8";
}

} // namespace
} // namespace lumivane
