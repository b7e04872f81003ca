// The invariant check of every fuzz target: a broken one names itself and aborts, which libFuzzer
// records as a finding together with the input.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(cond)                                                               \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      fprintf(stderr, "invariant broken: %s (%s:%d)\n", #cond, __FILE__, __LINE__);   \
      abort();                                                                         \
    }                                                                                  \
  } while (0)
