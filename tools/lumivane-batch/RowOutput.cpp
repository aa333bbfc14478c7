/*
 * Captures one row's page into its thumbnail file and, when a page-image folder is set, into a
 * bitmap of the whole page. The actual capture is done by SaveSnapshot; this code only fills in
 * its output hooks and returns a print computed from the same bitmap that goes to the thumbnail
 * file.
 */
#include "tools/lumivane-batch/RowOutput.h"

#include "platform/Error.h"
#include "platform/ProgramFolder.h"
#include "snapshot/Bitmap32.h"
#include "snapshot/SaveSnapshot.h"
#include "snapshot/ThumbnailWriter.h"
#include "snapshot/WebBrowser.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "tools/lumivane-batch/CaptureSizes.h"
#include "tools/lumivane-batch/RowPlanner.h"

namespace lumivane::batch {

ThumbnailPrint writeRowOutput(
    WebBrowser& browser, const BatchSettings& settings, const PlannedRow& row, int viewHeight)
{
    if (!browser.Document())
        throw Error("the page produced no document");
    const SnapshotSizes sizes = captureSizes(settings, viewHeight);
    SnapshotOutput output;
    ThumbnailPrint print;
    // The hook is given `print` by reference and fills it in before writing the file, so the value
    // returned after SaveSnapshot describes exactly the thumbnail that was written.
    output.writeThumbnail
        = [quality = settings.quality, &print](const std::string& file, const Bitmap32& thumbnail) {
              print = thumbnailPrint(thumbnail);
              writeThumbnail(file, thumbnail, quality);
          };
    if (!settings.pageImages.empty())
        output.pageImageFile = joinPath(settings.pageImages, row.row.id + ".bmp");
    SaveSnapshot(browser, sizes, row.file, output);
    return print;
}

} // namespace lumivane::batch
