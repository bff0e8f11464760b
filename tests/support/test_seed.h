// The seed of a test that draws random moments or values: taken from FERNWICK_TEST_SEED when it is
// set, so that a failure can be replayed, otherwise fresh; printed either way.
#pragma once

#include <cstdint>

constexpr const char* kTestSeedVariable = "FERNWICK_TEST_SEED";

std::uint32_t testSeed();
