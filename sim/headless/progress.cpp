#include "sim/headless/progress.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "platform/runtime_error.h"
#include "sim/headless/messages.h"

namespace sim {

Progress::Progress(int64_t rounds) : rounds(rounds), enabled(isatty(STDERR_FILENO) == 1) {}

void Progress::Update(int64_t done, int64_t total) {
    if (!enabled || total == 0) return;
    const auto now = Clock::now();
    if (now - start < std::chrono::milliseconds(700)) return;
    if (drawn && now - lastDraw < std::chrono::milliseconds(100)) return;
    lastDraw = now;
    drawn = true;
    constexpr int width = 40;
    const int filled = static_cast<int>(done * width / total);
    if (rounds == 0) {
        std::fprintf(stderr, "\r[%.*s%*s] %3d%% %" PRId64 "/%" PRId64 " battles", filled,
                     "########################################", width - filled, "",
                     static_cast<int>(done * 100 / total), done, total);
    } else {
        // The time left from the pace so far; the battles are taken pair after pair.
        const double elapsed = std::chrono::duration<double>(now - start).count();
        const int64_t left =
            done > 0
                ? static_cast<int64_t>(
                      elapsed * static_cast<double>(total - done) / static_cast<double>(done) + 0.5)
                : -1;
        char eta[32] = "--:--";
        if (left >= 0)
            std::snprintf(eta, sizeof eta, "%" PRId64 ":%02d", left / 60,
                          static_cast<int>(left % 60));
        std::fprintf(stderr,
                     "\r[%.*s%*s] %3d%% %" PRId64 "/%" PRId64 " pairs, %" PRId64 "/%" PRId64
                     " battles, %s left\033[K",
                     filled, "########################################", width - filled, "",
                     static_cast<int>(done * 100 / total), done / rounds, total / rounds, done,
                     total, eta);
    }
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
    if (!noted && !note.empty()) Complain(note);
    return end != MatchEnd::NoThread;
}

void ComplainOfFault(const std::string& warrior) {
    Complain(warrior + ": " + UnknownCommandText);
}

}  // namespace sim
