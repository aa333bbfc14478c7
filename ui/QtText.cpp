#include "ui/QtText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lumivane {

namespace {

constexpr const char* windows1252 = "windows-1252";

QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

EightBitEncoding eightBitEncodingOf(std::string_view text)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = utf8.decode(bytesOf(text));
    return utf8.hasError() ? EightBitEncoding::Windows1252 : EightBitEncoding::Utf8;
}

QString toQt(const std::string& text)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8.decode(bytesOf(text));
    if (!utf8.hasError())
        return decoded;
    QStringDecoder ansi(windows1252);
    return ansi.decode(bytesOf(text));
}

std::string fromQt(const QString& text, EightBitEncoding as)
{
    if (as == EightBitEncoding::Windows1252) {
        QStringEncoder ansi(windows1252);
        const QByteArray encoded = ansi.encode(text);
        if (!ansi.hasError())
            return encoded.toStdString();
    }
    return text.toUtf8().toStdString();
}

} // namespace lumivane
