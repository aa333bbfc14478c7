/*
 * Draws the browser's document into a page-sized bitmap and shrinks it into a thumbnail-sized one.
 * It writes the thumbnail through the given writer or writeThumbnail, then the page as a BMP when
 * a file is named.
 */
#include "snapshot/SaveSnapshot.h"

#include "snapshot/Bitmap32.h"
#include "snapshot/BmpWriter.h"
#include "snapshot/ManipulateBitmaps.h"
#include "snapshot/ThumbnailWriter.h"
#include "snapshot/WebBrowser.h"

namespace lumivane {

void SaveSnapshot(WebBrowser& browser, const SnapshotSizes& sizes, const std::string& fileName,
    const SnapshotOutput& output)
{
    WebDocument* document = browser.Document();
    if (!document)
        return;
    Bitmap32 page(sizes.browserWidth, sizes.browserHeight);
    Bitmap32 thumbnail(sizes.thumbWidth, sizes.thumbHeight);
    document->Draw(page);
    ShrinkBitmap(page, thumbnail);
    if (output.writeThumbnail)
        output.writeThumbnail(fileName, thumbnail);
    else
        writeThumbnail(fileName, thumbnail);
    // The page image is written only after the thumbnail, so a thumbnail write that raises leaves
    // no page image.
    if (!output.pageImageFile.empty())
        writeBmp(output.pageImageFile, page);
}

} // namespace lumivane
