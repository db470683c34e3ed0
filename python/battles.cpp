/*
 * Plays warriors against each other on the match runner and turns the tallies into what Python
 * sees. A single battle, a bench and a tournament take the same path: the options become match
 * settings, the pairs are indices into one list of warriors, and the run gives a tally per pair in
 * the pairs' order. The run goes on without the GIL, so its failures are kept in locals and raised
 * afterwards. Ranking plays nothing: it copies finished pair results into records for the
 * library's ranking.
 */
#include "python/battles.h"

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <utility>

#include "python/exceptions.h"
#include "python/text.h"
#include "sim/match/pairs.h"

namespace python {

namespace py = pybind11;

// The flag is captured by reference, so it must outlive the run that calls the tick.
sim::MatchTick SignalTick(bool& interrupted) {
    return [&interrupted](int64_t, int64_t) {
        py::gil_scoped_acquire acquire;
        // A handler's exception stays pending in the interpreter; false asks the runner to stop,
        // and the caller throws that exception later.
        interrupted = PyErr_CheckSignals() != 0;
        return !interrupted;
    };
}

namespace {

// A battle met an unknown opcode: BattleError with the command line's words, naming the warrior
// by its name, with .warrior, .address (the cell) and .battle (the pair's battle, from 0).
[[noreturn]] void RaiseBattleError(const Warrior& warrior, const sim::MatchFault& fault) {
    py::object error =
        Exceptions().battleError(Text(warrior.name + ": " + sim::UnknownCommandText));
    error.attr("warrior") = Text(warrior.name);
    error.attr("address") = fault.fault.address;
    error.attr("battle") = fault.battle;
    Raise(error);
}

// Runs the pairs with the GIL released. Every tick takes the GIL back for a moment to run the
// signal handlers, so that Ctrl+C stops the run: no new battles start, and KeyboardInterrupt (or
// whatever the handler raised) comes out. A battle that meets an unknown opcode stops the run
// with BattleError, the first such battle in the pairs' order.
std::vector<sim::PairTally> RunPairs(const sim::MatchSettings& settings,
                                     const std::vector<const Warrior*>& warriors,
                                     const std::vector<sim::MatchPair>& pairs) {
    // The images are pointers into the caller's warriors under the same indices, so one pair index
    // serves both lists, and the warriors must stay alive until the run ends.
    std::vector<const sim::WarriorImage*> images;
    images.reserve(warriors.size());
    for (const Warrior* warrior : warriors)
        images.push_back(&warrior->image);
    std::vector<sim::PairTally> tallies;
    std::string error;
    bool interrupted = false;
    sim::MatchEnd end;
    sim::MatchFault fault;
    {
        // The release ends with this block, before the code below raises anything: setting or
        // fetching a Python error needs the GIL.
        py::gil_scoped_release release;
        end = sim::RunMatches(settings, images, pairs, tallies, SignalTick(interrupted), &error,
                              &fault);
    }
    // An interrupt is looked at first, because its Python error is already pending and must not be
    // covered by another.
    if (interrupted) throw py::error_already_set();
    if (end == sim::MatchEnd::NoThread || end == sim::MatchEnd::BadArguments)
        throw std::runtime_error(error);
    if (end == sim::MatchEnd::Fault) {
        // The fault's warrior is a side of the pair, not a list index: in the pair (0, 3), side 0
        // is warriors[0] and the other side is warriors[3].
        const sim::MatchPair& pair = pairs[fault.pair];
        RaiseBattleError(*warriors[fault.fault.warrior == 0 ? pair.a : pair.b], fault);
    }
    return tallies;
}

// pybind11 passes None in a list of warriors as a null pointer.
void CheckWarriors(const std::vector<const Warrior*>& warriors, const char* argument) {
    // This must run before RunPairs, which takes the address of each warrior's image without a
    // null test.
    for (const Warrior* warrior : warriors)
        if (warrior == nullptr)
            throw py::type_error(std::string(argument) + " must hold Warriors, not None");
}

std::vector<PairResult> PairResults(const sim::MatchSettings& settings,
                                    const std::vector<const Warrior*>& warriors,
                                    const std::vector<sim::MatchPair>& pairs) {
    const std::vector<sim::PairTally> tallies = RunPairs(settings, warriors, pairs);
    std::vector<PairResult> results;
    results.reserve(pairs.size());
    for (size_t p = 0; p < pairs.size(); ++p) {
        results.push_back(PairResultOf(warriors[pairs[p].a]->name, warriors[pairs[p].b]->name,
                                       tallies[p], settings.rounds, settings.seed));
    }
    return results;
}

}  // namespace

PairResult PairResultOf(std::string warrior, std::string opponent, const sim::PairTally& tally,
                        int64_t battles, uint64_t seed) {
    // The values follow PairResult's field order. The second side's wins become losses, and
    // battles nobody won add nothing to the score: 50 wins and 20 ties in 100 battles give (150 +
    // 20) x 100 / 100 = 170.
    return PairResult{std::move(warrior),
                      std::move(opponent),
                      tally.wins1,
                      tally.wins2,
                      tally.ties,
                      tally.nobody,
                      sim::PairScore(tally.wins1, tally.ties, battles),
                      battles,
                      seed};
}

Result PlayBattles(const Warrior& a, const Warrior& b, const BattleOptionValues& options,
                   bool alternate) {
    sim::MatchSettings settings = MatchSettingsOf(options);
    settings.alternate = alternate;
    // One pair is run, so its tally is the first; it is copied out before the temporary vector
    // goes.
    const sim::PairTally tally = RunPairs(settings, {&a, &b}, {{0, 1}})[0];
    const int64_t battles = settings.rounds;
    return Result{tally.wins1,
                  tally.wins2,
                  tally.ties,
                  tally.nobody,
                  sim::PairScore(tally.wins1, tally.ties, battles),
                  sim::PairScore(tally.wins2, tally.ties, battles),
                  settings.seed};
}

std::vector<PairResult> Bench(const Warrior& warrior, const std::vector<const Warrior*>& opponents,
                              const BattleOptionValues& options) {
    CheckWarriors(opponents, "opponents");
    sim::MatchSettings settings = MatchSettingsOf(options);
    settings.alternate = true;  // as the command line's benchmarks and tournaments
    // The warrior takes index 0, so opponents[k] is at k + 1.
    std::vector<const Warrior*> warriors{&warrior};
    warriors.insert(warriors.end(), opponents.begin(), opponents.end());
    return PairResults(settings, warriors, sim::PairsFor(sim::Pairing::Bench, warriors.size()));
}

std::vector<PairResult> Tournament(const std::vector<const Warrior*>& warriors,
                                   const BattleOptionValues& options) {
    CheckWarriors(warriors, "warriors");
    sim::MatchSettings settings = MatchSettingsOf(options);
    settings.alternate = true;
    return PairResults(settings, warriors,
                       sim::PairsFor(sim::Pairing::Tournament, warriors.size()));
}

std::vector<sim::Standing> Rank(const std::vector<const PairResult*>& results) {
    std::vector<sim::PairRecord> records;
    records.reserve(results.size());
    for (const PairResult* r : results) {
        if (r == nullptr) throw py::type_error("pair_results must hold PairResults, not None");
        sim::PairRecord record;
        record.warrior = r->warrior;
        record.opponent = r->opponent;
        record.wins = r->wins;
        record.losses = r->losses;
        record.ties = r->ties;
        record.nobody = r->nobody;
        // Battles and seed go with the counts; the score is not copied.
        record.settings.battles = r->battles;
        record.settings.seed = r->seed;
        records.push_back(std::move(record));
    }
    return sim::Ranking(records);
}

}  // namespace python
