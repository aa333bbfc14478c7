/*
 * Reads a URL list in 64 KiB pieces and lets a line cutter split them into lines queued in a
 * deque; each call to next parses one queued line into a numbered row. fill runs only while the
 * queue is empty, and the cutter's finish delivers a last line that has no line end. surveyList
 * makes its own pass, counting lines and hashing them into a short fingerprint.
 */
#include "tools/lumivane-batch/RowSource.h"

#include "platform/Error.h"

#include <openssl/evp.h>

#include <memory>

namespace lumivane::batch {

RowSource::RowSource(std::istream& in, ListFormat format, int linkType)
    : m_in(in)
    , m_format(format)
    , m_linkType(linkType)
    , m_cutter([this](std::string_view line) { m_lines.emplace_back(line); })
{
}

std::optional<ListRow> RowSource::next()
{
    // A piece may hold no complete line, so filling repeats. fill still returns true on the call
    // that ends the stream, so lines released by finish are taken before nothing comes back.
    while (m_lines.empty() && fill()) { }
    if (m_lines.empty())
        return std::nullopt;
    ListEntry entry = parseLine(m_lines.front(), m_format, m_linkType);
    m_lines.pop_front();
    // The third row of the list has index 2 and number "3".
    const long long index = m_nextIndex++;
    return ListRow {index, std::to_string(index + 1), std::move(entry.id), std::move(entry.url)};
}

// Feeds one more piece to the cutter; false once nothing more can come.
bool RowSource::fill()
{
    if (m_ended)
        return false;
    m_in.read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    const auto got = static_cast<std::size_t>(m_in.gcount());
    // The bytes of a short last read are fed before `more` turns false, either because feed
    // returns false or because the stream reached its end or an error.
    const bool more = m_cutter.feed(std::string_view(m_buffer.data(), got)) && m_in;
    if (!more) {
        if (m_in.bad())
            throw Error("the URL list could not be read to its end");
        m_cutter.finish();
        m_ended = true;
    }
    return true;
}

std::optional<ListSurvey> surveyList(std::istream& in)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(
        EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!digest || !EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr))
        throw Error("cannot compute the list's fingerprint");
    ListSurvey survey;
    // Lines without their ends, so a list saved with other line ends is the same list.
    const bool read = readLines(in, [&survey, &digest](std::string_view line) {
        ++survey.rows;
        EVP_DigestUpdate(digest.get(), line.data(), line.size());
        EVP_DigestUpdate(digest.get(), "\n", 1);
    });
    if (!read)
        return std::nullopt;
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest.get(), sum, &length);
    static const char hex[] = "0123456789abcdef";
    survey.fingerprint = std::to_string(survey.rows) + ":";
    // Only the first 8 digest bytes are kept, giving 16 hex digits after the row count, such as
    // "120:" followed by 16 digits for a 120-line list.
    for (unsigned int i = 0; i < 8 && i < length; ++i) {
        survey.fingerprint += hex[sum[i] >> 4];
        survey.fingerprint += hex[sum[i] & 15];
    }
    return survey;
}

} // namespace lumivane::batch
