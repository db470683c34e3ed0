#pragma once
// Scoring of bombing steps: a warrior drops its first bomb on location 0 and each next one a step
// further on around a circular core. A step's score is the mean distance from each new bomb to the
// nearest bomb dropped before it; the best twenty steps are kept in order.
#include <array>
#include <cstdint>

namespace steps {

constexpr int PlaceCount = 20;
constexpr int MaxCoreSize = 30000;

struct Place {
    int16_t step = 0;
    double score = 0;
};

// places[0] is place 1, the best. Descending by score; equal scores keep the smaller step first.
struct BestSteps {
    std::array<Place, PlaceCount> places{};
};

// The search's arguments, already checked by CheckArguments: coreSize 1 to MaxCoreSize, modulo at
// least 1, and never modulo == coreSize with a range that reaches it (that step has no bomb to
// score).
struct SearchArgs {
    int16_t coreSize = 0;
    int16_t modulo = 0;
    int16_t range = 0;
};

// Greatest common divisor of two positive integers by repeated subtraction.
int SubtractiveGcd(int a, int b);

// Lets a scored step into place 20 if it beats it, then moves it up past every lower score.
void OfferStep(BestSteps& best, int16_t step, double score);

// The reference model: drops every bomb on a map of the core and looks outwards for the nearest
// earlier one. Slow (the map is cleared and rescanned for every step); kept as the oracle.
double ScoreStepOnMap(int coreSize, int modulo, int step);
void SearchStepsOnMap(const SearchArgs& args, BestSteps& best);

// The same scores and table, bit for bit, in a few dozen operations per step; see search.cpp.
double ScoreStep(int coreSize, int modulo, int step);
void SearchSteps(const SearchArgs& args, BestSteps& best);

}  // namespace steps
