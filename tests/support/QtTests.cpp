#include "tests/support/QtTests.h"

#include "platform/WebEngineEnvironment.h"
#include "ui/ExceptionReporting.h"

#include <gtest/gtest.h>

namespace lumivane::test {

int runQtTests(int& argc, char** argv)
{
    // The engine gets the programs' own switches, and its views need shared
    // GL contexts, before the application exists.
    prepareWebEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    LumivaneApplication app(argc, argv);
    ExceptionReporting::setPresenter([](const std::string& message) {
        ADD_FAILURE() << "unexpected error report: " << message;
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace lumivane::test
