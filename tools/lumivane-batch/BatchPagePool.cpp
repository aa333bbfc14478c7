#include "tools/lumivane-batch/BatchPagePool.h"

namespace lumivane::batch {

BatchPagePool::BatchPagePool(std::optional<int> fixedJobs, const BatchSettings& settings,
    BatchPage::Limits limits, CaptureProfile& capture)
    : m_settings(settings)
    , m_limits(limits)
    , m_capture(capture)
{
    m_maker.setSingleShot(true);
    m_maker.setInterval(0);
    QObject::connect(&m_maker, &QTimer::timeout, &m_maker, [this] { makeNextPage(); });
    if (fixedJobs) {
        resize(*fixedJobs);
        return;
    }
    m_meter.emplace(MachineMeter::forThisProcess());
    m_governor.emplace(
        JobGovernor::forMachine(m_meter->usableCores(), m_meter->sample().availableBytes));
    resize(m_governor->pages());
    m_timer.setInterval(governMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { govern(); });
    m_timer.start();
}

BatchPagePool::~BatchPagePool() = default;

int BatchPagePool::size() const
{
    int made = 0;
    while (made < m_active && m_pages[static_cast<std::size_t>(made)])
        ++made;
    return made;
}

void BatchPagePool::load(int page, const PlannedRow& row)
{
    m_pages.at(static_cast<std::size_t>(page))->load(row);
    if (size() < m_active && !m_maker.isActive())
        m_maker.start();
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
    resize(m_governor->adjust(m_meter->sample(), m_scheduler->inFlight()));
    if (size() < m_active && !m_maker.isActive())
        m_maker.start();
}

// Pages beyond the size that hold no row are closed, so their memory goes
// back at once; one still loading is closed when it ends. Missing pages
// below the size are made by makeNextPage, but the first one at once.
void BatchPagePool::resize(int pages)
{
    m_active = pages;
    if (m_pages.size() < static_cast<std::size_t>(pages))
        m_pages.resize(static_cast<std::size_t>(pages));
    for (std::size_t i = static_cast<std::size_t>(pages); i < m_pages.size(); ++i) {
        auto& page = m_pages[i];
        if (page && !page->loading())
            page.release()->deleteLater();
    }
    if (pages > 0 && !m_pages.front())
        m_pages.front() = makePage(0);
}

void BatchPagePool::makeNextPage()
{
    const int index = size();
    if (index >= m_active)
        return;
    m_pages[static_cast<std::size_t>(index)] = makePage(index);
    // The next page is made once this one has taken a row (see load).
    if (m_scheduler)
        m_scheduler->capacityChanged();
}

std::unique_ptr<BatchPage> BatchPagePool::makePage(int index)
{
    return std::make_unique<BatchPage>(m_settings, m_limits, m_capture,
        [this, index](PageOutcome outcome) { pageEnded(index, std::move(outcome)); });
}

void BatchPagePool::pageEnded(int page, PageOutcome outcome)
{
    if (page >= m_active)
        m_pages[static_cast<std::size_t>(page)].release()->deleteLater();
    if (m_governor)
        m_governor->pageEnded();
    if (m_scheduler)
        m_scheduler->pageEnded(page, std::move(outcome));
}

} // namespace lumivane::batch
