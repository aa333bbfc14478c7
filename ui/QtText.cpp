/*
 * Converts between the core's 8-bit std::string text and QString, trying UTF-8 first and falling
 * back to Windows-1252. eightBitEncodingOf reports which reading applies, so fromQt can write
 * edited text back in the same form.
 */
#include "ui/QtText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <utility>

namespace lumivane {

namespace {

constexpr const char* windows1252 = "windows-1252";

QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

// The text read as UTF-8; nothing when it is not valid UTF-8.
std::optional<QString> fromUtf8(std::string_view text)
{
    // A stateless decoder keeps nothing between calls, so an invalid or truncated sequence sets
    // hasError for this text alone.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8.decode(bytesOf(text));
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

EightBitEncoding eightBitEncodingOf(std::string_view text)
{
    return fromUtf8(text) ? EightBitEncoding::Utf8 : EightBitEncoding::Windows1252;
}

QString toQt(const std::string& text)
{
    if (auto decoded = fromUtf8(text))
        return std::move(*decoded);
    QStringDecoder ansi(windows1252);
    return ansi.decode(bytesOf(text));
}

std::string fromQt(const QString& text, EightBitEncoding as)
{
    // When some character has no Windows-1252 byte, the encoder reports an error and the text
    // falls through to UTF-8.
    if (as == EightBitEncoding::Windows1252) {
        QStringEncoder ansi(windows1252);
        const QByteArray encoded = ansi.encode(text);
        if (!ansi.hasError())
            return encoded.toStdString();
    }
    return text.toUtf8().toStdString();
}

} // namespace lumivane
