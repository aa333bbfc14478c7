#include "tests/support/NormalUser.h"
#include "tests/support/QtTests.h"

#include <iostream>

// GUI tests of file permissions: as QtTestMain, run as a normal user.
int main(int argc, char** argv)
{
    if (const auto problem = lumivane::test::becomeNormalUser(); !problem.empty())
        std::cerr << "permission tests skip: " << problem << '\n';
    return lumivane::test::runQtTests(argc, argv);
}
