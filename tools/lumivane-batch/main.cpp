// lumivane-batch: thumbnails of a URL list without a window, several pages at a time.
#include "brand/ProgramVersion.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsLocation.h"
#include "snapshot/CaptureProfile.h"
#include "tools/lumivane-batch/BatchFiles.h"
#include "tools/lumivane-batch/BatchOptions.h"
#include "tools/lumivane-batch/BatchPagePool.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "tools/lumivane-batch/DryRun.h"
#include "tools/lumivane-batch/HeadlessEnvironment.h"
#include "tools/lumivane-batch/MachineMeter.h"
#include "tools/lumivane-batch/MergeReports.h"
#include "tools/lumivane-batch/ReportSet.h"
#include "tools/lumivane-batch/ReportText.h"
#include "tools/lumivane-batch/ShardEnvironment.h"
#include "tools/lumivane-batch/SignalWatcher.h"
#include "ui/ExceptionReporting.h"

#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

using namespace lumivane;
using namespace lumivane::batch;

namespace {

// `reports` outlives the event loop's inner block, so writeFailure can still run after the pages
// are gone.
struct Run {
    BatchOptions options;
    BatchSettings settings;
    ListInput list;
    std::unique_ptr<ReportSet> reports;
};

int runPages(Run& run, RowSource& source, RowPlanner& planner, char* programName)
{
    HeadlessEnvironment environment(
        captureSwitches(run.settings.capture), run.settings.capture.scale);
    // Qt sees only the program name, so no batch option reaches Qt's own argument handling.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    LumivaneApplication app(qtArgc, qtArgv);
    ExceptionReporting::setPresenter([](const std::string& message) {
        std::cerr << "lumivane-batch: " << terminalText(message) << "\n";
    });

    ReportWriter report(run.reports->sinks());
    ProgressPrinter progress(std::cerr, isatty(STDERR_FILENO), run.options.quiet, steadySeconds);
    // The total is set only when the list's row count is known, and it is this shard's share of
    // the rows.
    if (run.list.rows)
        progress.setTotal(planner.shardSize(*run.list.rows));
    for (const std::string& note : run.settings.notes)
        progress.note("lumivane-batch: note: " + note);

    // The pages' browsers hold it until the late deletes below.
    CaptureProfile capture(run.settings.capture, run.settings.captureFiles, nullptr);
    int exitCode = exitAllDone;
    {
        // The watcher, pool and scheduler end with this block, before the deferred deletes and the
        // report check that follow it.
        SignalWatcher watcher;
        const BatchPage::Limits limits {run.settings.timeoutMs, run.options.delayMs,
            static_cast<std::int64_t>(run.options.memoryLimitMiB) * 1024 * 1024};
        BatchPagePool pages(run.options.jobs, run.settings, limits, capture);
        BatchScheduler scheduler(source, planner, pages, report, progress,
            [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
        scheduler.setPerHost(run.options.perHost);
        // Pool and scheduler refer to each other, so the link is set once both exist.
        pages.setScheduler(&scheduler);
        scheduler.setRetries(
            {run.options.retries, run.settings.timeoutMs, steadySeconds, [&scheduler](int ms) {
                 QTimer::singleShot(ms, qApp, [&scheduler] { scheduler.capacityChanged(); });
             }});
        QObject::connect(&watcher, &SignalWatcher::received, &app,
            [&scheduler](int signal) { scheduler.interrupt(signal); });
        // Posting start makes it run only after exec has started the event loop.
        QTimer::singleShot(0, &app, [&scheduler] { scheduler.start(); });
        app.exec();
        exitCode = scheduler.exitCode();
        // The report is finished while the scheduler and pages still exist.
        report.finish();
    }
    // Browsers replaced during the run are deleted late; they must go before the engine does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::string failure = run.reports->writeFailure();
    if (!failure.empty()) {
        // Rows missing from the report are lost results: the run did not do its job.
        std::cerr << "lumivane-batch: " << terminalText(failure) << "\n";
        // A report write failure only turns an all-done exit into row errors; any other exit code
        // stays.
        if (exitCode == exitAllDone)
            exitCode = exitRowErrors;
    }
    return exitCode;
}

int runBatch(Run& run, char* programName)
{
    // std::getenv fits EnvironmentLookup directly. The shard is resolved first, so a bad auto
    // shard stops the run before the settings and the list are opened.
    run.options.shard = resolveShard(run.options.shard, std::getenv);
    const IniFile config(settingsFiles(programFolder()).load);
    run.settings = resolveSettings(run.options, config);
    run.list = openList(run.options.listFile, std::cin);
    RowPlanner planner(run.settings, run.options.shard);
    RowSource source(*run.list.stream, run.options.listFormat, run.settings.linkType);
    if (run.options.dryRun) {
        // A dry run uses the same source and planner but creates no reports, no folders and no
        // browser.
        printDryRun(source, planner, std::cout);
        return exitAllDone;
    }
    const Shard& shard = run.options.shard;
    run.reports = std::make_unique<ReportSet>(run.options, run.settings,
        ReportScope {
            run.list.fingerprint, std::to_string(shard.index) + "/" + std::to_string(shard.count)});
    makeFolder(run.settings.folder, "output folder");
    removeStaleTemporaries(run.settings.folder);
    if (!run.settings.pageImages.empty()) {
        makeFolder(run.settings.pageImages, "page image folder");
        removeStaleTemporaries(run.settings.pageImages);
    }
    return runPages(run, source, planner, programName);
}

// One report and one gallery of the shards' reports; thumbnails are shown at the size
// config.ini gives them.
int runMerge(const std::vector<std::string>& args)
{
    const MergeOptions options = parseMergeOptions(args);
    const IniFile config(settingsFiles(programFolder()).load);
    // Default options are used only to let resolveSettings yield the configured thumbnail size.
    BatchOptions none;
    none.folder = "."; // writes no thumbnails
    const BatchSettings settings = resolveSettings(none, config);
    mergeReports(options, settings.thumbWidth, settings.thumbHeight);
    return exitAllDone;
}

} // namespace

int main(int argc, char** argv)
{
    Run run;
    try {
        // "merge" is recognised only as the first argument, and it is not passed on.
        if (argc > 1 && std::string(argv[1]) == "merge")
            return runMerge(std::vector<std::string>(argv + 2, argv + argc));
        run.options = parseBatchOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (run.options.help) {
            std::cout << usageText();
            return exitAllDone;
        }
        if (run.options.version) {
            std::cout << "lumivane-batch " << programVersion << "\n";
            return exitAllDone;
        }
        return runBatch(run, argv[0]);
    } catch (const UsageError& error) {
        std::cerr << "lumivane-batch: " << terminalText(error.what())
                  << "\nTry lumivane-batch --help.\n";
    } catch (const std::exception& error) {
        std::cerr << "lumivane-batch: " << terminalText(error.what()) << "\n";
    }
    return exitUsage;
}
