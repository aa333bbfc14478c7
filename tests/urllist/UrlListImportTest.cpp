/*
 * Tests that loading a URL list from a file, a stream, typed text or a single entry fills a
 * UrlList with numbered rows and reports the total through FakeStatusPanels. Each test uses the
 * list and panels of the ImportTest fixture, calls loadListFile, loadListStream, loadTypedList or
 * addUrl, and compares rows as RowText triples of number, id and URL. The cases cover how lines
 * are cut and numbered, where the id comes from, and failures. Missing or special paths change
 * nothing, while read errors empty the list and raise Error naming the path and the cause.
 */
#include "urllist/UrlListImport.h"

#include "platform/Error.h"
#include "tests/support/TempDir.h"
#include "tests/urllist/FakeStatusPanels.h"
#include "tests/urllist/ListRows.h"
#include "urllist/RowIdentifiers.h"

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

namespace lumivane {
namespace {

using test::FakeStatusPanels;
using test::fixturePath;
using test::rowsOf;
using test::RowText;
using Rows = std::vector<RowText>;

// Keeps only the URL column so the line-cutting cases can compare plain strings.
std::vector<std::string> urlsOf(const UrlList& list)
{
    std::vector<std::string> urls;
    for (const auto& row : rowsOf(list))
        urls.push_back(row.url);
    return urls;
}

class ImportTest : public testing::Test {
protected:
    // Reads from the shared urllist fixture folder; linkType defaults to 1, and
    // OneUrlPerLineUsesTheSelectorIndex shows how 0 and 1 pick the id.
    void load(const std::string& fixture, ListFormat format, int linkType = 1)
    {
        loadListFile(list, panels, fixturePath("urllist/" + fixture), format, linkType);
    }

    UrlList list;
    FakeStatusPanels panels;
};

TEST_F(ImportTest, FileLinesContinueTheOldNumbering)
{
    // The five old rows are replaced, yet numbering continues after the old bottom row, so the
    // file's three lines become 6, 7 and 8; the trailing space on the second line stays in both id
    // and URL.
    test::fillList(list, 5);
    load("three-lines.txt", ListFormat::oneUrlPerLine);
    EXPECT_EQ(rowsOf(list),
        (Rows {{"6", "one_com", "http://one.com"}, {"7", "two_com ", "http://two.com "},
            {"8", "three_com", "http://three.com"}}));
    // The Total panel shows the new row count, written three times for three lines.
    EXPECT_EQ(panels.total, "Total: 3");
    EXPECT_EQ(panels.totalWrites, 3);
    EXPECT_EQ(list.row(0).status, "Pending");
}

TEST_F(ImportTest, FileLineCutting)
{
    const struct {
        const char* fixture;
        std::vector<std::string> urls;
    } cases[] = {
        {"mixed-line-ends.txt",
            {"http://a.com", "http://b.com", "http://c.com", "http://d.com", "", "http://e.com"}},
        {"nul-byte.txt", {"http://a.com", "http://b"}},
        {"bom.txt", {"\xEF\xBB\xBFhttp://a.com"}},
    };
    // Each load replaces the earlier rows, so every case sees only its own fixture's lines.
    for (const auto& c : cases) {
        load(c.fixture, ListFormat::oneUrlPerLine);
        // In mixed-line-ends.txt every kind of line end splits, and an empty line gives an empty
        // URL; the leading bytes of bom.txt stay part of the first URL.
        EXPECT_EQ(urlsOf(list), c.urls) << c.fixture;
    }
}

TEST_F(ImportTest, SeparatedFormatsTakeTheIdFromTheFile)
{
    // Separated formats split at the first separator only: the id is the part before it and the
    // URL keeps any later separators; a line without one gets an empty id.
    load("pipe.txt", ListFormat::pipe);
    EXPECT_EQ(rowsOf(list), (Rows {{"1", "k", "x|y"}, {"2", "", "x"}, {"3", "", "no separator"}}));
    // The comma load continues numbering at 4 after the three pipe rows.
    load("comma.txt", ListFormat::comma);
    EXPECT_EQ(rowsOf(list), (Rows {{"4", "k", "http://a.b/?q=1,2"}, {"5", "", "x"}}));
}

TEST_F(ImportTest, OneUrlPerLineUsesTheSelectorIndex)
{
    // Selector 0 makes the id md5Id of the whole line, trailing space included.
    load("three-lines.txt", ListFormat::oneUrlPerLine, 0);
    EXPECT_EQ(list.row(1).id, md5Id("http://two.com "));
    // Selector 1 with oneUrlPerLine does not split at the pipes, so the id keeps the whole line.
    load("pipe.txt", ListFormat::oneUrlPerLine, 1);
    EXPECT_EQ(list.row(0).id, "k|x|y");
}

TEST_F(ImportTest, EmptyFileEmptiesTheListAndKeepsTheTotal)
{
    test::fillList(list, 2);
    panels.total = "Total: 2";
    // With no rows the Total panel is not written and keeps its earlier text, although the old
    // rows are gone.
    load("empty.txt", ListFormat::oneUrlPerLine);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(panels.total, "Total: 2");
}

TEST_F(ImportTest, MissingFileOrNameChangesNothing)
{
    test::fillList(list, 2);
    test::TempDir dir;
    // A pipe would block the window until some program writes to it, and a
    // device such as /dev/urandom never ends: neither is a list file.
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // An empty name, a missing file, a folder, the named pipe and a device are each turned away
    // before the list is touched.
    for (const std::string& path : {std::string(), dir.file("absent.txt"), dir.path().string(),
             pipe, std::string("/dev/urandom")})
        loadListFile(list, panels, path, ListFormat::oneUrlPerLine, 0);
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(panels.totalWrites, 0);
}

TEST_F(ImportTest, UnreadableFileIsReportedAfterEmptying)
{
    test::fillList(list, 2);
    // Exists and opens, but reading at offset 0 fails with an I/O error.
    const std::string path = "/proc/self/mem";
    try {
        loadListFile(list, panels, path, ListFormat::oneUrlPerLine, 0);
        FAIL() << "no error raised";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("Input/output error"), std::string::npos) << message;
        // The message must also say that the list was already emptied when the read failed.
        EXPECT_NE(message.find("emptied"), std::string::npos) << message;
    }
    EXPECT_TRUE(list.empty());
}

// Gives its text, then fails as a disk that goes away partway through a file.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text)
        : m_text(std::move(text))
    {
        // The whole text is the get area, so reads succeed until it is used up and the next read
        // calls underflow.
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

protected:
    int_type underflow() override
    {
        // Sets errno to match the Input/output error text the tests expect in the message.
        errno = EIO;
        // Throwing instead of returning eof keeps the failure from passing as the end of the file.
        throw std::ios_base::failure("device gone");
    }

private:
    std::string m_text;
};

TEST_F(ImportTest, ReadFailingPartwayLeavesTheListEmpty)
{
    test::fillList(list, 2);
    FailingBuffer buffer("http://a\nhttp://b\nhttp://c\n");
    std::istream in(&buffer);
    try {
        // The path only appears in the message; the data comes from the stream.
        loadListStream(list, panels, in, "/media/list.txt", ListFormat::oneUrlPerLine, 0);
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
            "Cannot read the URL list file /media/list.txt: Input/output error. The URL list "
            "has been emptied.");
    }
    EXPECT_TRUE(list.empty());
    // The emptied list is reported as zero rows.
    EXPECT_EQ(panels.total, "Total: 0") << "the panel does not count the rows that went";
}

