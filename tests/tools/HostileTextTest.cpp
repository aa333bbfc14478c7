// Text a page or its server chooses (titles, final addresses, error texts)
// stays data in every output: spreadsheets, JSON readers, the gallery, the terminal.
#include "tools/lumivane-batch/GalleryReport.h"
#include "tools/lumivane-batch/ProgressPrinter.h"
#include "tools/lumivane-batch/ReportSinks.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace lumivane::batch {
namespace {

TEST(HostileText, StaysDataInCsvJsonGalleryAndProgress)
{
    // The CSV form must prefix a leading =, +, -, @, tab, CR or ' with a '. It must quote fields
    // holding quotes or CR and double the quotes inside them. The terminal form must turn ESC,
    // BEL, tab, CR, the C1 byte pair and the invalid byte 0xFF into ?, and keep valid multi-byte
    // UTF-8 as it is.
    const struct {
        std::string text;
        std::string csv; ///< the field as written
        std::string terminal;
    } cases[] = {
        {"=HYPERLINK(\"http://evil.example/\",\"click\")",
            "\"'=HYPERLINK(\"\"http://evil.example/\"\",\"\"click\"\")\"",
            "=HYPERLINK(\"http://evil.example/\",\"click\")"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0", "+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3", "-2+3"},
        {"@SUM(A1)", "'@SUM(A1)", "@SUM(A1)"},
        {"\t=1", "'\t=1", "?=1"},
        {"\r=1", "\"'\r=1\"", "?=1"},
        {"'quoted", "''quoted", "'quoted"},
        {"<img src=x onerror=alert(1)>", "<img src=x onerror=alert(1)>",
            "<img src=x onerror=alert(1)>"},
        {"\x1b]0;x\x07title", "\x1b]0;x\x07title", "?]0;x?title"},
        {"\xC2\x9B"
         "2J and \xFF",
            "\xC2\x9B"
            "2J and \xFF",
            "?2J and ?"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
            "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    // Supplies only the gallery's file path.
    const test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text goes into both the error and the title, so every output carries it.
        RowResult row;
        row.number = "1";
        row.url = "http://h/";
        row.status = "Error";
        row.error = c.text;
        row.page.title = c.text;

        std::ostringstream csvOut;
        CsvReport(csvOut).write(row);
        // Commas on both sides make the expected text a complete field in the middle of the row.
        EXPECT_NE(csvOut.str().find("," + c.csv + ","), std::string::npos) << csvOut.str();
        // Undoes CSV quoting: it strips the surrounding quotes, then collapses each doubled quote.
        // csvText must then remove the ' guard to give the original text back.
        std::string unquoted = c.csv;
        if (unquoted.front() == '"')
            unquoted = unquoted.substr(1, unquoted.size() - 2);
        // After an erase, the search resumes one past the quote that was kept. So four quotes in a
        // row collapse to two, not one.
        for (auto at = unquoted.find("\"\""); at != std::string::npos;
             at = unquoted.find("\"\"", at + 1))
            unquoted.erase(at, 1);
        EXPECT_EQ(csvText(unquoted), c.text) << "a reader of the report gets the text back";

        std::ostringstream jsonOut;
        JsonLinesReport(jsonOut).write(row);
        const auto json = nlohmann::json::parse(jsonOut.str());
        // The case with the invalid byte 0xFF is not compared exactly.
        if (c.text.find('\xFF') == std::string::npos) {
            EXPECT_EQ(json["title"].get<std::string>(), c.text) << "JSON keeps the exact text";
        }

        std::ostringstream html;
        GalleryReport gallery(html, dir.file("g.html"), 200, 150);
        // The constructor has already written the page head. Only what write() adds after this
        // size counts as the tile.
        const auto head = html.str().size();
        gallery.write(row);
        const std::string tile = html.str().substr(head);
        // The raw tag must appear nowhere in the tile, whatever the case.
        EXPECT_EQ(tile.find("<img src=x"), std::string::npos);
        if (c.text.front() == '<') {
            EXPECT_NE(tile.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
        }

        std::ostringstream progress;
        ProgressPrinter printer(progress, false, false, [] { return 0.0; });
        // The address now carries the text too. The expected line therefore shows the cleaned text
        // twice: once as the address and once in parentheses as the error.
        row.url = c.text;
        printer.rowEnded(row, RunCounters {1, 1, 0, 1, 0});
        EXPECT_EQ(progress.str(), "1/? Error " + c.terminal + " (" + c.terminal + ")\n");
        std::ostringstream noted;
        // note() must print only the cleaned text and a newline.
        ProgressPrinter(noted, true, false, [] { return 0.0; }).note(c.text);
        EXPECT_EQ(noted.str(), c.terminal + "\n");
    }
}

} // namespace
} // namespace lumivane::batch
