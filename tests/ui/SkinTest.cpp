/*
 * `gunzip` inflates gzip data within an output limit, and `SkinData` manages the style sheet.
 * `SkinData` starts from the built-in sheet, can replace it with one read from a gzip-compressed
 * file, and applies it to the whole application. The local `gzip` helper builds test input with
 * zlib. Every picture the built-in sheet names is checked against its double-size version. The
 * test that applies a sheet clears the application style sheet afterwards so later tests start
 * unstyled.
 */
#include "ui/Gunzip.h"
#include "ui/SkinData.h"

#include "tests/support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <zlib.h>

namespace lumivane {
namespace {

using test::TempDir;
using test::writeFile;

// Compresses the text as one gzip member in a single deflate call; `16 + MAX_WBITS` selects the
// gzip wrapper, and the buffer is sized by `deflateBound` so `Z_FINISH` completes in one pass.
std::string gzip(const std::string& text)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Shrinks the buffer to the bytes actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(Gunzip, InflatesGzipAndRejectsEverythingElse)
{
    const std::string sheet = "QPushButton { color: red; }";
    EXPECT_EQ(gunzip(gzip(sheet), 1000), sheet);
    // Two concatenated gzip members decode to the joined text.
    EXPECT_EQ(gunzip(gzip("a") + gzip("b"), 1000), "ab");

    const std::string compressed = gzip(sheet);
    // Dropping the last 6 bytes cuts into the 8-byte gzip trailer (CRC and length), so the stream
    // is incomplete and rejected.
    EXPECT_EQ(gunzip(compressed.substr(0, compressed.size() - 6), 1000), std::nullopt);
    EXPECT_EQ(gunzip(sheet, 1000), std::nullopt) << "plain text is not a skin file";
    EXPECT_EQ(gunzip("", 1000), std::nullopt);
    // Bytes after a complete member make the whole input invalid rather than being ignored.
    EXPECT_EQ(gunzip(compressed + "garbage", 1000), std::nullopt);
    // The second argument caps the output size: 5000 inflated bytes against a cap of 4999 is
    // rejected.
    EXPECT_EQ(gunzip(gzip(std::string(5000, 'x')), 4999), std::nullopt);
}

TEST(SkinData, StartsWithTheBuiltInSkin)
{
    SkinData skin;
    EXPECT_FALSE(builtinSkin().trimmed().isEmpty());
    EXPECT_EQ(skin.styleSheet(), builtinSkin());
    EXPECT_TRUE(builtinSkin().contains(QStringLiteral("QPushButton")));
}

// A window scaled by two draws each picture of the skin from its "@2x" file, which the
// style sheet finds beside the named one: nothing is enlarged and blurred.
TEST(SkinData, EveryPictureOfTheBuiltInSkinHasATwiceAsLargeVersion)
{
    // Matches only resource paths (those starting with a colon) and captures the name without
    // ".png", so "@2x.png" can be appended to the same name.
    const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\.png\\)"));
    int pictures = 0;
    for (const auto& match : url.globalMatch(builtinSkin())) {
        const QString name = match.captured(1);
        SCOPED_TRACE(name.toStdString());
        const QImage single(name + QStringLiteral(".png"));
        const QImage twice(name + QStringLiteral("@2x.png"));
        ASSERT_FALSE(single.isNull());
        ASSERT_FALSE(twice.isNull());
        EXPECT_EQ(twice.size(), single.size() * 2);
        ++pictures;
    }
    // Guards against a pattern that never matches, which would let the loop pass without checking
    // anything.
    EXPECT_GT(pictures, 0);
}

TEST(SkinData, ACompressedSheetReplacesTheSkinForEveryWindow)
{
    TempDir dir;
    const std::string sheet = "QPushButton { color: #123456; }";
    writeFile(dir.file("mainskin.dat"), gzip(sheet));
    SkinData skin;
    ASSERT_TRUE(skin.loadFromCompressedFile(dir.file("mainskin.dat")));
    EXPECT_EQ(skin.styleSheet(), QString::fromStdString(sheet));
    skin.apply();
    EXPECT_EQ(qApp->styleSheet(), QString::fromStdString(sheet));
    // Resets the application style sheet so later tests start unstyled.
    qApp->setStyleSheet({});
}

TEST(SkinData, UnusableFilesKeepTheCurrentSkin)
{
    TempDir dir;
    // Each file fails for a different reason: no data, a gzip header followed by junk,
    // uncompressed text, and a valid gzip whose sheet is only whitespace.
    const struct {
        const char* name;
        std::string bytes;
    } unusable[] = {
        {"empty file", ""},
        {"garbage", std::string("\x1f\x8b\x08\x00garbage-after-a-gzip-magic", 30)},
        {"plain style sheet", "QWidget { color: red; }"},
        {"blank sheet", gzip("  \r\n\t ")},
    };
    for (const auto& file : unusable) {
        SCOPED_TRACE(file.name);
        writeFile(dir.file("mainskin.dat"), file.bytes);
        // A fresh `SkinData` per case, so each check starts from the built-in sheet.
        SkinData skin;
        EXPECT_FALSE(skin.loadFromCompressedFile(dir.file("mainskin.dat")));
        EXPECT_EQ(skin.styleSheet(), builtinSkin());
    }
    SkinData skin;
    // A missing file is also a failure that leaves the built-in skin in place.
    EXPECT_FALSE(skin.loadFromCompressedFile(dir.file("missing.dat")));
    EXPECT_EQ(skin.styleSheet(), builtinSkin());
}

} // namespace
} // namespace lumivane
