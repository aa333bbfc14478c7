// How long the gallery of a large run takes to open and to filter in Qt WebEngine.
//   gallery_bench [ROWS]   (default 10000); run it as the tests run the browser (offscreen)
// Prints the median of five openings (load to the page's own work done; of that, its
// script's grouping and first filtering) and of the filter steps, in milliseconds.
#include "bench/Median.h"
#include "tools/lumivane-batch/GalleryReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using lumivane::bench::median;

// Rows as a large run has them: some errors, some blank pages, families of look-alikes.
void writeGallery(const std::string& file, int rows)
{
    std::ofstream out(file, std::ios::binary);
    lumivane::batch::GalleryReport gallery(out, file, 200, 150);
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> families(rows / 50 + 1);
    for (auto& family : families)
        family = random();
    for (int i = 0; i < rows; ++i) {
        lumivane::batch::RowResult row;
        row.number = std::to_string(i + 1);
        row.id = "row" + row.number;
        row.url = "https://site-" + std::to_string(i) + ".example/path/page.html";
        row.millis = static_cast<long long>(random() % 20000);
        row.page.title = "Page number " + row.number + " of the corpus";
        row.page.finalUrl = row.url;
        if (i % 20 == 7) {
            row.status = "Error";
            row.error = "HTTP 503";
        } else {
            row.status = "Success";
            row.file = "thumbs/" + row.id + ".jpg";
            const bool family = i % 4 == 0;
            const std::uint64_t hash = family
                ? families[random() % families.size()] ^ (1ULL << (random() % 64))
                : random();
            row.page.thumbnail = lumivane::batch::ThumbnailPrint {hash, i % 50 == 3};
        }
        gallery.write(row);
    }
    gallery.finish();
}

QVariant evaluate(QWebEnginePage& page, const QString& script)
{
    QVariant value;
    QEventLoop loop;
    page.runJavaScript(script, [&](const QVariant& result) {
        value = result;
        loop.quit();
    });
    loop.exec();
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::stoi(argv[1]) : 10000;
    QApplication app(argc, argv);
    const auto folder = std::filesystem::temp_directory_path() / "lumivane-gallery-bench";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "gallery.html").string();
    writeGallery(file, rows);

    QWebEngineView view;
    view.resize(1280, 900);
    view.show();
    std::vector<double> opens;
    std::vector<double> filters;
    std::vector<double> scripts;
    for (int run = 0; run < 5; ++run) {
        QEventLoop loaded;
        const auto connection = QObject::connect(
            view.page(), &QWebEnginePage::loadFinished, &loaded, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        view.load(QUrl::fromLocalFile(QString::fromStdString(file)));
        loaded.exec();
        QObject::disconnect(connection);
        // The count is written by the page's first filtering, after grouping.
        evaluate(*view.page(), "document.getElementById('count').textContent");
        opens.push_back(static_cast<double>(clock.elapsed()));
        scripts.push_back(evaluate(*view.page(),
            "var n = performance.getEntriesByType('navigation')[0];"
            "n.domContentLoadedEventEnd - n.domContentLoadedEventStart")
                              .toDouble());
        for (const char* want : {"Error", "Blank", "", "Success", ""}) {
            filters.push_back(evaluate(*view.page(),
                QString("var t = performance.now(), s = document.getElementById('status');"
                        "s.value = '%1'; s.dispatchEvent(new Event('change'));"
                        "document.body.offsetHeight; performance.now() - t")
                    .arg(want))
                                  .toDouble());
        }
    }
    std::printf("rows %d: open %.0f ms (the page's own script %.0f ms), filter %.1f ms "
                "(medians of %zu and %zu)\n",
        rows, median(opens), median(scripts), median(filters), opens.size(), filters.size());
    std::filesystem::remove_all(folder);
    return 0;
}
