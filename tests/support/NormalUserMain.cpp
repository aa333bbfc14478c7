#include "tests/support/NormalUser.h"

#include <gtest/gtest.h>

#include <iostream>

// Permission tests run as a normal user: root would pass every check.
int main(int argc, char** argv)
{
    if (const auto problem = lumivane::test::becomeNormalUser(); !problem.empty())
        std::cerr << "permission tests skip: " << problem << '\n';
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
