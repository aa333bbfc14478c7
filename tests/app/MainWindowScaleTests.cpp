// Run once as is and once more with QT_SCALE_FACTOR=2: the captures do not
// follow the screen's scale, so the desktop writes the file lumivane-batch
// writes for the same page and sizes (the batch program, started with the
// same environment, sets its own scale).

#include "app/BatchRunner.h"
#include "app/FMain.h"
#include "app/SnapshotRun.h"
#include "tests/snapshot/LocalServer.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/tools/ProgramRun.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace lumivane::test {
namespace {

constexpr int runTimeoutMs = 60000;

// Drives a capture through the main window the way a user would: settings are set in code, the
// single row is selected, Start is clicked, and then the window is polled until the run is over.
// It returns the bytes of the written file.
std::string desktopCapture(const std::string& url, int width, int height)
{
    TempDir programFolder;
    TempDir out;
    // An empty temporary program folder means no config.ini is read, so the window starts from its
    // defaults before the settings below change them.
    TfrmMain frm(programFolder.path().string(), std::make_unique<FakeMessageDialog>());
    frm.Timer1()->stop();
    frm.show();
    auto& settings = frm.settings();
    settings.setFolder(out.path().string());
    settings.setSkip(false);
    // With the aspect lock off, ThumbY stays as set. With it on, ThumbY would be derived from
    // ThumbX.
    settings.setKeepAspectRatio(false);
    settings.setExt("bmp");
    settings.setBrowserX(width);
    settings.setBrowserY(height);
    settings.setThumbX(width);
    settings.setThumbY(height);
    // The output file is named after the row's id plus the chosen extension, which gives page.bmp
    // here.
    frm.urlList().append(UrlRow {"1", "page", url, status::pending, false});
    frm.urlList().setSelected(0, true);
    frm.btnStart()->click();
    // Both conditions must hold: Timer2 has stopped and the runner has no current row. waitFor
    // gives false once the timeout passes, and the expectations below then report it.
    const bool over = waitFor(
        [&] { return !frm.Timer2()->isActive() && frm.snapshotRun().runner().currentRow() == -1; },
        runTimeoutMs);
    EXPECT_TRUE(over);
    EXPECT_EQ(frm.urlList().row(0).status, status::success);
    return readFile(out.file("page.bmp"));
}

// Runs the batch program on a one-line pipe list, "page|url". Its flags mirror the desktop
// settings: the same browser and thumbnail size, bmp, no aspect lock, no skip, and one job.
std::string batchCapture(const std::string& url, int width, int height)
{
    TempDir work;
    writeFile(work.file("list.txt"), "page|" + url + "\n");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const ProgramResult result = runBatch({"--folder", work.file("out"), "--format", "bmp",
        "--browser", size, "--thumb", size, "--no-keep-aspect", "--no-skip", "--jobs", "1",
        "--quiet", "--list-format", "pipe", work.file("list.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return readFile(work.file("out/page.bmp"));
}

// Walks a's dimensions and reads b at the same points. The test asserts equal sizes before this
// runs.
int differingPixels(const QImage& a, const QImage& b)
{
    int pixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            pixels += a.pixel(x, y) != b.pixel(x, y);
    }
    return pixels;
}

TEST(MainWindowScale, TheDesktopWritesTheBatchProgramsFileWhateverTheScreensScale)
{
    LocalServer server;
    const std::string url = server.url("/detail");
    // The thumbnail takes the page's size, so every pixel of the capture counts.
    const std::string desktop = desktopCapture(url, 320, 240);
    const std::string batch = batchCapture(url, 320, 240);
    const QImage desktopImage = QImage::fromData(QByteArray::fromStdString(desktop), "BMP");
    const QImage batchImage = QImage::fromData(QByteArray::fromStdString(batch), "BMP");
    // A failed decode gives a null image, whose size can never equal 320x240, so the test stops
    // here.
    ASSERT_EQ(batchImage.size(), QSize(320, 240));
    ASSERT_EQ(desktopImage.size(), batchImage.size());
    // The comparison is byte for byte, so headers must match as well as pixels. The streamed pixel
    // count is only computed when the comparison fails.
    EXPECT_TRUE(desktop == batch) << differingPixels(desktopImage, batchImage)
                                  << " pixels differ at a screen scale of "
                                  << qApp->devicePixelRatio();
}

} // namespace
} // namespace lumivane::test
