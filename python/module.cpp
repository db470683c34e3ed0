// The Python module `korvex`: the assembler and the battle engine for scripts that run warriors
// many times (optimisers, evolvers, notebooks). Warriors are assembled in memory, nothing is
// written to disk, and every battle runs as the command line runs it, so the tallies for a seed
// are the command line's. This file is the bindings alone: the names, arguments and docstrings
// of what Python sees, each bound to the function of its own file that does the work.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "korvex_version.h"
#include "python/assembly.h"
#include "python/battles.h"
#include "python/exceptions.h"
#include "python/hill.h"
#include "python/options.h"
#include "python/text.h"
#include "python/warrior.h"
#include "sim/headless/match_tables.h"
#include "sim/parameters.h"

namespace py = pybind11;

// The body runs when Python imports the module. The exception classes come first, since the bound
// functions reach them through Exceptions() when they fail. A class is best registered before the
// functions that take or return it: pybind11 writes a function's signature into its docstring at
// the definition, and a type not yet registered appears there under its C++ name.
PYBIND11_MODULE(korvex, m) {
    using namespace python;
    m.doc() = "The korvex Redcode '88 assembler and battle engine.";

    // This is a reference to the shared record, so the assignments below are what Warn,
    // RaiseBattleError and the hill's errors later read. Until they are made, the record's objects
    // are null and calling one would fail.
    ModuleExceptions& exceptions = Exceptions();
    // The class itself declares none of the attributes its docstring lists; they exist only on
    // instances, set by the code that raises them. An AssemblyError made by a script has none of
    // them.
    exceptions.assemblyError = NewException(
        m, "AssemblyError",
        "A warrior that does not assemble: .line (1-based line of the source), .column, .message, "
        ".listing (up to the error) and .undefined_name (the name a bad expression leaves "
        "undefined, None when it is bad for another reason).",
        PyExc_Exception);
    // With UserWarning as its base, the class obeys Python's ordinary warning filters. A script
    // may silence it or turn it into an error, and in the second case Warn throws, so a call that
    // issues a warning can end there.
    exceptions.assemblyWarning = NewException(
        m, "AssemblyWarning",
        "Something a source does that assembles but may not be meant (a warrior of no "
        "instructions, a define the source has no use for; in the pmars dialect also FOR "
        "without ROF, labels left pending, a line of a FOR block dropped as a redefinition, a "
        "start outside the program): issued by assemble() as a warning, its text "
        "\"where:line:column: text\".",
        PyExc_UserWarning);
    // RaiseBattleError sets these three attributes. The battle number counts within the failing
    // pair, not over the whole run: in a bench of 100 rounds per pair, a fault in the second
    // pair's first battle gives 0, not 100.
    exceptions.battleError = NewException(
        m, "BattleError",
        "A battle that met a cell which is no instruction (an opcode above 10, only from an "
        "assembled file): .warrior (its name), .address (the cell) and .battle (the pair's "
        "battle, from 0). The run stops at the first such battle.",
        PyExc_Exception);
    // The kinds are plain strings written out in hill.cpp, so a kind added or renamed there needs
    // this docstring changed with it. Every HillError also has .option, which is None except for
    // "setting_differs". A setting outside its range is not reported through this class but as a
    // ValueError.
    exceptions.hillError = NewException(
        m, "HillError",
        "A hill that cannot be used as asked: .kind says why (\"not_a_hill\", \"damaged\", "
        "\"newer\": made by a newer korvex, \"read_only\", \"setting_differs\": a setting "
        "given is not the hill's own, .option naming it, \"unknown_member\", \"refused\": a "
        "challenger of a member's code, or of a member's name without replace, \"fault\": a "
        "battle met an unknown opcode, \"failed\": the file cannot be read or written). The "
        "hill is left as it was.",
        PyExc_Exception);

    // The name is the one attribute a script may set; it goes out through Text and comes in
    // through Utf8, as the struct holds it as a std::string. The start, labels and instructions
    // are read-only, so changed code needs a new Warrior, which from_instructions makes from
    // tuples.
    py::class_<Warrior>(m, "Warrior", "An assembled warrior.")
        .def_property(
            "name", [](const Warrior& w) { return Text(w.name); },
            [](Warrior& w, const py::str& name) { w.name = Utf8(name); },
            "The file's name without folder and .red (\"warrior\" for a text), or the source's "
            ";name under the pmars dialect; may be set.")
        .def_readonly("start", &Warrior::start, "Index of the first instruction to run.")
        .def_property_readonly("labels", &Labels,
                               "The instruction labels: {name: index of the instruction}, in the "
                               "order of the source; empty for an assembled file (.rec).")
        .def_property_readonly("instructions", &Instructions,
                               "(opcode, a_mode, a_value, b_mode, b_value) per instruction.")
        .def_static(
            "from_instructions",
            [](const py::iterable& instructions, py::handle start, const py::str& name) {
                // The start arrives as a plain Python object, so pybind11 converts nothing and
                // FromInstructions has to deal with whatever was passed. The name is declared as a
                // str, so another type is refused before this body runs.
                return FromInstructions(instructions, start, Utf8(name));
            },
            py::arg("instructions"), py::arg("start") = 0, py::arg("name") = "warrior",
            "A warrior of (opcode, a_mode, a_value, b_mode, b_value) tuples, as .instructions "
            "gives them (values of 16 bits), starting at the index start; no labels, and str() "
            "is empty, as for an assembled file.")
        .def(
            "__eq__",
            [](const Warrior& a, py::handle b) -> py::object {
                // NotImplemented, rather than False or an exception, lets Python ask the other
                // operand and then fall back on identity, so w == 3 is simply False. Python
                // derives != from this method too. The singleton is borrowed, which adds the
                // reference that the returned object will give up.
                if (!py::isinstance<Warrior>(b))
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                // The cast gives a reference to the warrior inside the Python object, without a
                // copy. It would throw for any other type, so the test above must come first.
                return py::bool_(SameWarrior(a, b.cast<const Warrior&>()));
            },
            py::is_operator())
        .def(py::pickle(&WarriorState, &WarriorFromState))
        .def("__len__", &InstructionCount)
        .def("__str__", [](const Warrior& w) { return Text(ListingText(w)); })
        .def("__repr__", [](const Warrior& w) {
            // A warrior named dwarf with four instructions shows as <korvex.Warrior dwarf, 4
            // instructions>. The count is the one len() gives, and the whole string passes through
            // Text because the name is part of it.
            return Text("<korvex.Warrior " + w.name + ", " + std::to_string(InstructionCount(w)) +
                        " instructions>");
        });

    // No constructor is bound, so a script gets a Result only from battle(). Battles nobody won
    // count in neither score but stay in the divisor: with 50 wins for a, 30 for b, 15 ties and 5
    // for nobody in 100 rounds, score_a is 165 and score_b is 105.
    py::class_<Result>(m, "Result",
                       "The tally of battle(): wins of a, wins of b, ties, battles nobody won, "
                       "scores.")
        .def_readonly("wins_a", &Result::winsA)
        .def_readonly("wins_b", &Result::winsB)
        .def_readonly("ties", &Result::ties)
        .def_readonly("nobody", &Result::nobody,
                      "Battles in which both warriors died in the same cycle.")
        .def_readonly("score_a", &Result::scoreA, "(3 x wins_a + ties) x 100 / rounds")
        .def_readonly("score_b", &Result::scoreB, "(3 x wins_b + ties) x 100 / rounds")
        .def_readonly("seed", &Result::seed, "The seed used (drawn when none was given).")
        .def("__repr__", [](const Result& r) {
            // The text holds only fixed words and decimal numbers, so it is plain ASCII and needs
            // no Text. The scores are left out, as they follow from the counts and the rounds.
            return "Result(wins_a=" + std::to_string(r.winsA) +
                   ", wins_b=" + std::to_string(r.winsB) + ", ties=" + std::to_string(r.ties) +
                   ", nobody=" + std::to_string(r.nobody) + ", seed=" + std::to_string(r.seed) +
                   ")";
        });

    // These objects are also the input of rank(). As no constructor is bound, they come from
    // bench(), tournament() or Hill.pairs(), which all fill them through PairResultOf, so a score
    // means the same whichever of them made it. The two names need a function each to pass through
    // Text; the numbers are bound directly.
    py::class_<PairResult>(m, "PairResult",
                           "One pair of bench() or tournament(), from the "
                           "first warrior's side.")
        .def_property_readonly("warrior", [](const PairResult& r) { return Text(r.warrior); })
        .def_property_readonly("opponent", [](const PairResult& r) { return Text(r.opponent); })
        .def_readonly("wins", &PairResult::wins)
        .def_readonly("losses", &PairResult::losses)
        .def_readonly("ties", &PairResult::ties)
        .def_readonly("nobody", &PairResult::nobody,
                      "Battles in which both warriors died in the same cycle.")
        .def_readonly("score", &PairResult::score, "(3 x wins + ties) x 100 / rounds")
        .def_readonly("battles", &PairResult::battles, "The pair's battles (rounds).")
        .def_readonly("seed", &PairResult::seed, "The run's seed (drawn when none was given).")
        .def("__repr__", [](const PairResult& r) {
            // The highest score is 300, for a pair whose every battle was won, so "300.0" and its
            // terminating zero take 6 of the 32 bytes.
            char score[32];
            // One decimal is for display only: a score of 166.666... shows as 166.7, while .score
            // keeps the full double.
            std::snprintf(score, sizeof score, "%.1f", r.score);
            // A pair may show as PairResult(dwarf vs imp: wins=50, losses=30, ties=20, nobody=0,
            // score=170.0). Both names are part of the string, so all of it goes through Text.
            return Text("PairResult(" + r.warrior + " vs " + r.opponent + ": wins=" +
                        std::to_string(r.wins) + ", losses=" + std::to_string(r.losses) +
                        ", ties=" + std::to_string(r.ties) +
                        ", nobody=" + std::to_string(r.nobody) + ", score=" + score + ")");
        });

    // The C++ field mean is published as score, so a rename on either side has to keep this
    // mapping. Pair scores of 150 and 90 give a mean of 120. The counts beside it are whole
    // numbers and are bound as they are.
    py::class_<sim::Standing>(m, "Standing",
                              "A row of rank(): the command line's ranking of a tournament.")
        .def_readonly("rank", &sim::Standing::rank, "From 1; equal scores share a rank.")
        .def_property_readonly("warrior", [](const sim::Standing& s) { return Text(s.warrior); })
        .def_readonly("score", &sim::Standing::mean, "The mean of the warrior's pair scores.")
        .def_readonly("wins", &sim::Standing::wins)
        .def_readonly("losses", &sim::Standing::losses)
        .def_readonly("ties", &sim::Standing::ties)
        .def_readonly("nobody", &sim::Standing::nobody)
        .def_readonly("pairs", &sim::Standing::pairs, "The pairs the warrior was in.")
        .def("__repr__", [](const sim::Standing& s) {
            // The mean is formatted by sim::ScoreText, the helper HillMember's repr uses as well,
            // so both tables show scores in one form.
            return Text("Standing(" + std::to_string(s.rank) + ": " + s.warrior +
                        ", score=" + sim::ScoreText(s.mean) + ", wins=" + std::to_string(s.wins) +
                        ", losses=" + std::to_string(s.losses) + ", ties=" +
                        std::to_string(s.ties) + ", nobody=" + std::to_string(s.nobody) + ")");
        });

    // The string comes from the macro in korvex_version.h, so the version is not written a second
    // time here.
    m.attr("__version__") = KORVEX_VERSION;

    // The sequence becomes a vector of pointers to the PairResults that Python holds, and Rank
    // copies what it needs from them, so the Standings do not depend on them afterwards. A None in
    // the list arrives as a null pointer, which Rank turns into a TypeError. Results of several
    // runs may be joined in one list, as each record carries its own battles and seed.
    m.def("rank", &Rank, py::arg("pair_results"),
          "The ranking korvex --tournament prints, from PairResults (of tournament(), or of "
          "several runs put together): one Standing per warrior, best mean score first, equal "
          "means sharing a rank and ordered by name. A pair of a warrior against itself counts "
          "once.");

    // Everything after source is keyword-only. The three numbers are taken as Python ints, so one
    // too large for a C++ integer still reaches ReadingOf instead of failing in pybind11's
    // conversion. The default for defines is one dict made at import and shared by every call that
    // gives none, so Assemble must not change it.
    m.def(
        "assemble",
        [](const py::object& source, const py::dict& defines, const std::string& dialect,
           py::int_ coreSize, py::int_ maxTasks, py::int_ cycles) {
            // The reading is built before Assemble is entered, so a bad dialect or number is
            // reported before the source is looked at.
            return Assemble(source, defines, ReadingOf(dialect, coreSize, maxTasks, cycles));
        },
        py::arg("source"), py::kw_only(), py::arg("defines") = py::dict(),
        py::arg("dialect") = assembler::DialectName(assembler::Dialect::Korvex),
        py::arg("core_size") = sim::DefaultParameters.coreSize,
        py::arg("max_tasks") = sim::DefaultParameters.maxTasks,
        py::arg("cycles") = sim::DefaultParameters.cycleBudget,
        "Assembles a warrior from a path (a str of one line, or os.PathLike) or from its source "
        "text (a str with a line break); a path that does not exist is FileNotFoundError, one "
        "with a NUL a ValueError; in a text, a surrogate of surrogateescape is read as its byte, "
        "another lone surrogate is UnicodeEncodeError; defines override or add EQU names as -D "
        "does. Raises "
        "AssemblyError. A path "
        "ending in .rec is read as an assembled file: no labels, and str() is empty. dialect "
        "\"pmars\" reads the '88 dialect of the hills' warriors (FOR/ROF, EQU as text, ;assert, "
        ";name), as korvex --dialect pmars does: its predefined names CORESIZE, MAXPROCESSES and "
        "MAXCYCLES read core_size, max_tasks and cycles (checked as battle() checks them, read "
        "by that dialect alone; ROUNDS is 1), its warnings are issued as AssemblyWarning, and "
        "the name is the source's ;name when it has one. A define the source has no use for and "
        "a warrior of no instructions are warned of as AssemblyWarning; a define of an opcode or "
        "directive word of the dialect, or of no name, is a ValueError.");

    // bench and tournament run 100 battles per pair unless told, as the command line's modes do.
    DefineBattleFunction(
        m, "battle", 1, &PlayBattles,
        ArgumentsOf<const Warrior&, const Warrior&>(py::arg("a"), py::arg("b")),
        ArgumentsOf<bool>(py::arg("alternate") = false),
        "Battles of a (warrior 1) against b, as korvex -r ROUNDS -s CORE_SIZE -c CYCLES "
        "-p MAX_TASKS [-F POSITION] [--seed SEED] [-j THREADS] [--alternate] runs them; "
        "threads 0: one per processor. a moves first in every battle, or with alternate "
        "in the even battles and b in the odd ones, as in bench() and tournament(), so "
        "that the tally equals that pair's in them for the same seed. Raises BattleError "
        "when a battle meets an unknown opcode, as bench() and tournament() do.");
    // The list of extra arguments is empty because Bench sets alternation itself and offers no
    // choice. With the default 100 rounds, w moves first in battles 0, 2, ... 98 and the opponent
    // in 1, 3, ... 99, 50 each. A None among the opponents is a TypeError, raised before any
    // battle starts.
    DefineBattleFunction(
        m, "bench", 100, &Bench,
        ArgumentsOf<const Warrior&, const std::vector<const Warrior*>&>(py::arg("w"),
                                                                        py::arg("opponents")),
        ArgumentsOf<>(),
        "w against each opponent, one PairResult per opponent in the order given; the "
        "options as for battle(), rounds per pair. w moves first in the even battles of "
        "a pair, the opponent in the odd ones.");
    // Four warriors give the pairs (0,1), (0,2), (0,3), (1,2), (1,3) and (2,3): six results, and
    // 600 battles at the default rounds. The number of pairs grows as n(n - 1) / 2, so the running
    // time grows with the square of the list. As in bench(), alternation is fixed and None is
    // refused.
    DefineBattleFunction(
        m, "tournament", 100, &Tournament,
        ArgumentsOf<const std::vector<const Warrior*>&>(py::arg("warriors")), ArgumentsOf<>(),
        "Every unordered pair of the warriors once, (i, j) with i < j in the order i, "
        "then j; one PairResult per pair, from warrior i's side. Warrior i moves first "
        "in the even battles of a pair, warrior j in the odd ones.");

    // The rows are values read under the hill's lock and handed over, so a list kept by a script
    // does not follow later pushes or removals; members() has to be called again. Name and source
    // go through Text, as they came from warriors' files or scripts.
    py::class_<sim::HillMember>(m, "HillMember", "A row of Hill.members(): the hill's table.")
        .def_readonly("rank", &sim::HillMember::rank, "From 1; equal scores share a rank.")
        .def_property_readonly("name", [](const sim::HillMember& h) { return Text(h.name); })
        .def_readonly("score", &sim::HillMember::score,
                      "The mean of the pair scores against the other members.")
        .def_readonly("wins", &sim::HillMember::wins)
        .def_readonly("losses", &sim::HillMember::losses)
        .def_readonly("ties", &sim::HillMember::ties)
        .def_readonly("nobody", &sim::HillMember::nobody)
        .def_readonly("age", &sim::HillMember::age, "The pushes it has survived.")
        .def_property_readonly(
            "source", [](const sim::HillMember& h) { return Text(h.source); },
            "The text it was pushed from (empty for a warrior of instruction tuples).")
        .def("__repr__", [](const sim::HillMember& h) {
            // The source is left out of the text, since it may run to many lines; all the other
            // fields are shown.
            return Text(
                "HillMember(" + std::to_string(h.rank) + ": " + h.name +
                ", score=" + sim::ScoreText(h.score) + ", wins=" + std::to_string(h.wins) +
                ", losses=" + std::to_string(h.losses) + ", ties=" + std::to_string(h.ties) +
                ", nobody=" + std::to_string(h.nobody) + ", age=" + std::to_string(h.age) + ")");
        });

    // The pushes are numbered by the hill's own count. The left field is a std::optional, which
    // pybind11/stl.h gives to Python as None when empty, so a script can pick out the present
    // members with left is None.
    py::class_<sim::HillHistoryEntry>(m, "HillHistoryEntry",
                                      "A row of Hill.history(): a warrior ever pushed.")
        .def_property_readonly("name", [](const sim::HillHistoryEntry& h) { return Text(h.name); })
        .def_readonly("entered", &sim::HillHistoryEntry::entered, "The push it came with.")
        .def_readonly("left", &sim::HillHistoryEntry::left,
                      "The push it was pushed off or removed at; None while on the hill.")
        .def_readonly("best_rank", &sim::HillHistoryEntry::bestRank)
        .def_readonly("age", &sim::HillHistoryEntry::age)
        .def("__repr__", [](const sim::HillHistoryEntry& h) {
            // The push number is read only when it is set, since dereferencing an empty optional
            // is undefined. Both branches must be std::string, hence the wrapped "None". A present
            // member shows as HillHistoryEntry(dwarf: entered=3, left=None, best_rank=1, age=4).
            return Text("HillHistoryEntry(" + h.name + ": entered=" + std::to_string(h.entered) +
                        ", left=" + (h.left ? std::to_string(*h.left) : std::string("None")) +
                        ", best_rank=" + std::to_string(h.bestRank) +
                        ", age=" + std::to_string(h.age) + ")");
        });

    // The Python object owns the OpenHill, whose mutex can be neither copied nor moved, so it is
    // built on the heap and handed over by pointer. OpenHillAt returns one only with its hill set
    // and throws otherwise, so the properties below use h.hill without a test. No close method is
    // bound: the hill is let go when the Python object is destroyed.
    py::class_<OpenHill>(m, "Hill",
                         "A hill kept in an SQLite database, the one korvex --hill uses, with its "
                         "rules: each challenger plays every member, the hill is ranked by the "
                         "mean score over the other members, and while it holds more than its "
                         "size the lowest is pushed off. Other threads run Python while a push "
                         "plays; a call on the same Hill from another thread waits for it.")
        .def(py::init([](const py::object& path, std::optional<py::int_> coreSize,
                         std::optional<py::int_> cycles, std::optional<py::int_> maxTasks,
                         std::optional<py::int_> rounds, std::optional<py::int_> size,
                         std::optional<std::string> dialect, std::optional<py::int_> seed) {
                 // HillArguments is filled by position, and its first five fields have the same
                 // type, so swapping two of them would compile and silently exchange settings; the
                 // order here must stay that of the struct. A None becomes an empty optional,
                 // meaning not given, which differs from a given 0: size=0 asks for no limit.
                 // OpenHillAt checks the given numbers before it touches the path.
                 return OpenHillAt(
                     path, HillArguments{coreSize, cycles, maxTasks, rounds, size, dialect, seed});
             }),
             py::arg("path"), py::kw_only(), py::arg("core_size") = py::none(),
             py::arg("cycles") = py::none(), py::arg("max_tasks") = py::none(),
             py::arg("rounds") = py::none(), py::arg("size") = py::none(),
             py::arg("dialect") = py::none(), py::arg("seed") = py::none(),
             "Opens the hill at path (a str or os.PathLike). When no file is there it is made "
             "with the settings given, as korvex --hill makes one: core_size 8000, cycles "
             "80000, max_tasks 800, rounds (battles per pair) 100, size (members kept; 0: no "
             "limit) 20, dialect \"korvex\", and a seed drawn, unless given. For a hill that "
             "exists, a setting given that differs from the hill's own raises HillError "
             "(\"setting_differs\"); one out of its range is a ValueError. A file that cannot be "
             "written is opened read-only: it can be shown, not pushed to.")
        .def("push", &PushWarrior, py::arg("warrior"), py::kw_only(), py::arg("replace") = false,
             py::arg("threads") = 0,
             "Pushes a challenger (a Warrior, or a path: assembled in the hill's dialect and "
             "named as korvex --hill names it, its file name or its ;name) and returns what "
             "happened: \"NAME enters at rank K of N\", \"M is pushed off\", \"NAME does not "
             "stay\". It plays every member it has not played yet on threads threads (0: one per "
             "processor), then commits all at once. A challenger of a member's code, or of a "
             "member's name (unless replace, which takes that member off first), raises "
             "HillError (\"refused\"); Ctrl+C raises KeyboardInterrupt; either leaves the hill as "
             "it was.")
        .def("members", &HillMembers, "The hill's table: one HillMember per member, best first.")
        .def("pairs", &HillPairs,
             "The stored pairs of the members as PairResults (the first code's warrior's side, "
             "the hill's seed): rank() of them is the hill's table.")
        .def("history", &HillHistory,
             "Every warrior ever pushed that entered, in the order of the pushes, as "
             "korvex --hill --history shows them.")
        .def(
            "remove", [](OpenHill& h, const py::str& name) { RemoveMember(h, Utf8(name)); },
            py::arg("name"),
            "Takes a member off (not a push); HillError (\"unknown_member\") when none has "
            "that name.")
        .def_property_readonly("pushes", &HillPushes, "The pushes made so far.")
        .def_property_readonly("read_only", [](const OpenHill& h) { return h.hill->ReadOnly(); })
        .def_property_readonly("core_size",
                               [](const OpenHill& h) { return h.hill->Settings().coreSize; })
        .def_property_readonly("cycles",
                               [](const OpenHill& h) { return h.hill->Settings().cycles; })
        .def_property_readonly("max_tasks",
                               [](const OpenHill& h) { return h.hill->Settings().maxTasks; })
        .def_property_readonly(
            "rounds", [](const OpenHill& h) { return h.hill->Settings().rounds; },
            "Battles per pair.")
        .def_property_readonly(
            "size", [](const OpenHill& h) { return h.hill->Settings().size; },
            "Members kept; 0: no limit.")
        .def_property_readonly(
            "dialect",
            [](const OpenHill& h) { return assembler::DialectName(h.hill->Settings().dialect); })
        .def_property_readonly("seed", [](const OpenHill& h) { return h.hill->Settings().seed; })
        .def("__repr__", [](const OpenHill& h) { return Text("<korvex.Hill " + h.path + ">"); });
}
