/*
 * Draws a progress bar on standard error while the match runner works. RunShowingProgress gives
 * the runner a tick that calls Update; Update asks Due whether enough time has passed, and Due has
 * ProgressLine build the text. The drawn flag, set in Due, also tells Finish whether there is a
 * line to clear.
 */
#include "sim/headless/progress.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "platform/clock.h"
#include "platform/runtime_error.h"
#include "sim/headless/messages.h"

namespace sim {

namespace {

// A run over sooner shows no bar at all.
constexpr int64_t QuietFirst_us = 700000;
// Lines come at most this often, so that the bar costs the run nothing.
constexpr int64_t DrawEvery_us = 100000;

const ProgressClock steadyClock = {platform::SteadyMicroseconds};

}  // namespace

// The total must be above 0, as it divides here; Due turns a total of 0 away first.
std::string ProgressLine(int64_t rounds, int64_t done, int64_t total, int64_t elapsed_us) {
    constexpr int width = 40;
    // Rounds down, so the bar is full only when done reaches total: 37 of 200 gives 37 * 40 / 200
    // = 7 marks and 18%.
    const int filled = static_cast<int>(done * width / total);
    char line[256];
    if (rounds == 0) {
        // "%.*s" takes the first `filled` marks of the forty, and "%*s" pads an empty string to
        // the remaining width, so the brackets stay in place.
        std::snprintf(line, sizeof line, "\r[%.*s%*s] %3d%% %" PRId64 "/%" PRId64 " battles",
                      filled, "########################################", width - filled, "",
                      static_cast<int>(done * 100 / total), done, total);
        return line;
    }
    // The time left from the pace so far; the battles are taken pair after pair.
    const double elapsed = static_cast<double>(elapsed_us) / 1e6;
    // For example 50 of 200 battles in 30 seconds: 30 * 150 / 50 = 90 seconds left, shown as 1:30.
    // The 0.5 rounds to the nearest second, and -1 keeps "--:--" while no battle is done and there
    // is no pace to go by.
    const int64_t left =
        done > 0
            ? static_cast<int64_t>(
                  elapsed * static_cast<double>(total - done) / static_cast<double>(done) + 0.5)
            : -1;
    char eta[32] = "--:--";
    if (left >= 0)
        std::snprintf(eta, sizeof eta, "%" PRId64 ":%02d", left / 60, static_cast<int>(left % 60));
    // The closing \033[K erases what a longer line before this one left at the right. Pairs count
    // when whole: 250 battles at 100 rounds show 2 pairs.
    std::snprintf(line, sizeof line,
                  "\r[%.*s%*s] %3d%% %" PRId64 "/%" PRId64 " pairs, %" PRId64 "/%" PRId64
                  " battles, %s left\033[K",
                  filled, "########################################", width - filled, "",
                  static_cast<int>(done * 100 / total), done / rounds, total / rounds, done, total,
                  eta);
    return line;
}

// The members are initialized in the order of their declaration, so clock is set before start_us
// reads it.
Progress::Progress(int64_t roundsPerPair, const ProgressClock* givenClock)
    : rounds(roundsPerPair),
      enabled(isatty(STDERR_FILENO) == 1),
      clock(givenClock != nullptr ? givenClock : &steadyClock),
      start_us(clock->now_us()) {}

std::string Progress::Due(int64_t done, int64_t total) {
    if (total == 0) return "";
    const int64_t now_us = clock->now_us();
    if (now_us - start_us < QuietFirst_us) return "";
    if (drawn && now_us - lastDraw_us < DrawEvery_us) return "";
    // Returning a line counts as drawing it: the next one is held back from this moment.
    lastDraw_us = now_us;
    drawn = true;
    return ProgressLine(rounds, done, total, now_us - start_us);
}

void Progress::Update(int64_t done, int64_t total) {
    if (!enabled) return;
    const std::string line = Due(done, total);
    if (line.empty()) return;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void Progress::Finish() {
    if (!drawn) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

bool RunShowingProgress(const MatchSettings& settings,
                        const std::vector<const WarriorImage*>& warriors,
                        const std::vector<MatchPair>& pairs, std::vector<PairTally>& tallies,
                        Progress& progress, MatchFault& fault) {
    std::string note;
    bool noted = false;
    // The runner's note is looked at on the first tick, before the bar is drawn, so that the
    // message does not land in the middle of a bar.
    const auto tick = [&](int64_t done, int64_t total) {
        if (!noted && !note.empty()) Complain(note);
        noted = true;
        progress.Update(done, total);
        return true;
    };
    fault = MatchFault{};
    MatchEnd end = MatchEnd::NoThread;
    try {
        end = RunMatches(settings, warriors, pairs, tallies, tick, &note, &fault);
    } catch (const BattleMemoryError& error) {
        Complain(error.what());
        return false;
    }
    if (end != MatchEnd::Fault) progress.Finish();
    // Without a single tick the note has not been said yet. Finish has run by now, except after a
    // fault.
    if (!noted && !note.empty()) Complain(note);
    // A fault still counts as a run: the result is true, and the caller has to look at `fault`.
    return end != MatchEnd::NoThread && end != MatchEnd::BadArguments;
}

void ComplainOfFault(const std::string& warrior) {
    Complain(warrior + ": " + UnknownCommandText);
}

}  // namespace sim