TEST_F(ImportTest, BinaryMegabytesImportInOnePass)
{
    test::TempDir dir;
    // Six MiB of random non-zero bytes with one NUL in the middle, imported as comma lines.
    std::string bytes(6 * 1024 * 1024, '\0');
    std::mt19937 random(7);
    for (auto& byte : bytes)
        byte = static_cast<char>(1 + random() % 255);
    bytes[bytes.size() / 2] = '\0';
    test::writeFile(dir.file("binary.dat"), bytes);
    loadListFile(list, panels, dir.file("binary.dat"), ListFormat::comma, 1);
    const auto lines = cutLines(bytes);
    ASSERT_EQ(list.count(), lines.size());
    // The bottom row's number equals the line count, so numbering ran through every line that
    // cutLines finds.
    EXPECT_EQ(list.row(list.count() - 1).number, std::to_string(lines.size()));
}

TEST_F(ImportTest, TypedLines)
{
    test::fillList(list, 5);
    // Typed text follows the file rules: five old rows give 6 to 8, an empty line gives an empty
    // row, and spaces around a URL stay in both id and URL.
    EXPECT_TRUE(loadTypedList(list, panels, "http://a.b\n\n  http://c \n", 1));
    EXPECT_EQ(rowsOf(list),
        (Rows {{"6", "a_b", "http://a.b"}, {"7", "", ""}, {"8", "  c ", "  http://c "}}));
    EXPECT_EQ(panels.total, "Total: 3");
}

TEST_F(ImportTest, BlankTypedTextLeavesTheList)
{
    test::fillList(list, 2);
    // Empty text, or text of only whitespace and line ends, returns false and leaves the old rows
    // and the panel untouched.
    for (const char* text : {"", "   \n \r\n\t ", "\n"})
        EXPECT_FALSE(loadTypedList(list, panels, text, 0)) << text;
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(panels.totalWrites, 0);
}

TEST_F(ImportTest, AddUrlKeepsTheUntrimmedText)
{
    // Whitespace alone is refused without a row or a panel write.
    EXPECT_FALSE(addUrl(list, panels, "   ", 0));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(panels.totalWrites, 0);

    // The same text added twice gives two rows: duplicates and the leading space are kept.
    EXPECT_TRUE(addUrl(list, panels, " http://a.b", 0));
    EXPECT_TRUE(addUrl(list, panels, " http://a.b", 0));
    // Selector 1 makes the id the word itself.
    EXPECT_TRUE(addUrl(list, panels, "word", 1));
    EXPECT_EQ(rowsOf(list),
        (Rows {{"1", md5Id(" http://a.b"), " http://a.b"},
            {"2", md5Id(" http://a.b"), " http://a.b"}, {"3", "word", "word"}}));
    EXPECT_EQ(panels.total, "Total: 3");
}

TEST_F(ImportTest, AddUrlNumbersAfterTheBottomRow)
{
    // Rows numbered 1 to 7, so the row appended at index 7 gets "8".
    test::fillList(list, 7);
    addUrl(list, panels, "http://x", 0);
    EXPECT_EQ(list.row(7).number, "8");
}

} // namespace
} // namespace lumivane
