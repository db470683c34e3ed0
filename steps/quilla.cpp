#include "steps/quilla.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "korvex_version.h"

namespace steps {

namespace {

constexpr const char* kBanner =
    "\n"
    "Program to calculate quilla type constants for the game Corewar\n"
    "Scores each step by the mean distance from a new bomb to the nearest earlier one\n";

constexpr const char* kUsage =
    "usage:\n"
    "quilla coresize modulo range\n"
    "will find the best 20 contants that is less than range\n"
    "choose modulo=1 for bombing every core location\n";

// A decimal integer with an optional sign and nothing else. Large values saturate far outside
// every allowed range, so that they are reported rather than wrapped.
bool ReadNumber(const char* text, long& value) {
    value = 0;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p == '\0') return false;
    long magnitude = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        magnitude = std::min(magnitude * 10 + (*p - '0'), 1000000L);
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

std::string Quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

}  // namespace

Invocation ParseCommandLine(int argc, const char* const* argv) {
    Invocation result;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) result.command = Command::Version;
    if (argc < 3) return result;
    result.command = Command::Error;

    // One that does not read as a number counts as 0.
    long coreSize = 0, modulo = 0, range = 0;
    ReadNumber(argv[1], coreSize);
    ReadNumber(argv[2], modulo);
    if (coreSize < 1 || coreSize > MaxCoreSize) {
        result.error = "core size must be from 1 to 30000 (got " + Quoted(argv[1]) + ")";
        return result;
    }
    if (modulo < 1 || modulo > INT16_MAX) {
        result.error = "modulo must be from 1 to 32767 (got " + Quoted(argv[2]) + ")";
        return result;
    }
    if (argc > 3) {
        ReadNumber(argv[3], range);
        if (range < INT16_MIN || range > INT16_MAX) {
            result.error = "range must be from -32768 to 32767 (got " + Quoted(argv[3]) + ")";
            return result;
        }
    } else {
        range = coreSize / 2;
    }
    // The step equal to the core size would drop a single bomb, with no distance to average.
    if (modulo == coreSize && range >= coreSize) {
        const std::string size = std::to_string(coreSize);
        result.error = "modulo must be below the core size (" + size +
                       ") unless the range is below " + size + " (got modulo " + argv[2] +
                       ", range " + std::to_string(range) + ")";
        return result;
    }
    result.command = Command::Search;
    result.args = {static_cast<int16_t>(coreSize), static_cast<int16_t>(modulo),
                   static_cast<int16_t>(range)};
    return result;
}

std::string FormatPlace(const Place& place) {
    // printf rounds an exact half to even; halves are rounded up here, as on a calculator. A
    // double is an exact half at the sixth decimal only when 64 times it is an odd integer.
    double score = place.score;
    const double sixtyFourths = score * 64;
    if (sixtyFourths == std::floor(sixtyFourths) && std::fmod(sixtyFourths, 2) != 0) {
        score = std::nextafter(score, INFINITY);
    }
    char line[64];
    std::snprintf(line, sizeof line, "%d%20.5f", place.step, score);
    return line;
}

int RunQuilla(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const Invocation invocation = ParseCommandLine(argc, argv);
    switch (invocation.command) {
        case Command::Usage:
            out << kBanner << kUsage;
            return 0;
        case Command::Version:
            out << "quilla " KORVEX_VERSION "\n";
            return 0;
        case Command::Error:
            err << "quilla: " << invocation.error << "\n" << kUsage;
            return 2;
        case Command::Search:
            break;
    }
    out << kBanner << "\nworking..." << std::endl;
    BestSteps best;
    SearchSteps(invocation.args, best);
    out << "constant      value\n";
    for (const Place& place : best.places)
        out << FormatPlace(place) << "\n";
    out.flush();
    return 0;
}

}  // namespace steps
