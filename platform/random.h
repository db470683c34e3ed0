#pragma once
// The pseudo-random generator: uniform integers in 0 .. n - 1, seeded from the clock or by hand.
// Each battle owns a generator; the free functions without one use the program's own (tests).
#include <cstdint>

namespace platform {

// xoshiro128**: four 32-bit words of state, never all zero.
struct RandomGenerator {
    uint32_t state[4] = {1, 2, 3, 4};
};

void SetRandomSeed(RandomGenerator& generator, uint64_t seed);
// Seeds from the monotonic and the wall clock.
void Randomize(RandomGenerator& generator);
// A uniform integer in 0 .. n - 1; 0 when n is 0 or less.
int32_t Random(RandomGenerator& generator, int32_t n);

// A seed as typed by a user: decimal digits, with or without a leading "+", 0 ..
// 18446744073709551615; false for anything else.
bool ParseSeed(const char* text, uint64_t& seed);

// Seeds from the monotonic and the wall clock.
void Randomize();
void SetRandomSeed(uint64_t seed);

// A uniform integer in 0 .. n - 1; 0 when n is 0 or less.
int32_t Random(int32_t n);

// A well-mixed seed for the stream numbered `stream` of the run seeded with `seed`.
uint64_t DeriveSeed(uint64_t seed, uint64_t stream);

}  // namespace platform
