/*
 * Settles the seed from the environment or the random device, then prints it and records it as a
 * property of the running test.
 */
#include "tests/support/test_seed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

std::uint32_t testSeed() {
    std::uint32_t seed = 0;
    const char* given = std::getenv(kTestSeedVariable);
    if (given != nullptr && *given != '\0') {
        char* end = nullptr;
        seed = static_cast<std::uint32_t>(std::strtoul(given, &end, 10));
        // Parsing stops at the first character that doesn't fit: "12x" fails the test, which still
        // goes on with seed 12.
        if (*end != '\0')
            ADD_FAILURE() << kTestSeedVariable << " is no number: " << given;
    } else {
        seed = std::random_device{}();
    }
    std::printf("seed %u (%s=%u replays this run)\n", seed, kTestSeedVariable, seed);
    // Flushed at once, so that the seed is shown even if the test crashes later.
    std::fflush(stdout);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return seed;
}
