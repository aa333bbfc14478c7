#include "app/BatchRunner.h"

#include "app/ProgressGauge.h"
#include "app/RunnerPorts.h"
#include "platform/Error.h"
#include "platform/MessageDialog.h"
#include "snapshot/ThumbnailFile.h"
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
    const auto before = m_generation;
    UpdateCounters();
    // Messages ran: a Stop or another Start may have taken over meanwhile.
    if (before != m_generation)
        return;
    // A refused Start leaves the run as it was, going or stopped.
    if (!isDirectory(m_ports.settings.folder())) {
        m_ports.messages.inform("Please enter a valid folder to save thumbnails.");
        return;
    }
    if (m_ports.list.empty()) {
        m_ports.messages.inform("Please create a new URL list or add a custom URL.");
        return;
    }
    const auto generation = ++m_generation;
    m_stopped = false;
    markSelectedRows(generation);
    if (generation != m_generation)
        return;
    m_ports.timer.setEnabled(false);
    setCurrentRow(-1);
    const int next = FindNextPending();
    if (generation != m_generation)
        return;
    setCurrentRow(next);
    if (next == -1)
        return;
    loadCurrentRow();
    if (generation != m_generation)
        return;
    m_ports.pages.setActivePage(InnerPages::snapshotBrowserPage);
    m_ports.timer.setEnabled(true);
}

void BatchRunner::markSelectedRows(std::uint64_t generation)
{
    auto& list = m_ports.list;
    const auto rows = list.count();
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
        list.setStatus(i, settings.skip() && exists ? status::skipped : status::pending);
    }
}

void BatchRunner::Stop()
{
    m_ports.timer.setEnabled(false);
    stopBrowser();
    m_stopped = true;
    ++m_generation;
    if (const auto current = m_ports.list.followedRow())
        m_ports.list.setStatus(*current, status::pending);
}

void BatchRunner::stopBrowser()
{
    try {
        m_ports.browser.Stop();
    } catch (...) {
        // A browser that cannot stop has nothing left to load for the run.
    }
}

void BatchRunner::Tick()
{
    try {
        // A row deleted while its page loads waits for nothing: its page is
        // of no use, and it may never finish.
        if (!m_stopped
            && (currentRow() == -1 || m_navigationRefused
                || m_ports.browser.ReadyState() == WebBrowser::readyStateComplete)) {
            m_ports.timer.setEnabled(false);
            finishCurrentRow(m_generation);
        } else if (!m_stopped && rowTimedOut()) {
            m_ports.timer.setEnabled(false);
            endTimedOutRow(m_generation);
        }
    } catch (...) {
        m_ports.pages.setActivePage(InnerPages::urlListPage);
        throw;
    }
    m_ports.pages.setActivePage(InnerPages::urlListPage);
}

void BatchRunner::finishCurrentRow(std::uint64_t generation)
{
    const auto current = m_ports.list.followedRow();
    if (!current) {
        m_ports.browser.Stop();
    } else if (!m_navigationRefused && m_ports.list.row(*current).status != status::error) {
        const auto& row = m_ports.list.row(*current);
        const auto& settings = m_ports.settings;
        const auto fileName = thumbnailFileName(settings.folder(), row.id, settings.ext());
        // An ID such as "../x" would write outside the folder: refused like any
        // name the file system cannot take.
        if (!thumbnailIdUsable(row.id))
            throw Error(
                "Cannot create file \"" + fileName + "\". A file name cannot contain \"/\"");
        m_ports.saveSnapshot(fileName);
        // The capture may let messages run: the row is looked up again.
        if (const auto captured = m_ports.list.followedRow())
            m_ports.list.setStatus(*captured, status::success);
        // The row is done: a Stop or a late event of its page while messages
        // run below must leave it so.
        setCurrentRow(-1);
        UpdateCounters();
        // A Start or Stop that ran meanwhile owns the run now.
        if (generation != m_generation)
            return;
    }
    loadNextRow(generation);
}

bool BatchRunner::rowTimedOut() const
{
    return m_ports.now() - m_rowStarted
        >= std::chrono::seconds(m_ports.settings.rowTimeoutSeconds());
}

// A page that never completes (an endless reply, a page that reloads itself)
// would hold the run for ever: its row ends "Error" and the run goes on.
void BatchRunner::endTimedOutRow(std::uint64_t generation)
{
    const auto row = *m_ports.list.followedRow();
    // Late events of the abandoned page must leave its row alone.
    setCurrentRow(-1);
    stopBrowser();
    m_ports.list.setStatus(row, status::error,
        "timed out after " + std::to_string(m_ports.settings.rowTimeoutSeconds())
            + " s while loading");
    UpdateCounters();
    // The next tick, as for a row without a page, loads the next row once the stop has settled.
    if (generation == m_generation)
        m_ports.timer.setEnabled(true);
}

void BatchRunner::loadNextRow(std::uint64_t generation)
{
    // The message FindNextPending may show lets messages run as well.
    const int next = FindNextPending();
    if (generation != m_generation)
        return;
    setCurrentRow(next);
    if (next == -1)
        return;
    loadCurrentRow();
    if (generation == m_generation)
        m_ports.timer.setEnabled(true);
}

void BatchRunner::loadCurrentRow()
{
    const auto index = static_cast<std::size_t>(currentRow());
    const auto url = m_ports.list.row(index).url;
    m_rowStarted = m_ports.now();
    try {
        m_ports.browser.Navigate(url);
    } catch (const Error& error) {
        // An address the browser cannot take (an empty line of a list file)
        // fails like a page that cannot load: the row shows "Error" and the
        // next tick goes on with the next row.
        m_navigationRefused = true;
        m_ports.list.setStatus(index, status::error, error.what());
        UpdateCounters();
    }
}

void BatchRunner::setCurrentRow(int index)
{
    m_navigationRefused = false;
    m_ports.list.setFollowedRow(
        index == -1 ? std::nullopt : std::optional(static_cast<std::size_t>(index)));
}

int BatchRunner::currentRow() const
{
    const auto current = m_ports.list.followedRow();
    return current ? static_cast<int>(*current) : -1;
}

std::optional<std::size_t> BatchRunner::rowOfThePage() const
{
    if (m_stopped || m_navigationRefused)
        return std::nullopt;
    return m_ports.list.followedRow();
}

void BatchRunner::BeforeNavigate2()
{
    if (const auto row = rowOfThePage())
        m_ports.list.setStatus(*row, status::downloading);
}

void BatchRunner::NavigateError()
{
    const auto row = rowOfThePage();
    if (!row)
        return;
    m_ports.list.setStatus(*row, status::error, m_ports.browser.failureReason());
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
    m_done = m_total - m_pending;
    m_ports.panels.setTotalText("Total: " + std::to_string(m_total));
    m_ports.panels.setDoneText("Done: " + std::to_string(m_done));
    m_ports.panels.setSuccessText("Success: " + std::to_string(m_success));
    m_ports.panels.setErrorText("Errors: " + std::to_string(m_errors));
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
    for (std::size_t i = 0; i < list.count(); ++i) {
        if (list.row(i).status == status::pending)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace lumivane
