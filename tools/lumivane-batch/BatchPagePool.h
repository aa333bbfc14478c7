#pragma once

#include "tools/lumivane-batch/BatchPage.h"
#include "tools/lumivane-batch/BatchScheduler.h"
#include "tools/lumivane-batch/JobGovernor.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace lumivane {
class CaptureProfile;
}

namespace lumivane::batch {

struct BatchSettings;

/// The run's browsers, all in one process and one browser profile: a fixed
/// number, or as many as the JobGovernor finds room for, looked at twice a
/// second. Only the first browser is made before the first row; the others
/// are made one at a time once rows load, so the first pages navigate while
/// the rest of the pool is still starting.
class BatchPagePool : public PagePool {
public:
    /// Sampling period of the governor.
    static constexpr int governMs = 500;

    /// `fixedJobs` empty: the governor decides, from the machine as this process may use it.
    /// `capture` sets up the pages' browsers and outlives them.
    BatchPagePool(std::optional<int> fixedJobs, const BatchSettings& settings,
        BatchPage::Limits limits, CaptureProfile& capture);
    ~BatchPagePool() override;

    /// Where the pages' outcomes go; set before the first load.
    void setScheduler(BatchScheduler* scheduler) { m_scheduler = scheduler; }

    /// The browsers made so far, up to the pool's size.
    int size() const override;
    void load(int page, const PlannedRow& row) override;
    void abandonAll() override;

private:
    void govern();
    void resize(int pages);
    void makeNextPage();
    std::unique_ptr<BatchPage> makePage(int index);
    void pageEnded(int page, PageOutcome outcome);

    const BatchSettings& m_settings;
    BatchPage::Limits m_limits;
    CaptureProfile& m_capture;
    std::vector<std::unique_ptr<BatchPage>> m_pages;
    int m_active = 0;
    std::optional<MachineMeter> m_meter;
    std::optional<JobGovernor> m_governor;
    QTimer m_timer;
    QTimer m_maker;
    BatchScheduler* m_scheduler = nullptr;
};

} // namespace lumivane::batch
