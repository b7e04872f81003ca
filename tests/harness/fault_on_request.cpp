// A GoogleTest program for the test of how the test programs' Wine runner takes a crash
// (crash_fails_its_test.sh): its one test writes through a null pointer when
// TANDREL_HARNESS_FAULT is 1, the way a faulty test crashes, and passes otherwise, so the same
// program also shows a passing run and a listing getting through the runner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(FaultOnRequest, WritesThroughANullPointerWhenAsked) {
  const char* ask = std::getenv("TANDREL_HARNESS_FAULT");
  if (ask && std::strcmp(ask, "1") == 0) {
    // Volatile both ways: the compiler can neither drop the write nor turn it into a trap of its
    // own, so the processor faults on it as on a real stray pointer.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  }
}
