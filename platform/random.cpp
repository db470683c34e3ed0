/*
 * Turns a 64-bit seed into a stream of bounded integers. SetRandomSeed expands the seed into the
 * state, Next32 advances that state one step for each 32-bit word, and Random maps the words onto
 * the range asked for. The same seed and the same sequence of calls give the same numbers. The
 * overloads without a generator share programGenerator, which has no lock.
 */
#include "platform/random.h"

#include <chrono>

namespace platform {

namespace {

// xoshiro128** keeps four 32-bit words; splitmix64 spreads any seed over them, so that seeds that
// differ in one bit give unrelated streams.
RandomGenerator programGenerator;

// Advances x as well, so calling it twice on one variable mixes two different values.
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 31; with 0 the right shift would be by 32, which is undefined.
uint32_t RotateLeft(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint32_t Next32(uint32_t (&state)[4]) {
    const uint32_t result = RotateLeft(state[1] * 5, 7) * 9;
    const uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = RotateLeft(state[3], 11);
    return result;
}

}  // namespace

void SetRandomSeed(RandomGenerator& generator, uint64_t seed) {
    uint32_t(&state)[4] = generator.state;
    uint64_t x = seed;
    const uint64_t first = SplitMix64(x);
    const uint64_t second = SplitMix64(x);
    state[0] = static_cast<uint32_t>(first);
    state[1] = static_cast<uint32_t>(first >> 32);
    state[2] = static_cast<uint32_t>(second);
    state[3] = static_cast<uint32_t>(second >> 32);
    // From an all-zero state Next32 would return 0 forever.
    if ((state[0] | state[1] | state[2] | state[3]) == 0) state[0] = 1;
}

void Randomize(RandomGenerator& generator) {
    const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    SetRandomSeed(generator, static_cast<uint64_t>(steady) * 0x9E3779B97F4A7C15ull ^
                  static_cast<uint64_t>(wall));
}

int32_t Random(RandomGenerator& generator, int32_t n) {
    if (n <= 0) return 0;
    // Multiply-and-shift with rejection of the short first interval: exactly uniform.
    const uint32_t range = static_cast<uint32_t>(n);
    uint64_t product = static_cast<uint64_t>(Next32(generator.state)) * range;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
        // The threshold is 2^32 mod range, always below range, so the division is needed only
        // here. For n = 6 it is 4: low words 0 to 3 are redrawn.
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = static_cast<uint64_t>(Next32(generator.state)) * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int32_t>(product >> 32);
}

void SetRandomSeed(uint64_t seed) {
    SetRandomSeed(programGenerator, seed);
}
void Randomize() {
    Randomize(programGenerator);
}
int32_t Random(int32_t n) {
    return Random(programGenerator, n);
}

bool ParseSeed(const char* text, uint64_t& seed) {
    if (text != nullptr && *text == '+') ++text;
    if (text == nullptr || *text == '\0') return false;
    uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(*c - '0');
        // Tested before multiplying, so value never wraps: after 1844674407370955161 a digit 5
        // still fits, a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    seed = value;
    return true;
}

uint64_t DeriveSeed(uint64_t seed, uint64_t stream) {
    uint64_t x = seed;
    const uint64_t base = SplitMix64(x);
    x = base ^ (stream * 0xD1B54A32D192ED03ull);
    return SplitMix64(x);
}

}  // namespace platform
