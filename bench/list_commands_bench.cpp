// How long the main window's list commands take on a large list.
//   list_commands_bench [ROWS]   (default 5000); run it as the tests run the window (offscreen)
// Each of five rounds opens a fresh window on ROWS rows and times Select All, Clear Selection,
// selecting every other row in the view, and Delete Selected with the view's update after it.
// Prints the median wall and CPU time of each step and of the whole round, in milliseconds: on
// a shared machine the CPU time is the steadier figure.
#include "app/FMain.h"
#include "app/UrlListView.h"
#include "bench/Median.h"
#include "platform/MessageDialog.h"
#include "ui/ExceptionReporting.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using lumivane::bench::median;

using lumivane::MessageButtons;
using lumivane::MessageKind;
using lumivane::MessageResult;

// No message may wait for a user: every one is answered at once.
class AnsweringMessages : public lumivane::MessageDialog {
public:
    MessageResult show(const std::string&, MessageKind, MessageButtons) override
    {
        return MessageResult::Ok;
    }
};

constexpr int rounds = 5;

struct Millis {
    double wall = 0;
    double cpu = 0;
};

// The process's CPU time: the window does its work on this thread, the engine's idle.
double cpuMillis()
{
    return static_cast<double>(std::clock()) * 1e3 / CLOCKS_PER_SEC;
}

double wallMillis()
{
    return std::chrono::duration<double, std::milli>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::array<const char*, 5> steps
    = {"select all", "clear selection", "select every other", "delete selected", "round"};

std::array<Millis, steps.size()> timeRound(const std::filesystem::path& folder, int rows)
{
    lumivane::TfrmMain frm(folder.string(), std::make_unique<AnsweringMessages>());
    // The start-up check would go to the network.
    frm.Timer1()->stop();
    frm.show();
    auto& list = frm.urlList();
    for (int i = 1; i <= rows; ++i) {
        lumivane::UrlRow row;
        row.number = std::to_string(i);
        row.id = "id" + row.number;
        row.url = "http://site-" + row.number + ".example/";
        list.append(row);
    }
    QApplication::processEvents();
    auto* model = frm.lvwItems()->model();
    QItemSelection everyOther;
    for (int i = 0; i < rows; i += 2)
        everyOther.select(model->index(i, 0), model->index(i, 3));

    std::array<Millis, steps.size()> millis {};
    const Millis round {wallMillis(), cpuMillis()};
    const auto timed = [&millis](std::size_t step, auto action) {
        const Millis start {wallMillis(), cpuMillis()};
        action();
        millis[step] = {wallMillis() - start.wall, cpuMillis() - start.cpu};
    };
    timed(0, [&] { frm.btnSelectAll()->click(); });
    timed(1, [&] { frm.btnClearSelection()->click(); });
    timed(2,
        [&] { frm.lvwItems()->selectionModel()->select(everyOther, QItemSelectionModel::Select); });
    timed(3, [&] {
        frm.btnDeleteSelected()->click();
        QApplication::processEvents();
    });
    millis[4] = {wallMillis() - round.wall, cpuMillis() - round.cpu};
    if (list.count() != static_cast<std::size_t>(rows - (rows + 1) / 2))
        std::fprintf(stderr, "list_commands_bench: the rows were not deleted\n");
    return millis;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt WebEngine views need shared GL contexts set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lumivane::LumivaneApplication app(argc, argv);
    // An error is printed by the reporting itself; no dialog may wait for a user.
    lumivane::ExceptionReporting::setPresenter([](const std::string&) {});
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5000;
    const auto folder = std::filesystem::temp_directory_path()
        / ("list_commands_bench." + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);

    std::array<std::vector<double>, steps.size()> walls;
    std::array<std::vector<double>, steps.size()> cpus;
    for (int i = 0; i < rounds; ++i) {
        const auto millis = timeRound(folder, rows);
        for (std::size_t step = 0; step < steps.size(); ++step) {
            walls[step].push_back(millis[step].wall);
            cpus[step].push_back(millis[step].cpu);
        }
    }
    std::filesystem::remove_all(folder);

    std::printf("%d rows, median of %d rounds    wall ms     CPU ms\n", rows, rounds);
    for (std::size_t step = 0; step < steps.size(); ++step)
        std::printf("%-37s %9.1f  %9.1f\n", steps[step], median(walls[step]), median(cpus[step]));
    return 0;
}
