#include "support/PlatformSeeds.h"

#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The discovered tests' ENVIRONMENT property keeps only its first entry
    // (the list is flattened), so the two folders come from the build and
    // apply however the test is started.
    setenv("SOLVANTA_TEST_BIN_DIR", SOLVANTA_TEST_BIN_DIR_DEFAULT, 0);
    setenv("SOLVANTA_SOURCE_DIR", SOLVANTA_SOURCE_DIR_DEFAULT, 0);
    // One locale whatever the shell's: the toolkit's own dates and numbers,
    // and the programs the tests start, read alike on every machine.
    setenv("LC_ALL", "C.UTF-8", 1);
    ::testing::InitGoogleMock(&argc, argv);
    // No test may switch the machine off: the real power seam fails the test.
    static ForbiddenPower forbidden;
    plat::SetPower(&forbidden);
    return RUN_ALL_TESTS();
}
