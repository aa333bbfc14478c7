#include "app/FMain.h"
#include "online/UpdateJournal.h"
#include "platform/ProgramFolder.h"
#include "platform/WebEngineEnvironment.h"
#include "ui/ExceptionReporting.h"

#include <iostream>

namespace {

// An Updater stopped halfway leaves its journal; the folder is made wholly old or wholly new
// before anything reads from it.
void finishInterruptedUpdate(const std::string& folder)
{
    try {
        lumivane::finishUnfinishedUpdate(lumivane::UpdateLock(folder));
    } catch (const std::exception& failure) {
        std::cerr << "lumivane: " << failure.what() << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    finishInterruptedUpdate(lumivane::programFolder());
    lumivane::prepareWebEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lumivane::LumivaneApplication application(argc, argv);
    lumivane::TfrmMain frmMain(lumivane::programFolder());
    frmMain.show();
    return application.exec();
}
