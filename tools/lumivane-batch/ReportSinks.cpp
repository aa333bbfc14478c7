#include "tools/lumivane-batch/ReportSinks.h"

#include "tools/lumivane-batch/ReportText.h"

namespace lumivane::batch {

namespace {

template <typename T> std::string numberOrEmpty(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string();
}

template <typename T> std::string numberOrNull(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string("null");
}

// Row numbers are counted from 1, so they go out as JSON numbers.
std::string jsonNumberText(const std::string& text)
{
    const bool digits = !text.empty() && text.size() < 16
        && text.find_first_not_of("0123456789") == std::string::npos;
    return digits ? text : jsonString(text);
}

} // namespace

CsvReport::CsvReport(std::ostream& out)
    : m_out(out)
{
    m_out << "number,id,url,status,file,millis,error,http_status,final_url,title,capture_millis,"
             "warning\n";
    flushChecked(m_out);
}

void CsvReport::write(const RowResult& result)
{
    m_out << csvField(result.number) << ',' << csvField(result.id) << ',' << csvField(result.url)
          << ',' << csvField(result.status) << ',' << csvField(result.file) << ',' << result.millis
          << ',' << csvField(result.error) << ',' << numberOrEmpty(result.page.httpStatus) << ','
          << csvField(result.page.finalUrl) << ',' << csvField(result.page.title) << ','
          << numberOrEmpty(result.page.captureMillis) << ',' << csvField(result.page.warning)
          << '\n';
    flushChecked(m_out);
}

JsonLinesReport::JsonLinesReport(std::ostream& out)
    : m_out(out)
{
}

void JsonLinesReport::write(const RowResult& result)
{
    m_out << "{\"number\":" << jsonNumberText(result.number) << ",\"id\":" << jsonString(result.id)
          << ",\"url\":" << jsonString(result.url) << ",\"status\":" << jsonString(result.status)
          << ",\"file\":" << jsonString(result.file) << ",\"millis\":" << result.millis
          << ",\"error\":" << jsonString(result.error)
          << ",\"http_status\":" << numberOrNull(result.page.httpStatus)
          << ",\"final_url\":" << jsonString(result.page.finalUrl)
          << ",\"title\":" << jsonString(result.page.title)
          << ",\"capture_millis\":" << numberOrNull(result.page.captureMillis)
          << ",\"warning\":" << jsonString(result.page.warning) << "}\n";
    flushChecked(m_out);
}

} // namespace lumivane::batch
