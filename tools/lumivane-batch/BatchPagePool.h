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
/// number, or as many as the JobGovernor finds room for, looked at twice a second.
class BatchPagePool : public PagePool {
public:
    /// Sampling period of the governor.
    static constexpr int governMs = 500;

    /// `fixedJobs` empty: the governor decides, starting from `cores`.
    BatchPagePool(std::optional<int> fixedJobs, int cores, const BatchSettings& settings,
        BatchPage::Limits limits, CaptureProfile& capture);
    ~BatchPagePool() override;

    /// Where the pages' outcomes go; set before the first load.
    void setScheduler(BatchScheduler* scheduler) { m_scheduler = scheduler; }

    int size() const override { return m_active; }
    void load(int page, const PlannedRow& row) override;
    void abandonAll() override;

private:
    void govern();
    void resize(int pages);
    void pageEnded(int page, PageOutcome outcome);

    const BatchSettings& m_settings;
    BatchPage::Limits m_limits;
    CaptureProfile& m_capture;
    std::vector<std::unique_ptr<BatchPage>> m_pages;
    int m_active = 0;
    std::optional<JobGovernor> m_governor;
    MachineMeter m_meter;
    QTimer m_timer;
    BatchScheduler* m_scheduler = nullptr;
};

} // namespace lumivane::batch
