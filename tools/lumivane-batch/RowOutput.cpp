#include "tools/lumivane-batch/RowOutput.h"

#include "platform/Error.h"
#include "platform/ProgramFolder.h"
#include "snapshot/SaveSnapshot.h"
#include "snapshot/WebBrowser.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "tools/lumivane-batch/RowPlanner.h"

namespace lumivane::batch {

void writeRowOutput(WebBrowser& browser, const BatchSettings& settings, const PlannedRow& row)
{
    if (!browser.Document())
        throw Error("the page produced no document");
    const SnapshotSizes sizes {
        settings.browserWidth, settings.browserHeight, settings.thumbWidth, settings.thumbHeight};
    SaveSnapshot(browser, sizes, row.file,
        settings.pageImages.empty() ? std::string()
                                    : joinPath(settings.pageImages, row.row.id + ".bmp"));
}

} // namespace lumivane::batch
