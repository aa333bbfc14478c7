#include "tools/lumivane-batch/GalleryReport.h"

#include "tools/lumivane-batch/ReportText.h"

namespace lumivane::batch {

namespace {

// The folder need not exist yet; a path the system cannot resolve is kept as given.
std::filesystem::path resolved(const std::string& file)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    const auto path = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : path;
}

// Filtering reads the tiles when the user acts, so it also works on a page
// whose run was interrupted before the closing markup was written.
constexpr const char* pageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>lumivane-batch gallery</title>
<style>
body { margin: 0; font: 13px/1.35 system-ui, sans-serif; background: #f4f4f4; color: #222; }
header { position: sticky; top: 0; z-index: 1; display: flex; gap: 12px; align-items: center;
  padding: 8px 12px; background: #fff; border-bottom: 1px solid #ccc; }
header h1 { font-size: 15px; margin: 0 12px 0 0; }
main { display: grid; gap: 10px; padding: 12px;
  grid-template-columns: repeat(auto-fill, minmax(var(--tile), 1fr)); }
.tile { margin: 0; padding: 6px; background: #fff; border: 1px solid #ddd; border-radius: 4px;
  content-visibility: auto; contain-intrinsic-size: auto var(--tile) auto calc(var(--thumb-h) + 90px);
  overflow-wrap: anywhere; }
.tile[hidden] { display: none; }
.tile img { display: block; width: 100%; height: auto; aspect-ratio: var(--ratio); background: #eee; }
.tile .none { display: flex; align-items: center; justify-content: center; aspect-ratio: var(--ratio);
  background: #eee; color: #888; }
.meta { font-weight: 600; margin-top: 4px; }
.Success .status { color: #1a7f37; }
.Error { border-color: #d33; } .Error .status, .error { color: #b00; }
.Skipped .status, .Pending .status { color: #777; }
.url, .final { font-family: ui-monospace, monospace; font-size: 12px; }
</style>
<script>
document.addEventListener("DOMContentLoaded", function () {
  var status = document.getElementById("status");
  var search = document.getElementById("search");
  var count = document.getElementById("count");
  var tiles = [], texts = [];
  function apply() {
    var want = status.value, text = search.value.toLowerCase(), shown = 0;
    if (!tiles.length) {
      tiles = document.querySelectorAll("main .tile");
      for (var k = 0; k < tiles.length; ++k) texts.push(tiles[k].textContent.toLowerCase());
    }
    for (var i = 0; i < tiles.length; ++i) {
      var tile = tiles[i];
      var show = (!want || tile.dataset.status === want)
        && (!text || texts[i].indexOf(text) >= 0);
      tile.hidden = !show;
      if (show) ++shown;
    }
    count.textContent = shown + " of " + tiles.length + " shown";
  }
  status.addEventListener("change", apply);
  search.addEventListener("input", apply);
  apply();
});
</script>
</head>
<body>
<header>
<h1>lumivane-batch gallery</h1>
<label>Status <select id="status">
<option value="">All</option>
<option>Success</option>
<option>Error</option>
<option>Skipped</option>
<option>Pending</option>
</select></label>
<label>Search <input id="search" type="search" placeholder="URL, title, ID or error"></label>
<span id="count"></span>
</header>
)";

std::string line(const std::string& cssClass, const std::string& text)
{
    if (text.empty())
        return {};
    return "<div class=\"" + cssClass + "\">" + htmlText(text) + "</div>\n";
}

} // namespace

GalleryReport::GalleryReport(
    std::ostream& out, const std::string& galleryFile, int thumbWidth, int thumbHeight)
    : m_out(out)
    , m_folder(resolved(galleryFile).parent_path())
    , m_thumbWidth(thumbWidth)
    , m_thumbHeight(thumbHeight)
{
    m_out << pageHead << "<main style=\"--tile: " << m_thumbWidth
          << "px; --thumb-h: " << m_thumbHeight << "px; --ratio: " << m_thumbWidth << " / "
          << m_thumbHeight << "\">\n";
    flushChecked(m_out);
}

void GalleryReport::write(const RowResult& result)
{
    const std::string status = htmlText(result.status);
    m_out << "<figure class=\"tile " << status << "\" data-status=\"" << status << "\">\n";
    if (result.file.empty()) {
        m_out << "<div class=\"none\">no thumbnail</div>\n";
    } else {
        const std::string href = htmlText(link(result.file));
        m_out << "<a href=\"" << href << "\"><img loading=\"lazy\" decoding=\"async\" src=\""
              << href << "\" width=\"" << m_thumbWidth << "\" height=\"" << m_thumbHeight
              << "\" alt=\"\"></a>\n";
    }
    std::string meta
        = "#" + htmlText(result.number) + " \xC2\xB7 <span class=\"status\">" + status + "</span>";
    if (result.page.httpStatus)
        meta += " \xC2\xB7 HTTP " + std::to_string(*result.page.httpStatus);
    m_out << "<figcaption>\n<div class=\"meta\">" << meta << "</div>\n" << line("url", result.url);
    if (result.page.finalUrl != result.url)
        m_out << line("final", result.page.finalUrl);
    m_out << line("title", result.page.title) << line("error", result.error)
          << "</figcaption>\n</figure>\n";
    flushChecked(m_out);
}

void GalleryReport::finish()
{
    m_out << "</main>\n</body>\n</html>\n";
    flushChecked(m_out);
}

std::string GalleryReport::link(const std::string& file) const
{
    return urlPath(resolved(file).lexically_relative(m_folder).generic_string());
}

} // namespace lumivane::batch
