#include "app/RowToolTips.h"

#include "ui/QtText.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>

namespace lumivane {

namespace {

// A tool tip shows at most this many bytes of a reason: laying out megabytes would freeze it.
constexpr std::size_t maxReasonBytes = 2048;

// The picture scaled down to fit the limit, never up; PNG keeps it as it was drawn.
QString imageHtml(QImage image, QSize limit)
{
    if (limit.isValid() && (image.width() > limit.width() || image.height() > limit.height()))
        image = image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\">")
        .arg(QString::fromLatin1(png.toBase64()))
        .arg(image.width())
        .arg(image.height());
}

} // namespace

QString plainToolTip(const QString& text)
{
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

RowToolTips::RowToolTips(Source source)
    : m_source(std::move(source))
{
}

QString RowToolTips::toolTip(const UrlRow& row)
{
    if (row.status == status::error && !row.reason.empty())
        return plainToolTip(toQt(row.reason.substr(0, maxReasonBytes)));
    if (row.status == status::success || row.status == status::skipped)
        return thumbnailToolTip(m_source.thumbnailPath(row));
    return {};
}

// The cached picture is used while the file and the size limit stay as they were; a new
// run that rewrote the file, or a changed thumbnail size, reads it again.
QString RowToolTips::thumbnailToolTip(const std::string& path)
{
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
        m_pictures.erase(path);
        return {};
    }
    const QSize limit = m_source.thumbnailSize();
    const auto cached = m_pictures.find(path);
    if (cached != m_pictures.end() && cached->second.modified == modified
        && cached->second.limit == limit)
        return cached->second.html;
    QImageReader reader(toQt(path));
    const QImage image = reader.read();
    if (image.isNull()) {
        m_pictures.erase(path);
        return {};
    }
    auto& picture = m_pictures[path];
    picture = Picture {modified, limit, imageHtml(image, limit)};
    return picture.html;
}

void RowToolTips::keepOnly(const std::set<std::string>& paths)
{
    std::erase_if(m_pictures, [&](const auto& entry) { return !paths.contains(entry.first); });
}

} // namespace lumivane
