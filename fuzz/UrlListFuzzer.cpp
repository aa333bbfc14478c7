// URL list files: whatever a file holds, saving the rows it gave and loading them again
// gives the same rows, in every layout and with every ID rule.
#include "fuzz/FuzzCheck.h"
#include "platform/LineCutter.h"
#include "tests/support/NoStatusPanels.h"
#include "tests/support/TempDir.h"
#include "urllist/RowIdentifiers.h"
#include "urllist/UrlList.h"
#include "urllist/UrlListExport.h"
#include "urllist/UrlListImport.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace lumivane::fuzz {
namespace {

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// Requires exactly 32 lower-case hex digits, the length of an MD5 digest written as hex.
bool isLowerHex(const std::string& id)
{
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// IDs are checked only in the one-URL-per-line layout. Link type 1 needs URL-derived IDs, and -1
// and 0 need MD5 IDs.
void checkIds(const UrlList& list, ListFormat format, int linkType)
{
    if (format != ListFormat::oneUrlPerLine)
        return;
    for (std::size_t i = 0; i < list.count(); ++i) {
        const UrlRow& row = list.row(i);
        if (linkType == 1) {
            require(row.id == urlDerivedId(row.url), "the URL-derived ID follows the URL");
            require(row.id.find_first_of("./") == std::string::npos,
                "a URL-derived ID holds no dot and no slash");
        } else {
            require(isLowerHex(row.id), "an MD5 ID is 32 lower-case hex digits");
        }
    }
}

void roundTrip(const test::TempDir& folder, std::string_view text, ListFormat format, int linkType)
{
    // Shared by all calls, like the folder, so both files are overwritten on each round trip.
    static test::NoStatusPanels panels;
    const std::string in = folder.file("in.txt");
    const std::string out = folder.file("out.txt");
    writeFile(in, text);
    UrlList first;
    loadListFile(first, panels, in, format, linkType);
    // The file's lines are counted with the same line cutter, so each line, empty ones too, must
    // make one row.
    require(first.count() == cutLines(text).size(), "every line of the file makes one row");
    checkIds(first, format, linkType);

    // Every row is selected before saving, so the reloaded list is compared against all rows
    // loaded the first time.
    first.setAllSelected(true);
    saveListFile(first, out, format);
    UrlList second;
    loadListFile(second, panels, out, format, linkType);
    require(second.count() == first.count(), "saving and loading keeps every row");
    for (std::size_t i = 0; i < first.count(); ++i) {
        require(second.row(i).id == first.row(i).id, "saving and loading keeps each ID");
        require(second.row(i).url == first.row(i).url, "saving and loading keeps each URL");
        // Numbers are given on load and start at 1: the first row reads "1".
        require(second.row(i).number == std::to_string(i + 1), "rows are numbered from 1");
    }
}

} // namespace
} // namespace lumivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumivane;
    static const test::TempDir folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Each input makes nine round trips, one for each of the three layouts with each of the three
    // link types.
    for (const ListFormat format : {ListFormat::oneUrlPerLine, ListFormat::pipe, ListFormat::comma})
        for (const int linkType : {-1, 0, 1})
            fuzz::roundTrip(folder, text, format, linkType);
    return 0;
}
