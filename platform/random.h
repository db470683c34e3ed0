#pragma once
// The pseudo-random generator: uniform integers in 0 .. n - 1, seeded from the clock or by hand.
// One generator for the program; a headless run reseeds it for every battle.
#include <cstdint>

namespace platform {

// Seeds from the monotonic and the wall clock.
void Randomize();
void SetRandomSeed(uint64_t seed);

// A uniform integer in 0 .. n - 1; 0 when n is 0 or less.
int32_t Random(int32_t n);

// A well-mixed seed for the stream numbered `stream` of the run seeded with `seed`.
uint64_t DeriveSeed(uint64_t seed, uint64_t stream);

}  // namespace platform
