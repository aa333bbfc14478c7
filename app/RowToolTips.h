#pragma once

#include "urllist/UrlRow.h"

#include <QSize>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace lumivane {

/// What hovering a row of the list shows: the thumbnail of a "Success" or "Skipped" row, read
/// from its file when first asked for, and the reason of an "Error" row. Tool tips are rich
/// text, so the reason, which the page or its server chose, is escaped, never markup.
class RowToolTips {
public:
    /// Where a row's thumbnail is and the largest size it is shown at, as the settings say now.
    struct Source {
        std::function<std::string(const UrlRow&)> thumbnailPath;
        std::function<QSize()> thumbnailSize;
    };

    explicit RowToolTips(Source source);

    /// Empty when the row has nothing to show (no file, no reason, another status).
    QString toolTip(const UrlRow& row);
    /// The thumbnail file of a row, as toolTip reads it.
    std::string thumbnailPath(const UrlRow& row) const { return m_source.thumbnailPath(row); }

    /// Drops the pictures of every row not listed, so only the rows in sight keep theirs.
    void keepOnly(const std::set<std::string>& paths);
    std::size_t cachedCount() const { return m_pictures.size(); }

private:
    struct Picture {
        std::filesystem::file_time_type modified;
        QSize limit;
        QString html;
    };

    QString thumbnailToolTip(const std::string& path);

    Source m_source;
    std::map<std::string, Picture> m_pictures;
};

/// Plain text as rich text that shows exactly those characters.
QString plainToolTip(const QString& text);

} // namespace lumivane
