#include "tools/lumivane-batch/BatchPagePool.h"

#include "tools/lumivane-batch/BatchOptions.h"

#include <algorithm>

namespace lumivane::batch {

BatchPagePool::BatchPagePool(std::optional<int> fixedJobs, int cores, const BatchSettings& settings,
    BatchPage::Limits limits)
    : m_settings(settings)
    , m_limits(limits)
{
    if (fixedJobs) {
        resize(*fixedJobs);
        return;
    }
    m_governor.emplace(cores, std::min(maxJobs, std::max(4, 4 * cores)));
    m_meter.sample();
    resize(m_governor->pages());
    m_timer.setInterval(governMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { govern(); });
    m_timer.start();
}

BatchPagePool::~BatchPagePool() = default;

void BatchPagePool::load(int page, const PlannedRow& row)
{
    m_pages.at(static_cast<std::size_t>(page))->load(row);
}

void BatchPagePool::abandonAll()
{
    for (const auto& page : m_pages) {
        if (page)
            page->abandon();
    }
}

void BatchPagePool::govern()
{
    if (!m_scheduler)
        return;
    const int before = m_active;
    resize(m_governor->adjust(m_meter.sample(), m_scheduler->inFlight()));
    if (m_active > before)
        m_scheduler->capacityChanged();
}

// Pages beyond the size that hold no row are closed, so their memory goes
// back at once; one still loading is closed when it ends.
void BatchPagePool::resize(int pages)
{
    m_active = pages;
    if (m_pages.size() < static_cast<std::size_t>(pages))
        m_pages.resize(static_cast<std::size_t>(pages));
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        auto& page = m_pages[i];
        if (i < static_cast<std::size_t>(pages) && !page) {
            const int index = static_cast<int>(i);
            page = std::make_unique<BatchPage>(m_settings, m_limits,
                [this, index](PageOutcome outcome) { pageEnded(index, std::move(outcome)); });
        } else if (i >= static_cast<std::size_t>(pages) && page && !page->loading()) {
            page.release()->deleteLater();
        }
    }
}

void BatchPagePool::pageEnded(int page, PageOutcome outcome)
{
    if (page >= m_active)
        m_pages[static_cast<std::size_t>(page)].release()->deleteLater();
    if (m_scheduler)
        m_scheduler->pageEnded(page, std::move(outcome));
}

} // namespace lumivane::batch
