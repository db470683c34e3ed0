#include <algorithm>
#include <numeric>

#include "steps/steps.h"

namespace steps {

namespace {

// One flag per core location for the reference model; a fixed array, so the search allocates
// nothing.
bool bombMap[MaxCoreSize];

// Over a ring of n locations with bombs at d * r (mod n) for d = 0, 1, 2, ..., the sum over
// m = 1 .. n-1 of the distance from location 0 to the nearest of the bombs d = 1 .. m; r is coprime
// to n. Bomb k lands (k - 1) * r from bomb 1, and every earlier bomb lies the same way from it, so
// the distance bomb k sees is that same prefix minimum at m = k - 1: a property of the step alone.
//
// The minimum changes only where a bomb lands nearer to 0 than both its neighbours so far. If the
// nearest bombs on the right and on the left of 0 were dropped at indices a and b, the first bomb
// to land between them is the one at a + b, and it lands on the side of the farther one, closer by
// the nearer one's distance. Runs of such landings that leave the nearer side nearest are taken in
// one division, as in Euclid's algorithm, so a step costs a few dozen operations.
int64_t NearestDistanceSum(int n, int r) {
    int64_t right = r, left = n - r;  // distances of the nearest bombs on either side of 0
    int64_t rightAt = 1, leftAt = 1;  // the indices d that dropped them
    int64_t from = 1;                 // the first m at which min(right, left) holds
    int64_t sum = 0;
    // right == left only when rightAt + leftAt == n: no bomb is left to come nearer.
    while (right != left) {
        const bool rightIsNearer = right < left;
        const int64_t nearer = rightIsNearer ? right : left;
        const int64_t nearerAt = rightIsNearer ? rightAt : leftAt;
        int64_t& farther = rightIsNearer ? left : right;
        int64_t& fartherAt = rightIsNearer ? leftAt : rightAt;
        const int64_t runs = (farther - 1) / nearer;
        const int64_t next = fartherAt + runs * nearerAt;
        if (next >= n) break;
        sum += nearer * (next - from);
        farther -= runs * nearer;
        fartherAt = next;
        from = next;
    }
    return sum + std::min(right, left) * (n - from);
}

}  // namespace

int SubtractiveGcd(int a, int b) {
    while (a != b) {
        if (a > b) {
            a -= b;
        } else {
            b -= a;
        }
    }
    return a;
}

void OfferStep(BestSteps& best, int16_t step, double score) {
    auto& places = best.places;
    if (score > places[PlaceCount - 1].score) places[PlaceCount - 1] = {step, score};
    for (int i = PlaceCount - 1; i >= 1; --i) {
        if (places[i - 1].score < places[i].score) std::swap(places[i - 1], places[i]);
    }
}

double ScoreStepOnMap(int coreSize, int modulo, int step) {
    std::fill(std::begin(bombMap), std::end(bombMap), false);
    bombMap[0] = true;
    const int bombs = coreSize / modulo;
    int position = 0;
    double sum = 0;
    for (int k = 2; k <= bombs; ++k) {
        position = (position + step) % coreSize;
        bombMap[position] = true;
        for (int j = 1;; ++j) {
            const int behind = ((position - j * modulo) % coreSize + coreSize) % coreSize;
            const int ahead = (position + j * modulo) % coreSize;
            if (bombMap[behind] || bombMap[ahead]) {
                sum += j * modulo;
                break;
            }
        }
    }
    return sum / (bombs - 1);
}

void SearchStepsOnMap(const SearchArgs& args, BestSteps& best) {
    best = {};
    for (int s = args.modulo; s <= args.range; ++s) {
        if (SubtractiveGcd(args.coreSize, s) != args.modulo) continue;
        OfferStep(best, static_cast<int16_t>(s), ScoreStepOnMap(args.coreSize, args.modulo, s));
    }
}

// The map's sum adds whole distances below 2^53 one by one, so every partial sum is exact and the
// order of the terms cannot change it: the exact integer sum, divided the same way, is the same
// double to the last bit.
double ScoreStep(int coreSize, int modulo, int step) {
    const int bombs = coreSize / modulo;
    const int64_t sum = modulo * NearestDistanceSum(bombs, (step / modulo) % bombs);
    return static_cast<double>(sum) / (bombs - 1);
}

// gcd(C, s) == M exactly when M divides both and gcd(C / M, s / M) == 1, so only multiples of M
// are tried, and none at all when M does not divide C.
void SearchSteps(const SearchArgs& args, BestSteps& best) {
    best = {};
    if (args.coreSize % args.modulo != 0) return;
    const int bombs = args.coreSize / args.modulo;
    // A single bomb scores 0/0 on the map, which never enters the table.
    if (bombs < 2) return;
    for (int s = args.modulo; s <= args.range; s += args.modulo) {
        if (std::gcd(bombs, s / args.modulo) != 1) continue;
        OfferStep(best, static_cast<int16_t>(s), ScoreStep(args.coreSize, args.modulo, s));
    }
}

}  // namespace steps
