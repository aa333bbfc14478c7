#pragma once

#include "tools/lumivane-batch/ReportWriter.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

namespace lumivane::batch {

/// A self-contained HTML page of the run's thumbnails: one tile per row with
/// its number, URL, title, status, HTTP status and error; a filter by status or
/// blank thumbnails, a text search, groups of similar thumbnails shown folded
/// behind their first one, sorting by status, time or group, and keys (arrows
/// move, Enter opens the thumbnail at full size, "/" searches). Tiles are appended and flushed as
/// rows end, and the page needs no closing markup to work, so an interrupted run leaves a usable
/// page. Images load lazily and link to the thumbnails relative to the page.
class GalleryReport : public ReportSink {
public:
    GalleryReport(
        std::ostream& out, const std::string& galleryFile, int thumbWidth, int thumbHeight);
    void write(const RowResult& result) override;
    void finish() override;

private:
    std::string link(const std::string& file) const;
    std::string joinGroups(std::uint64_t hash);

    std::ostream& m_out;
    std::filesystem::path m_folder;
    int m_thumbWidth;
    int m_thumbHeight;
    long long m_tiles = 0;
    std::vector<std::uint64_t> m_hashes; ///< of the tiles with a thumbnail
    std::vector<long long> m_hashTiles; ///< their tiles
    std::vector<std::size_t> m_parent; ///< of each hash, towards its group's first
};

} // namespace lumivane::batch
