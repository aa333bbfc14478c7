#include "tests/support/NormalUser.h"
#include "ui/ExceptionReporting.h"

#include <gtest/gtest.h>

#include <iostream>

// GUI tests of file permissions: as QtTestMain, run as a normal user.
int main(int argc, char** argv)
{
    if (const auto problem = lumivane::test::becomeNormalUser(); !problem.empty())
        std::cerr << "permission tests skip: " << problem << '\n';
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lumivane::LumivaneApplication app(argc, argv);
    lumivane::ExceptionReporting::setPresenter([](const std::string& message) {
        ADD_FAILURE() << "unexpected error report: " << message;
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
