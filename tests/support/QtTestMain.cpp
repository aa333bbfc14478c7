#include "tests/support/QtTests.h"

// The main of GUI tests.
int main(int argc, char** argv)
{
    return lumivane::test::runQtTests(argc, argv);
}
