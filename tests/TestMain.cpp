// Shared entry point of every test executable: the game reads and writes its
// files relative to the working directory, so each run gets a fresh scratch
// folder of its own and starts there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "TestUtil.h"

static std::string gScratch;

const char *scratchDir() { return gScratch.c_str(); }

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/quillo-test-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        return 1;
    }
    gScratch = pattern;
    if (chdir(pattern) != 0) {
        perror("chdir");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    if (!getenv("QUILLO_KEEP_SCRATCH")) {
        std::string cmd = "rm -rf '" + gScratch + "'";
        if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", pattern);
    }
    return result;
}
