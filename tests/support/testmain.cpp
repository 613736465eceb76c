/*
 * Runs the program's GoogleTest tests while a TestProcess holds their shared set-up.
 */
#include "support/testprocess.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kelotest::TestProcess process(argc, argv);
    return RUN_ALL_TESTS();
}
