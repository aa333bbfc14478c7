/*
 * Drives a batch snapshot run over the URL list. Start marks selected rows pending or skipped and
 * navigates to the first pending row. The timer's Tick captures the page once the browser reports
 * it complete, then loads the next pending row. Browser events update the current row's status and
 * the progress gauge. UpdateCounters pumps messages, so a Start or Stop can run inside another
 * call. Each Start and Stop bumps a generation counter so the interrupted call sees it no longer
 * owns the run, and a layout version plus the row's ID and URL show whether m_current still names
 * the row being loaded.
 */
#include "snapshot/BatchRunner.h"

#include "platform/Error.h"
#include "platform/MessageDialog.h"
#include "snapshot/ProgressGauge.h"
#include "snapshot/RunnerPorts.h"
#include "urllist/StatusPanels.h"
#include "urllist/UrlList.h"

#include <filesystem>

namespace lumivane {

namespace {

bool isDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

BatchRunner::BatchRunner(RunnerPorts ports)
    : m_ports(std::move(ports))
{
}

void BatchRunner::Start()
{
    // The generation is rechecked after every step that may pump messages.
    const auto generation = ++m_generation;
    m_stopped = false;
    UpdateCounters();
    if (generation != m_generation)
        return;
    if (!isDirectory(m_ports.settings.folder())) {
        m_ports.messages.inform("Please enter a valid folder to save thumbnails.");
        return;
    }
    if (m_ports.list.empty()) {
        m_ports.messages.inform("Please create a new URL list or add a custom URL.");
        return;
    }
    markSelectedRows(generation);
    if (generation != m_generation)
        return;
    m_ports.timer.setEnabled(false);
    m_current = -1;
    m_current = FindNextPending();
    if (m_current == -1)
        return;
    loadCurrentRow();
    // The snapshot page is shown only once a row is loading.
    m_ports.pages.setActivePage(InnerPages::snapshotBrowserPage);
    m_ports.timer.setEnabled(true);
}

void BatchRunner::markSelectedRows(std::uint64_t generation)
{
    auto& list = m_ports.list;
    const auto rows = list.count();
    // rows is read once, but the count is rechecked on each pass because pumped messages may have
    // deleted rows.
    for (std::size_t i = 0; i < rows; ++i) {
        UpdateCounters();
        // Messages ran: a Stop or another Start may have taken over, or rows
        // may have been deleted.
        if (generation != m_generation || i >= list.count())
            return;
        const auto& row = list.row(i);
        if (!row.selected)
            continue;
        const auto& settings = m_ports.settings;
        const bool exists
            = thumbnailExists(thumbnailFileName(settings.folder(), row.id, settings.ext()));
        // With Skip on, an existing thumbnail marks the row skipped; otherwise it becomes pending.
        list.setStatus(i, settings.skip() && exists ? status::skipped : status::pending);
    }
}

void BatchRunner::Stop()
{
    m_ports.timer.setEnabled(false);
    try {
        m_ports.browser.Stop();
    } catch (...) {
        // A browser that cannot stop has nothing left to load for the run.
    }
    // m_stopped keeps later browser events and ticks from changing rows. The generation bump tells
    // a call still running that the run is no longer its own.
    m_stopped = true;
    ++m_generation;
    // The row being loaded goes back to pending, so the next Start loads it again.
    if (!m_ports.list.empty() && m_current != -1 && currentRowIsValid())
        m_ports.list.setStatus(static_cast<std::size_t>(m_current), status::pending);
}

void BatchRunner::Tick()
{
    try {
        if (!m_stopped && m_ports.browser.ReadyState() == WebBrowser::readyStateComplete) {
            m_ports.timer.setEnabled(false);
            if (currentRowIsValid())
                captureAndContinue(m_generation);
            else
                endRun();
        }
    } catch (...) {
        // The URL list page is shown again before the error propagates, just as after a normal
        // tick.
        m_ports.pages.setActivePage(InnerPages::urlListPage);
        throw;
    }
    m_ports.pages.setActivePage(InnerPages::urlListPage);
}

void BatchRunner::captureAndContinue(std::uint64_t generation)
{
    const auto index = static_cast<std::size_t>(m_current);
    const auto& row = m_ports.list.row(index);
    // A row that NavigateError marked as an error is not captured; the run moves on to the next
    // pending row.
    if (row.status != status::error) {
        const auto& settings = m_ports.settings;
        const auto fileName = thumbnailFileName(settings.folder(), row.id, settings.ext());
        // An ID such as "../x" would write outside the folder: refused like any
        // name the file system cannot take.
        if (!thumbnailIdUsable(row.id))
            throw Error(
                "Cannot create file \"" + fileName + "\". A file name cannot contain \"/\"");
        m_ports.saveSnapshot(fileName);
        m_ports.list.setStatus(index, status::success);
        UpdateCounters();
        // A Start or Stop that ran meanwhile owns the run now.
        if (generation != m_generation)
            return;
    }
    m_current = FindNextPending();
    if (m_current == -1)
        return;
    loadCurrentRow();
    m_ports.timer.setEnabled(true);
}

void BatchRunner::loadCurrentRow()
{
    const auto index = static_cast<std::size_t>(m_current);
    const auto& row = m_ports.list.row(index);
    // The layout version, ID and URL are kept so currentRowIsValid can later tell whether rows
    // moved under m_current.
    m_layoutVersion = m_ports.list.layoutVersion();
    m_currentId = row.id;
    m_currentUrl = row.url;
    try {
        m_ports.browser.Navigate(m_currentUrl);
    } catch (...) {
        // The run ends with the error reported; marking the row keeps a later
        // Start from stopping at the same request again.
        m_ports.list.setStatus(index, status::error);
        throw;
    }
}

void BatchRunner::endRun()
{
    m_ports.timer.setEnabled(false);
    try {
        m_ports.browser.Stop();
    } catch (...) {
        // Nothing is left to load either way.
    }
    m_current = -1;
    UpdateCounters();
}

bool BatchRunner::currentRowIsValid()
{
    const auto& list = m_ports.list;
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= list.count())
        return false;
    if (list.layoutVersion() == m_layoutVersion)
        return true;
    // Rows were added, removed or moved: the position still names the row
    // being loaded only if the row there is the same one.
    const auto& row = list.row(static_cast<std::size_t>(m_current));
    // Example: after a row is inserted above, index 3 holds another row, so Tick ends the run
    // instead of capturing it.
    if (row.id != m_currentId || row.url != m_currentUrl)
        return false;
    // Adopting the new version skips this comparison until the layout changes again.
    m_layoutVersion = list.layoutVersion();
    return true;
}

void BatchRunner::BeforeNavigate2()
{
    if (!m_stopped && currentRowIsValid())
        m_ports.list.setStatus(static_cast<std::size_t>(m_current), status::downloading);
}

void BatchRunner::NavigateError()
{
    if (m_stopped || !currentRowIsValid())
        return;
    m_ports.list.setStatus(static_cast<std::size_t>(m_current), status::error);
    UpdateCounters();
}

void BatchRunner::ProgressChange(int progress, int progressMax)
{
    if (m_stopped) {
        m_ports.gauge.setValue(0);
        return;
    }
    m_ports.gauge.setValue(progress);
    m_ports.gauge.setMaximum(progressMax);
}

void BatchRunner::UpdateCounters()
{
    m_errors = m_done = m_success = m_pending = m_total = 0;
    const auto& list = m_ports.list;
    for (std::size_t i = 0; i < list.count(); ++i) {
        const auto& word = list.row(i).status;
        if (word == status::error)
            ++m_errors;
        else if (word == status::pending)
            ++m_pending;
        else if (word == status::success)
            ++m_success;
    }
    m_total = static_cast<int>(list.count());
    // Done counts every row that is not pending, including skipped, downloading and error rows: 10
    // rows with 3 pending show "Done: 7".
    m_done = m_total - m_pending;
    m_ports.panels.setTotalText("Total: " + std::to_string(m_total));
    m_ports.panels.setDoneText("Done: " + std::to_string(m_done));
    m_ports.panels.setSuccessText("Success: " + std::to_string(m_success));
    m_ports.panels.setErrorText("Errors: " + std::to_string(m_errors));
    // pump runs waiting messages, which is how a Start or Stop can interleave with whichever call
    // is updating the counters.
    if (m_ports.pump)
        m_ports.pump();
}

int BatchRunner::FindNextPending()
{
    const auto& list = m_ports.list;
    if (list.empty()) {
        m_ports.messages.inform("Please add at least one url and select it to start the process");
        return -1;
    }
    if (list.selectedCount() == 0) {
        m_ports.messages.inform("Please select at least one url to start the process");
        return -1;
    }
    // The first pending row from the top is taken, whatever row was loaded before.
    for (std::size_t i = 0; i < list.count(); ++i) {
        if (list.row(i).status == status::pending)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace lumivane
