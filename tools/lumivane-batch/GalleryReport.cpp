/*
 * Writes an HTML gallery of thumbnails as rows finish. The constructor writes the page head and
 * opens the template, each write call appends one tile figure, and finish closes the document, so
 * the calls must come in that order. Each tile links its thumbnail relative to the gallery's own
 * folder. Tiles also carry the hash data the page's script needs. joinGroups keeps a union-find
 * over all hashes seen so far and tells each tile which earlier groups it merged. The script
 * replays those merges to show the same groups of similar thumbnails.
 */
#include "tools/lumivane-batch/GalleryReport.h"

#include "tools/lumivane-batch/ReportText.h"

#include <algorithm>
#include <bit>

namespace lumivane::batch {

namespace {

// The folder need not exist yet; a path the system cannot resolve is kept as given.
std::filesystem::path resolved(const std::string& file)
{
    // If weakly_canonical reports an error, the plain absolute path is normalized instead. The
    // gallery folder and each thumbnail go through this same function, so lexically_relative
    // compares paths of the same form.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    const auto path = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : path;
}

// The tiles are written inside a template, which the browser parses without laying
// out; the page's script reads them when the page has loaded, so filtering, grouping
// and sorting also work on a page whose run was interrupted before the closing markup.
// A tile's data-near names a tile of each group its thumbnail joined, so the
// page makes the groups without comparing every pair itself.
constexpr const char* pageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>lumivane-batch gallery</title>
<style>
body { margin: 0; font: 13px/1.35 system-ui, sans-serif; background: #f4f4f4; color: #222; }
header { position: sticky; top: 0; z-index: 1; display: flex; flex-wrap: wrap; gap: 12px;
  align-items: center; padding: 8px 12px; background: #fff; border-bottom: 1px solid #ccc; }
header h1 { font-size: 15px; margin: 0 12px 0 0; }
.keys { color: #666; }
main { display: grid; gap: 10px; padding: 12px;
  grid-template-columns: repeat(auto-fill, minmax(var(--tile), 1fr)); }
.tile { margin: 0; padding: 6px; background: #fff; border: 1px solid #ddd; border-radius: 4px;
  content-visibility: auto; contain-intrinsic-size: auto var(--tile) auto calc(var(--thumb-h) + 90px);
  overflow-wrap: anywhere; }
.tile[hidden] { display: none; }
.tile.sel { outline: 3px solid #1f6feb; outline-offset: 1px; }
.tile img { display: block; width: 100%; height: auto; aspect-ratio: var(--ratio); background: #eee; }
.tile .none { display: flex; align-items: center; justify-content: center; aspect-ratio: var(--ratio);
  background: #eee; color: #888; }
.meta { font-weight: 600; margin-top: 4px; }
.Success .status { color: #1a7f37; }
.Error { border-color: #d33; } .Error .status, .error { color: #b00; }
.Skipped .status, .Pending .status { color: #777; }
.blank-mark { color: #9a6700; }
.similar { margin-top: 4px; font: inherit; cursor: pointer; }
.member { border-style: dashed; }
.url, .final { font-family: ui-monospace, monospace; font-size: 12px; }
</style>
<script>
document.addEventListener("DOMContentLoaded", function () {
  var main = document.querySelector("main");
  var rows = document.getElementById("rows");
  var more = document.createElement("div");
  var status = document.getElementById("status");
  var sort = document.getElementById("sort");
  var search = document.getElementById("search");
  var count = document.getElementById("count");
  var tiles = [], texts = [], group = [], size = [], open = {}, current = null;
  var sequence = [], rendered = 0;
  function read() {
    tiles = Array.prototype.slice.call(rows.content.querySelectorAll(".tile"));
    rows.remove();
    main.after(more);
    var parent = tiles.map(function (tile, i) { return i; });
    function root(i) {
      while (parent[i] !== i) i = parent[i] = parent[parent[i]];
      return i;
    }
    tiles.forEach(function (tile, i) {
      sequence.push(i);
      texts.push(tile.textContent.toLowerCase());
      (tile.dataset.near || "").split(" ").forEach(function (near) {
        if (!near || +near >= i) return;
        var a = root(i), b = root(+near);
        if (a !== b) parent[Math.max(a, b)] = Math.min(a, b);
      });
    });
    tiles.forEach(function (tile, i) {
      group.push(root(i));
      size[group[i]] = (size[group[i]] || 0) + 1;
    });
    tiles.forEach(function (tile, i) {
      if (size[group[i]] < 2) return;
      if (group[i] !== i) {
        tile.classList.add("member");
        return;
      }
      var button = document.createElement("button");
      button.className = "similar";
      button.textContent = (size[i] - 1) + " similar";
      button.addEventListener("click", function () {
        open[i] = !open[i];
        button.setAttribute("aria-expanded", open[i] ? "true" : "false");
        apply();
      });
      tile.querySelector("figcaption").appendChild(button);
    });
  }
  // Only the tiles up to a little below the window are in the document: ten thousand
  // live tiles take seconds to lay out, and every filter step would lay them out again.
  function fill() {
    while (rendered < sequence.length
        && more.getBoundingClientRect().top < window.innerHeight * 3) {
      var batch = document.createDocumentFragment(), shown = 0;
      while (rendered < sequence.length && shown < 60) {
        var tile = tiles[sequence[rendered++]];
        if (!tile.hidden) ++shown;
        batch.appendChild(tile);
      }
      main.appendChild(batch);
    }
  }
  function refill() {
    main.textContent = "";
    rendered = 0;
    fill();
  }
  function apply() {
    if (!tiles.length) read();
    var want = status.value, text = search.value.toLowerCase(), shown = 0;
    for (var i = 0; i < tiles.length; ++i) {
      var tile = tiles[i];
      var show = (!want || (want === "Blank" ? tile.dataset.blank === "true"
          : tile.dataset.status === want))
        && (!text || texts[i].indexOf(text) >= 0)
        && (group[i] === i || open[group[i]] || want || text);
      tile.hidden = !show;
      if (show) ++shown;
    }
    count.textContent = shown + " of " + tiles.length + " shown";
    refill();
    if (current && (current.hidden || !main.contains(current))) select(null);
  }
  function order() {
    var key = sort.value, rank = {Error: 1, Pending: 2, Skipped: 3, Success: 4};
    sequence.sort(function (i, j) {
      var a = tiles[i], b = tiles[j], d = 0;
      if (key === "status") d = (rank[a.dataset.status] || 5) - (rank[b.dataset.status] || 5);
      else if (key === "time") d = b.dataset.millis - a.dataset.millis;
      else if (key === "group") d = size[group[j]] - size[group[i]] || group[i] - group[j];
      return d || i - j;
    });
  }
  function select(tile) {
    if (current) current.classList.remove("sel");
    current = tile;
    if (tile) {
      tile.classList.add("sel");
      tile.scrollIntoView({block: "nearest"});
      fill();
    }
  }
  function shownTiles() {
    return Array.prototype.filter.call(main.children, function (t) { return !t.hidden; });
  }
  document.addEventListener("keydown", function (event) {
    var typing = event.target === search || event.target === status || event.target === sort;
    if (event.key === "/" && !typing) {
      event.preventDefault();
      search.focus();
      return;
    }
    if (event.key === "Escape" && typing) event.target.blur();
    if (typing || event.altKey || event.ctrlKey || event.metaKey) return;
    var list = shownTiles();
    if (event.key === "Enter" && current) {
      var link = current.querySelector("a");
      if (link) window.open(link.href, "_blank");
      return;
    }
    var step = {ArrowLeft: -1, ArrowRight: 1}[event.key] || 0;
    if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      var across = 0;
      while (across < list.length && list[across].offsetTop === list[0].offsetTop) ++across;
      step = (event.key === "ArrowUp" ? -1 : 1) * Math.max(across, 1);
    }
    if (!step || !list.length) return;
    event.preventDefault();
    var at = list.indexOf(current);
    select(list[at < 0 ? 0 : Math.max(0, Math.min(list.length - 1, at + step))]);
  });
  main.addEventListener("click", function (event) {
    var tile = event.target.closest(".tile");
    if (tile && !event.target.closest("a, button")) select(tile);
  });
  status.addEventListener("change", apply);
  search.addEventListener("input", apply);
  sort.addEventListener("change", function () {
    order();
    apply();
  });
  window.addEventListener("scroll", fill, {passive: true});
  window.addEventListener("resize", fill);
  apply();
});
</script>
</head>
<body>
<header>
<h1>lumivane-batch gallery</h1>
<label>Show <select id="status">
<option value="">All</option>
<option>Success</option>
<option>Error</option>
<option>Skipped</option>
<option>Pending</option>
<option>Blank</option>
</select></label>
<label>Sort by <select id="sort">
<option value="">List order</option>
<option value="status">Status</option>
<option value="time">Time</option>
<option value="group">Group</option>
</select></label>
<label>Search <input id="search" type="search" placeholder="URL, title, ID or error"></label>
<span id="count"></span>
<span class="keys">Arrows move, Enter opens full size, / searches</span>
</header>
)";

// Returns nothing for empty text, so a row with no title or error gets no empty div. The text is
// escaped by htmlText, and the class picks the style, such as the red error line.
std::string line(const std::string& cssClass, const std::string& text)
{
    if (text.empty())
        return {};
    return "<div class=\"" + cssClass + "\">" + htmlText(text) + "</div>\n";
}

} // namespace

// m_folder is the gallery file's folder, resolved the same way link resolves each thumbnail, so
// the relative links line up.
GalleryReport::GalleryReport(
    std::ostream& out, const std::string& galleryFile, int thumbWidth, int thumbHeight)
    : m_out(out)
    , m_folder(resolved(galleryFile).parent_path())
    , m_thumbWidth(thumbWidth)
    , m_thumbHeight(thumbHeight)
{
    // The main element carries the thumbnail size as CSS variables: --tile is the minimum grid
    // column width and --ratio the placeholder aspect, so 320x240 writes "--ratio: 320 / 240".
    // data-similar-bits records the threshold joinGroups uses. The template opened here stays open
    // until finish.
    m_out << pageHead << "<main data-similar-bits=\"" << similarBits
          << "\" style=\"--tile: " << m_thumbWidth << "px; --thumb-h: " << m_thumbHeight
          << "px; --ratio: " << m_thumbWidth << " / " << m_thumbHeight
          << "\">\n<template id=\"rows\">\n";
    flushChecked(m_out);
}

void GalleryReport::write(const RowResult& result)
{
    // The escaped status is both a CSS class, which the styles colour by name, and data-status,
    // which the status filter and the status sort compare.
    const std::string status = htmlText(result.status);
    m_out << "<figure class=\"tile " << status << "\" data-status=\"" << status
          << "\" data-millis=\"" << result.millis << "\"";
    // Only a row with a thumbnail print gets a hash, a blank flag and possibly data-near. Without
    // one there is no data-blank, so the Blank filter never shows the tile.
    if (const auto& print = result.page.thumbnail) {
        m_out << " data-hash=\"" << hashText(print->hash) << "\" data-blank=\""
              << (print->blank ? "true" : "false") << "\"";
        // joinGroups runs before m_tiles is incremented, so it records this tile's own zero-based
        // position. That position counts every tile written, including tiles without a hash, which
        // is how the page's script numbers them too.
        const std::string near = joinGroups(print->hash);
        if (!near.empty())
            m_out << " data-near=\"" << near << "\"";
    }
    ++m_tiles;
    m_out << ">\n";
    // An empty file means there is no image; the grey box keeps the tile's shape through --ratio.
    if (result.file.empty()) {
        m_out << "<div class=\"none\">no thumbnail</div>\n";
    } else {
        // The same escaped relative link is both the image source and the link that a click or
        // Enter opens.
        const std::string href = htmlText(link(result.file));
        m_out << "<a href=\"" << href << "\"><img loading=\"lazy\" decoding=\"async\" src=\""
              << href << "\" width=\"" << m_thumbWidth << "\" height=\"" << m_thumbHeight
              << "\" alt=\"\"></a>\n";
    }
    std::string meta
        = "#" + htmlText(result.number) + " \xC2\xB7 <span class=\"status\">" + status + "</span>";
    if (result.page.httpStatus)
        meta += " \xC2\xB7 HTTP " + std::to_string(*result.page.httpStatus);
    if (result.page.thumbnail && result.page.thumbnail->blank)
        meta += " \xC2\xB7 <span class=\"blank-mark\">blank</span>";
    m_out << "<figcaption>\n<div class=\"meta\">" << meta << "</div>\n" << line("url", result.url);
    // The final URL is shown only when it differs from the listed URL, such as after a redirect.
    if (result.page.finalUrl != result.url)
        m_out << line("final", result.page.finalUrl);
    m_out << line("title", result.page.title) << line("error", result.error)
          << "</figcaption>\n</figure>\n";
    flushChecked(m_out);
}

// Must run once, after the last write, to close the template and the document.
void GalleryReport::finish()
{
    m_out << "</template>\n</main>\n</body>\n</html>\n";
    flushChecked(m_out);
}

// Groups are the connected sets of thumbnails whose hashes differ in at most
// similarBits bits, so they do not depend on the order of the rows. Returns a
// tile of each group the thumbnail joined, which the page needs to make the same groups.
std::string GalleryReport::joinGroups(std::uint64_t hash)
{
    // Path halving: each step points a node at its grandparent, the same as the root function in
    // the page's script.
    const auto root = [this](std::size_t at) {
        while (m_parent[at] != at)
            at = m_parent[at] = m_parent[m_parent[at]];
        return at;
    };
    // self is this hash's index in m_hashes. It differs from the tile index when earlier rows had
    // no thumbnail, and m_hashTiles maps one to the other.
    const std::size_t self = m_hashes.size();
    m_hashes.push_back(hash);
    m_hashTiles.push_back(m_tiles);
    m_parent.push_back(self);
    std::string near;
    // Each new hash is compared with every earlier one, so n thumbnails cost n(n-1)/2 comparisons
    // in all.
    for (std::size_t other = 0; other < self; ++other) {
        // This is the Hamming distance of the two hashes. A pair further apart than similarBits is
        // not linked directly, but the two can still share a group through a third thumbnail.
        if (std::popcount(m_hashes[other] ^ hash) > similarBits)
            continue;
        const std::size_t a = root(other);
        const std::size_t b = root(self);
        // Once this hash has joined other's group, later members of that group give the same root
        // and are skipped, so each group is named once.
        if (a == b)
            continue;
        // Example: tiles 0 and 2 are unrelated, and tile 5 is close to both, so near is "0 2" and
        // the page merges all three. The root kept is the smaller index, as in the script.
        near += (near.empty() ? "" : " ") + std::to_string(m_hashTiles[other]);
        m_parent[std::max(a, b)] = std::min(a, b);
    }
    return near;
}

// Example: with the gallery at /out/index.html, thumbnail /out/thumbs/7.png gives "thumbs/7.png"
// and /other/7.png gives "../other/7.png". The generic form uses forward slashes before the path
// is passed to urlPath.
std::string GalleryReport::link(const std::string& file) const
{
    return urlPath(resolved(file).lexically_relative(m_folder).generic_string());
}

} // namespace lumivane::batch
