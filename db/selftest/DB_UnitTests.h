#pragma once
// The data module's self-tests: its suite (RunDBUnitTests, a slot) and the
// acceptance tests, which read every sample file of the acceptance folder
// beside the library folder and check the drawings they give. The module's
// registration hands the acceptance tests to the runner.
#include <cstdint>

#include "clay/selftest/CLAY_UnitTests.h"

int32_t RunAcceptanceTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                           const char16_t* rootFolder, const char16_t* outputFolder, const char16_t* options);

// One acceptance file of a type ("KTX", "DXF", "CVC"): read, checked, its
// results written beside it when the options ask for "OUTPUT", and reported
// as a sub test of the running test. 1 when the file passed, else -1.
int32_t RunAcceptanceTestOnFile(const UnitTestCounters& c, uint32_t* subTest, const char16_t* type,
                                const char16_t* path, const char16_t* options);

// The bounds of the acceptance walk.
constexpr int32_t kAcceptanceMaxDepth = 32;
constexpr int64_t kAcceptanceMaxFileBytes = 64LL * 1024 * 1024;
