/*
 * Parses the command line, runs the mode it names and turns the outcome into the exit status for
 * main. RunHeadless ends at once on a usage error; otherwise RunCommand switches on the mode.
 * Assembling, the hill, the help and the version finish inside that switch, while the battle modes
 * go on to have a seed settled. A benchmark, a tournament or a ranking is then handed to
 * RunMatchCommand, and only a plain pair is prepared, fought and printed here. The same Command
 * travels the whole way, and a missing seed is written back into it.
 */
#include "sim/headless/headless.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "korvex_version.h"
#include "sim/headless/assemble_command.h"
#include "sim/headless/command_files.h"
#include "sim/headless/command_line.h"
#include "sim/headless/exit_status.h"
#include "sim/headless/hill_command.h"
#include "sim/headless/match_command.h"
#include "sim/headless/messages.h"
#include "sim/headless/progress.h"
#include "sim/headless/warriors.h"
#include "sim/loader.h"
#include "sim/match/match.h"

namespace sim {

namespace {

// Adjacent literals join into one string, written with fputs and so never read as a printf format.
// The defaults and ranges are plain words here: a change to one in the parser or the settings has
// to be repeated by hand.
const char* const usageText =
    "usage: korvex                      interactive program\n"
    "       korvex -A [-D NAME=VALUE]... FILE.red\n"
    "                                   assemble FILE.red into FILE.rec (with -D, listed)\n"
    "       korvex -A --dialect pmars [-D ...] [-s CORESIZE] [-p TASKS] [-c CYCLES] FILE.red\n"
    "       korvex [options] A.red B.red\n"
    "                                   run battles of A against B without a screen and print\n"
    "                                   'Results: W1 W2 T' (wins of A, wins of B, ties)\n"
    "       korvex --bench [options] W.red OPPONENT...\n"
    "                                   W against each opponent, a table best score first\n"
    "       korvex --tournament [options] WARRIOR...\n"
    "                                   every pair of the warriors once, and their ranking\n"
    "       korvex --rank [-o FILE] FILE.csv...\n"
    "                                   the ranking of csv rows of tournaments (--shard)\n"
    "       korvex --hill FILE [options] [--push [--replace] WARRIOR...]\n"
    "                                   the hill kept in the database FILE (made when it is\n"
    "                                   not there): each warrior pushed, then the hill table\n"
    "       korvex --hill FILE [--remove NAME] [--history] [--format F] [-o FILE]\n"
    "options:\n"
    "  -r N          battles to run (default 1); battles per pair with --bench and\n"
    "                --tournament (default 100)\n"
    "  -s CORESIZE   core size, 1 .. 10000 (default 8000)\n"
    "  -c CYCLES     cycles per battle; 0 or less makes every battle a tie (default 80000)\n"
    "  -p TASKS      task limit per warrior, 0 .. 9001 (default 800)\n"
    "  -F POS        A at 0 and B at POS (0 .. 2147483647, wrapping round the core) in every\n"
    "                battle (default: both at random)\n"
    "  --seed S      seed of the random placement, for reproducible runs (benchmarks and\n"
    "                tournaments draw one and print it when not given)\n"
    "  -j THREADS    battles run side by side, 1 .. 4096 (default: the number of processors)\n"
    "  --alternate   B moves first in the odd battles, A in the even ones, as benchmarks and\n"
    "                tournaments always do (default: A first in every battle)\n"
    "  -D NAME=VALUE the EQU NAME of A (of W with --bench, of FILE with -A) reads VALUE, or\n"
    "                is added as if 'NAME EQU VALUE' stood first; may be repeated; a NAME\n"
    "                the source never uses is warned of\n"
    "  --self        with --tournament: each warrior against a copy of itself too\n"
    "  --format F    text, csv or json (default text), for --bench, --tournament and --hill\n"
    "  -o FILE       write the table to FILE (whole, or not at all) instead of standard output\n"
    "  --shard K/N   only the pairs whose number is K modulo N, as csv rows; needs --seed\n"
    "  --size N      with --hill: the members a new hill keeps (default 20; 0: no limit);\n"
    "                -s, -c, -p, -r, --dialect and --seed make a new hill's settings too,\n"
    "                and for an existing hill must be its own\n"
    "  --replace     with --push: a warrior takes the place of the member of its name\n"
    "  --remove NAME takes a member off the hill\n"
    "  --history     every warrior ever pushed: when it entered and left, best rank, age\n"
    "                (the hill's options are taken in full, not shortened)\n"
    "  --dialect D   how sources are read: korvex (default) or pmars, the '88 dialect of the\n"
    "                hills' warriors (FOR/ROF, CORESIZE, ;assert, ;name); under pmars -A lists\n"
    "                the expanded program and takes -s, -p and -c for the predefined names,\n"
    "                and tables name a warrior by its ;name\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "A warrior may also be given as an assembled file (.rec); an opponent or a warrior of a\n"
    "tournament also as a folder: every .red and .rec directly in it, sorted by name.\n"
    "Numbers (N, CORESIZE, CYCLES, TASKS, POS, S, THREADS, K/N) are decimal digits with an\n"
    "optional leading + (- too for CYCLES), without blanks.\n"
    "Score of a warrior in a pair: (3 x wins + ties) x 100 / battles.\n";

// The command read, run. The seed is drawn here when none was given, so that the run can tell it.
ExitStatus RunCommand(Command& command) {
    // There is no default label, so a compiler that warns of unhandled enumerators can point out a
    // mode added later. Modes that break go on to the code below the switch; the others return
    // from it.
    switch (command.mode) {
        case Command::Mode::Assemble:
            // Indexing files[0] relies on the parser having accepted this mode only with a file;
            // the count is not checked again here. The same holds for files[0] and files[1] of a
            // pair below.
            return RunAssembleCommand(command.files[0], ReadingOf(command), command.defines);
        case Command::Mode::Help:
            std::fputs(usageText, stdout);
            return ExitStatus::Ok;
        case Command::Mode::Version:
            std::printf("korvex %s\n", KORVEX_VERSION);
            return ExitStatus::Ok;
        case Command::Mode::Pair:
        case Command::Mode::Bench:
        case Command::Mode::Tournament:
        case Command::Mode::Rank:
            break;
        case Command::Mode::Hill:
            // A hill has a seed of its own, drawn when it is made.
            return RunHillCommand(command);
    }
    // The flag decides, not the seed's value, so a given --seed 0 is kept. This must come before
    // the battles start, as they read the seed from the same settings.
    if (!command.seeded) command.settings.seed = DrawSeed();
    // Rank comes this way too and gets a seed drawn, although the ranking of csv rows plays no
    // battles.
    if (command.mode != Command::Mode::Pair) return RunMatchCommand(command);

    // Checked before a warrior is read, so a refusal costs neither assembling nor battles.
    if (!CheckStandardOutputIsNoInput(command.files)) return ExitStatus::BadUsage;
    WarriorImage images[2];
    // The order of the two files fixes everything after it: index 0 is A and index 1 is B in the
    // images, in the pair {0, 1} and in the tally's wins1 and wins2.
    const ExitStatus prepared = PrepareHeadlessWarriors(
        {command.files[0], command.files[1]}, images, command.defines, ReadingOf(command));
    if (prepared != ExitStatus::Ok) return prepared;

    // One pair is played, so tallies[0] is the entry read below. A false return ends the run as
    // Failed without a further message from here.
    std::vector<PairTally> tallies;
    Progress progress;
    MatchFault fault;
    if (!RunShowingProgress(command.settings, {&images[0], &images[1]}, {{0, 1}}, tallies, progress,
                            fault))
        return ExitStatus::Failed;
    // A negative warrior number means that no fault occurred. Otherwise it is 0 or 1, the side
    // within the pair, which is also the index into the files because the pair is {0, 1}. No
    // results are printed after a fault.
    if (fault.fault.warrior >= 0) {
        // Named as the command line named it.
        ComplainOfFault(command.files[static_cast<size_t>(fault.fault.warrior)]);
        return ExitStatus::Failed;
    }
    // PRId64 supplies the right length modifier for int64_t on each platform. With 100 battles, of
    // which A wins 60, B wins 30 and 10 are tied, the line reads "Results: 60 30 10".
    std::printf("Results: %" PRId64 " %" PRId64 " %" PRId64 "\n", tallies[0].wins1,
                tallies[0].wins2, tallies[0].ties);
    return ExitStatus::Ok;
}

}  // namespace

int RunHeadless(int argc, char** argv) {
    // Presence alone counts: the variable set to an empty value still selects InOrder. GNU getopt
    // uses the same variable to stop taking options after the first operand.
    const ArgumentOrder order = std::getenv("POSIXLY_CORRECT") != nullptr ? ArgumentOrder::InOrder
                                                                          : ArgumentOrder::Permuted;
    std::variant<Command, UsageError> parsed =
        ParseCommandLine(std::vector<std::string>(argv, argv + argc), order);
    // get_if gives null when a Command is held, so past this block std::get<Command> cannot throw.
    if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
        ComplainOfUsage(error->message);
        return static_cast<int>(ExitStatus::BadUsage);
    }
    ExitStatus status = ExitStatus::Ok;
    // Only running the command is covered, not parsing it. Exceptions other than bad_alloc are not
    // turned into a status here.
    try {
        status = RunCommand(std::get<Command>(parsed));
    } catch (const std::bad_alloc&) {
        // The pairs, the tables or the warriors of a run too large for the memory it may have:
        // said, with the -o file's temporary file gone as the stack unwound.
        Complain("not enough memory for this run");
        return static_cast<int>(ExitStatus::Failed);
    }
    // Whatever went to standard output (the results, a listing, the help) must have got there.
    if (!StandardOutputWritten() && status == ExitStatus::Ok)
        return static_cast<int>(ExitStatus::Failed);
    // The check above replaces only Ok, so a run that ended as BadUsage still returns 2 when
    // standard output failed as well. StandardOutputWritten stands first in that condition, so it
    // is called after a failed command too.
    return static_cast<int>(status);
}

}  // namespace sim
