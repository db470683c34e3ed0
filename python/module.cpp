// The Python module `korvex`: the assembler and the battle engine for scripts that run warriors
// many times (optimisers, evolvers, notebooks). Warriors are assembled in memory, nothing is
// written to disk, and every battle runs as the command line runs it, so the tallies for a seed
// are the command line's.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "asm/assembler.h"
#include "asm/redcode.h"
#include "korvex_version.h"
#include "platform/random.h"
#include "platform/read_file.h"
#include "platform/strings.h"
#include "sim/assemble_image.h"
#include "sim/battle.h"
#include "sim/execute.h"
#include "sim/headless/match_tables.h"
#include "sim/loader.h"
#include "sim/match/match.h"
#include "sim/match/pairs.h"

namespace py = pybind11;

namespace python {

namespace {

// C++ text for Python: bytes that are not UTF-8 (from a source in another code page) show as
// \xNN, as control bytes do in the command line's messages.
py::str Text(std::string_view text) {
    PyObject* decoded =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

// Python text as UTF-8 bytes. A lone surrogate of the range that surrogateescape makes of
// undecodable bytes (a file read with errors="surrogateescape", os.listdir's names) is that byte
// again; any other lone surrogate raises UnicodeEncodeError, as str.encode() does.
std::string Utf8(py::handle text) {
    PyObject* encoded = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
    if (encoded == nullptr) throw py::error_already_set();
    const py::bytes bytes = py::reinterpret_steal<py::bytes>(encoded);
    return std::string(bytes);
}

// An assembled warrior: the image battles load, and what Python shows of it.
struct Warrior {
    std::string name;
    int start = 0;                         // 0-based index of the first instruction to run
    sim::WarriorImage image;               // the assembled file's lines, closing line last
    std::vector<std::string> listing;      // the second pass's instruction lines; none for a .rec
    std::vector<assembler::Label> labels;  // instruction labels, numbered from 1; none for a .rec
};

// --- assemble ---

// A whole number option checked as the command line checks the option of `range`: the same
// limits, and the same words after the keyword's name.
int64_t OptionNumber(py::handle value, const char* keyword, const sim::SettingRange& range) {
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || number < range.low || number > range.high)
        throw py::value_error(std::string(keyword) + ": " +
                              sim::RangeMessage(range, std::string(py::str(value))));
    return number;
}

py::object assemblyError;    // korvex.AssemblyError
py::object assemblyWarning;  // korvex.AssemblyWarning

// "where:line:column: text", the line and the column as far as they are known, as the error's
// text names its place.
std::string PlaceText(const std::string& where, int line, int column, const std::string& text) {
    std::string place = where;
    if (line > 0) place += ":" + std::to_string(line);
    if (line > 0 && column > 0) place += ":" + std::to_string(column);
    return place + ": " + text;
}

// The assembly's warnings as Python warnings of korvex.AssemblyWarning, in the order found; a
// filter that turns them into errors raises the first.
void Warn(const std::string& text) {
    if (PyErr_WarnEx(assemblyWarning.ptr(), Text(text).cast<std::string>().c_str(), 1) != 0)
        throw py::error_already_set();
}

// Then one for each define the source had no use for.
void IssueWarnings(const std::string& where, const assembler::AssemblyResult& result) {
    for (const assembler::AssemblyWarning& warning : result.warnings)
        Warn(PlaceText(where, warning.line, warning.column, warning.text));
    for (const std::string& name : result.unusedDefines)
        Warn(where + ": defines: " + name + " names nothing in the source");
}

[[noreturn]] void RaiseAssemblyError(const std::string& where,
                                     const assembler::AssemblyResult& result) {
    const assembler::AssemblyFailure& failure = result.failure;
    const int line = failure.line, column = failure.column;
    const std::string text = PlaceText(where, line, column, failure.reason);
    std::string listing;
    for (const std::string& listed : result.listing)
        listing += platform::PrintableKeepingTabs(listed) + "\n";
    py::object error = assemblyError(Text(text));
    error.attr("line") = line;
    error.attr("column") = column;
    error.attr("message") = Text(failure.reason);
    error.attr("listing") = Text(listing);
    const auto textOrNone = [](const std::string& text) -> py::object {
        return text.empty() ? py::none() : py::object(Text(text));
    };
    // (A define's value is an int here, never at fault: failure.define stays empty.)
    error.attr("undefined_name") = textOrNone(failure.undefinedName);
    PyErr_SetObject(assemblyError.ptr(), error.ptr());
    throw py::error_already_set();
}

// The warrior of a file: its name without folder and ".red" or ".rec".
std::string NameOfPath(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && (name.ends_with(".red") || name.ends_with(".rec")))
        name.resize(name.size() - 4);
    return name;
}

// The whole file, read here so that a file that cannot be read is an OSError with the system's
// reason, as open() raises it; the assembler then assembles the text.
std::string ReadSource(const std::string& path) {
    std::string text;
    int error = 0;
    if (platform::ReadWholeFile(path, text, error)) return text;
    errno = error;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
}

// The defines as the assembler takes them: each value as the operand text of an EQU.
std::vector<assembler::Define> Defines(const py::dict& defines) {
    std::vector<assembler::Define> list;
    for (const auto& [name, value] : defines) {
        if (!py::isinstance<py::str>(name))
            throw py::type_error("defines: a name must be a str, not " +
                                 std::string(py::str(name.get_type().attr("__name__"))));
        if (!PyLong_Check(value.ptr()))
            throw py::type_error("defines: " + Utf8(name) + " must be an int, not " +
                                 std::string(py::str(value.get_type().attr("__name__"))));
        list.push_back({Utf8(name), std::string(py::str(value))});
    }
    return list;
}

// Assembles `text` as the source `where` (a file's path, or "<source>" for a text), read as
// `reading` says, with the GIL released: an assembly holds no state outside its call, so other
// threads run Python meanwhile and may assemble at once. One listed assembly gives both the image
// and the listing: a silent one would be the same assembly without it. The warnings are issued
// before a failure is raised.
Warrior AssembleText(const std::string& where, const std::string& text,
                     std::vector<assembler::Define> defines, const sim::SourceReading& reading) {
    assembler::AssemblyInput input;
    // The assembled name of a source name that does not end in ".red" would be the name itself:
    // the record goes to memory either way.
    input.sourceName = where;
    input.sourceText = &text;
    input.defines = std::move(defines);
    input.listing = true;
    input.dialect = reading.dialect;
    input.run = reading.run;
    sim::WarriorBuild build;
    {
        py::gil_scoped_release release;
        build = sim::AssembleImage(input);
    }
    const assembler::AssemblyResult& result = build.assembly;
    IssueWarnings(where, result);
    if (!result.ok) {
        const assembler::AssemblyFailure& failure = result.failure;
        if (failure.defineIsLabel) {
            throw py::value_error("defines: " + failure.word + " is an instruction label of " +
                                  where + " (line " + std::to_string(failure.line) +
                                  "), not an EQU name");
        }
        RaiseAssemblyError(where, result);
    }
    if (!build.ok) throw std::runtime_error(build.error);  // the assembler's own output
    Warrior warrior;
    warrior.image = std::move(build.image);
    warrior.start = result.start - 1;
    for (const assembler::Instruction& instruction : result.instructions) {
        const size_t line = static_cast<size_t>(instruction.listingLine);
        warrior.listing.push_back(platform::PrintableKeepingTabs(
            instruction.listingLine >= 0 && line < result.listing.size() ? result.listing[line]
                                                                         : instruction.sourceLine));
    }
    warrior.labels = result.labels;
    // The source's own name for the warrior (the Pmars dialect's ";name"), when it has one.
    if (reading.dialect == assembler::Dialect::Pmars) warrior.name = result.name;
    return warrior;
}

// An assembled file read as the command line reads one: the image, no listing, no labels.
Warrior ReadAssembled(const std::string& path) {
    const std::string text = ReadSource(path);
    Warrior warrior;
    std::string error;
    bool read = false;
    {
        py::gil_scoped_release release;
        read = sim::ReadWarriorText(text, path, warrior.image, error);
    }
    if (!read) throw py::value_error(error);
    // The start as a battle takes it: the last closing line's.
    bool empty = true;
    for (const sim::RecordLine& line : warrior.image.lines) {
        if ((line.first & 0xFF) == redcode::ClosingMark)
            warrior.start = line.second - 1;
        else
            empty = false;
    }
    // A source of none says so in its assembly's warnings.
    if (empty) Warn(path + ": the warrior has no instructions");
    return warrior;
}

// A source given as a path: a path object, or a str without a line break (a source text always
// has one). Either goes through os.fsencode, as open() takes it, so a name of bytes that are not
// UTF-8 works; a NUL in it is a ValueError, as open() raises.
bool IsPath(const py::handle source, std::string& path) {
    if (py::isinstance<py::str>(source)) {
        if (PyUnicode_FindChar(source.ptr(), '\n', 0, PY_SSIZE_T_MAX, 1) != -1 ||
            PyUnicode_FindChar(source.ptr(), '\r', 0, PY_SSIZE_T_MAX, 1) != -1)
            return false;
    } else if (!py::hasattr(source, "__fspath__")) {
        throw py::type_error(
            "assemble() needs a source text (a str with a line break), or a path (a str of one "
            "line, or os.PathLike), not " +
            std::string(py::str(source.get_type().attr("__name__"))));
    }
    path = py::module_::import("os").attr("fsencode")(source).cast<std::string>();
    if (path.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return true;
}

// What a warrior given as text is called until the script names it.
constexpr const char* TextSourceName = "<source>";

// assemble()'s reading of a source: the dialect by its name, and the run values its predefined
// names give, checked as battle() checks its options of the same names.
sim::SourceReading Reading(const std::string& dialect, py::handle coreSize, py::handle maxTasks,
                           py::handle cycles) {
    sim::SourceReading reading;
    if (!assembler::ParseDialect(dialect, reading.dialect))
        throw py::value_error(
            "dialect: " + sim::RangeMessage(sim::DialectOptionName, sim::DialectWords, dialect));
    reading.run.coreSize =
        static_cast<int32_t>(OptionNumber(coreSize, "core_size", sim::CoreSizeRange));
    reading.run.maxTasks =
        static_cast<int32_t>(OptionNumber(maxTasks, "max_tasks", sim::TasksRange));
    reading.run.cycles = static_cast<int32_t>(OptionNumber(cycles, "cycles", sim::CyclesRange));
    return reading;
}

Warrior Assemble(const py::object& source, const py::dict& defines,
                 const sim::SourceReading& reading) {
    std::vector<assembler::Define> list = Defines(defines);
    for (const assembler::Define& define : list) {
        if (define.name.empty()) throw py::value_error("defines: a name must not be empty");
        if (const char* kind = assembler::ReservedWordKind(define.name, reading.dialect))
            throw py::value_error("defines: " + define.name + " is " + kind +
                                  " and cannot be defined");
    }
    std::string path;
    if (!IsPath(source, path)) {
        Warrior warrior = AssembleText(TextSourceName, Utf8(source), std::move(list), reading);
        if (warrior.name.empty()) warrior.name = "warrior";
        return warrior;
    }
    if (path.ends_with(".rec")) {
        if (!list.empty())
            throw py::value_error("defines: " + path +
                                  " is an assembled file (.rec); defines apply to a source (.red)");
        Warrior warrior = ReadAssembled(path);
        warrior.name = NameOfPath(path);
        return warrior;
    }
    Warrior warrior = AssembleText(path, ReadSource(path), std::move(list), reading);
    if (warrior.name.empty()) warrior.name = NameOfPath(path);
    return warrior;
}

// --- Warrior as Python sees it ---

py::list Instructions(const Warrior& warrior) {
    py::list instructions;
    for (const sim::RecordLine& line : warrior.image.lines) {
        if ((line.first & 0xFF) == redcode::ClosingMark) continue;
        const uint8_t code = static_cast<uint8_t>(line.first);
        const uint8_t opcode = redcode::CodeOpcode(code);
        const char* name = opcode < redcode::OpcodeCount ? redcode::OpcodeNames[opcode] : "???";
        instructions.append(py::make_tuple(
            name, std::string(1, redcode::ModeChars[redcode::CodeAMode(code)]), line.second,
            std::string(1, redcode::ModeChars[redcode::CodeBMode(code)]), line.third));
    }
    return instructions;
}

size_t InstructionCount(const Warrior& warrior) {
    size_t count = 0;
    for (const sim::RecordLine& line : warrior.image.lines)
        if ((line.first & 0xFF) != redcode::ClosingMark) ++count;
    return count;
}

// The instruction labels by name, each with the 0-based index of its instruction, as `start`.
py::dict Labels(const Warrior& warrior) {
    py::dict labels;
    for (const assembler::Label& label : warrior.labels)
        labels[Text(label.name)] = label.index - 1;
    return labels;
}

std::string ListingText(const Warrior& warrior) {
    std::string text;
    for (const std::string& line : warrior.listing) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// --- Battles ---

// The tally of one pair as Python sees it, from the first warrior's side.
struct Result {
    int64_t winsA = 0, winsB = 0, ties = 0, nobody = 0;
    double scoreA = 0, scoreB = 0;
    uint64_t seed = 0;
};
struct PairResult {
    std::string warrior, opponent;
    int64_t wins = 0, losses = 0, ties = 0, nobody = 0;
    double score = 0;
    int64_t battles = 0;
    uint64_t seed = 0;
};

// The options every battle function takes.
struct BattleOptions {
    py::int_ rounds, coreSize, cycles, maxTasks;
    std::optional<py::int_> position, seed;
    py::int_ threads;
};

sim::MatchSettings Settings(const BattleOptions& options) {
    sim::MatchSettings settings;
    settings.rounds = OptionNumber(options.rounds, "rounds", sim::RoundsRange);
    settings.coreSize =
        static_cast<int32_t>(OptionNumber(options.coreSize, "core_size", sim::CoreSizeRange));
    settings.cycleBudget =
        static_cast<int32_t>(OptionNumber(options.cycles, "cycles", sim::CyclesRange));
    settings.maxTasks =
        static_cast<int32_t>(OptionNumber(options.maxTasks, "max_tasks", sim::TasksRange));
    if (options.position)
        settings.fixedPosition = OptionNumber(*options.position, "position", sim::PositionRange);
    // 0 is one thread per processor, as without -j.
    if (PyObject_RichCompareBool(options.threads.ptr(), py::int_(0).ptr(), Py_EQ) != 1) {
        settings.threads =
            static_cast<int>(OptionNumber(options.threads, "threads", sim::ThreadsRange));
    }
    if (!options.seed) {
        // Drawn as the command line draws it, and reported in the result so that it can be
        // repeated.
        settings.seed = sim::DrawSeed();
    } else {
        const py::handle seed = *options.seed;
        settings.seed = PyLong_AsUnsignedLongLong(seed.ptr());
        if (PyErr_Occurred()) {
            PyErr_Clear();
            throw py::value_error("seed: " + sim::RangeMessage(sim::SeedOptionName, sim::SeedWords,
                                                               std::string(py::str(seed))));
        }
    }
    return settings;
}

py::object battleError;  // korvex.BattleError

// A battle met an unknown opcode: BattleError with the command line's words, naming the warrior
// by its name, with .warrior, .address (the cell) and .battle (the pair's battle, from 0).
[[noreturn]] void RaiseBattleError(const Warrior& warrior, const sim::MatchFault& fault) {
    py::object error = battleError(Text(warrior.name + ": " + sim::UnknownCommandText));
    error.attr("warrior") = Text(warrior.name);
    error.attr("address") = fault.fault.address;
    error.attr("battle") = fault.battle;
    PyErr_SetObject(battleError.ptr(), error.ptr());
    throw py::error_already_set();
}

// Runs the pairs with the GIL released. Every tick takes the GIL back for a moment to run the
// signal handlers, so that Ctrl+C stops the run: no new battles start, and KeyboardInterrupt (or
// whatever the handler raised) comes out. A battle that meets an unknown opcode stops the run
// with BattleError, the first such battle in the pairs' order.
std::vector<sim::PairTally> RunPairs(const sim::MatchSettings& settings,
                                     const std::vector<const Warrior*>& warriors,
                                     const std::vector<sim::MatchPair>& pairs) {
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
        py::gil_scoped_release release;
        end = sim::RunMatches(
            settings, images, pairs, tallies,
            [&interrupted](int64_t, int64_t) {
                py::gil_scoped_acquire acquire;
                interrupted = PyErr_CheckSignals() != 0;
                return !interrupted;
            },
            &error, &fault);
    }
    if (interrupted) throw py::error_already_set();
    if (end == sim::MatchEnd::NoThread || end == sim::MatchEnd::BadArguments)
        throw std::runtime_error(error);
    if (end == sim::MatchEnd::Fault) {
        const sim::MatchPair& pair = pairs[fault.pair];
        RaiseBattleError(*warriors[fault.fault.warrior == 0 ? pair.a : pair.b], fault);
    }
    return tallies;
}

Result Battle(const Warrior& a, const Warrior& b, const BattleOptions& options, bool alternate) {
    sim::MatchSettings settings = Settings(options);
    settings.alternate = alternate;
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

// pybind11 passes None in a list of warriors as a null pointer.
void CheckWarriors(const std::vector<const Warrior*>& warriors, const char* argument) {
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
        const sim::PairTally& tally = tallies[p];
        results.push_back(PairResult{warriors[pairs[p].a]->name, warriors[pairs[p].b]->name,
                                     tally.wins1, tally.wins2, tally.ties, tally.nobody,
                                     sim::PairScore(tally.wins1, tally.ties, settings.rounds),
                                     settings.rounds, settings.seed});
    }
    return results;
}

std::vector<PairResult> Bench(const Warrior& warrior, const std::vector<const Warrior*>& opponents,
                              const BattleOptions& options) {
    CheckWarriors(opponents, "opponents");
    sim::MatchSettings settings = Settings(options);
    settings.alternate = true;  // as the command line's benchmarks and tournaments
    std::vector<const Warrior*> warriors{&warrior};
    warriors.insert(warriors.end(), opponents.begin(), opponents.end());
    return PairResults(settings, warriors, sim::PairsFor(sim::Pairing::Bench, warriors.size()));
}

// Every unordered pair once, (i, j) with i < j, ordered by i, then j.
std::vector<PairResult> Tournament(const std::vector<const Warrior*>& warriors,
                                   const BattleOptions& options) {
    CheckWarriors(warriors, "warriors");
    sim::MatchSettings settings = Settings(options);
    settings.alternate = true;
    return PairResults(settings, warriors,
                       sim::PairsFor(sim::Pairing::Tournament, warriors.size()));
}

// The command line's ranking of a tournament's pairs: the same means, ranks and order.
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
        record.settings.battles = r->battles;
        record.settings.seed = r->seed;
        records.push_back(std::move(record));
    }
    return sim::Ranking(records);
}

// --- Warriors from instructions, equality, pickling ---

bool IsInstruction(const sim::RecordLine& line) {
    return (line.first & 0xFF) != redcode::ClosingMark;
}

bool SameWarrior(const Warrior& a, const Warrior& b) {
    if (a.name != b.name || a.start != b.start) return false;
    std::vector<std::tuple<int16_t, int16_t, int16_t>> x, y;
    for (const sim::RecordLine& line : a.image.lines)
        if (IsInstruction(line)) x.emplace_back(line.first, line.second, line.third);
    for (const sim::RecordLine& line : b.image.lines)
        if (IsInstruction(line)) y.emplace_back(line.first, line.second, line.third);
    return x == y;
}

// One field of an instruction tuple: a whole number of 16 bits, as an assembled file holds.
int16_t FieldValue(py::handle value, size_t index, const char* field) {
    if (!PyLong_Check(value.ptr()))
        throw py::type_error("instructions[" + std::to_string(index) + "]: " + field +
                             " must be an int, not " +
                             std::string(py::str(value.get_type().attr("__name__"))));
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || number < INT16_MIN || number > INT16_MAX)
        throw py::value_error("instructions[" + std::to_string(index) + "]: " + field + " " +
                              std::string(py::str(value)) +
                              " is outside the 16-bit range -32768 .. 32767");
    return static_cast<int16_t>(number);
}

uint8_t FieldChoice(py::handle value, size_t index, const char* field, const char* const* words,
                    size_t count) {
    if (py::isinstance<py::str>(value)) {
        const std::string word = Utf8(value);
        for (size_t i = 0; i < count; ++i)
            if (word == words[i]) return static_cast<uint8_t>(i);
    }
    std::string known;
    for (size_t i = 0; i < count; ++i)
        known += std::string(i == 0 ? "" : ", ") + words[i];
    throw py::value_error("instructions[" + std::to_string(index) + "]: " + field +
                          " must be one of " + known + ", not " + std::string(py::repr(value)));
}

// A warrior of (opcode, a_mode, a_value, b_mode, b_value) tuples, as .instructions gives them:
// the image an assembled file of those lines would give, without labels or listing.
Warrior FromInstructions(const py::iterable& instructions, py::handle start,
                         const std::string& name) {
    const char* opcodes[redcode::OpcodeCount];
    for (int i = 0; i < redcode::OpcodeCount; ++i)
        opcodes[i] = redcode::OpcodeNames[i];
    const char* const modes[] = {"$", "#", "@", "<"};
    static_assert(std::size(redcode::ModeChars) == 4);
    Warrior warrior;
    warrior.name = name;
    size_t index = 0;
    for (const py::handle item : instructions) {
        const py::tuple fields = py::reinterpret_borrow<py::object>(item).cast<py::tuple>();
        if (fields.size() != 5)
            throw py::value_error("instructions[" + std::to_string(index) +
                                  "]: needs 5 fields (opcode, a_mode, a_value, b_mode, b_value), "
                                  "not " +
                                  std::to_string(fields.size()));
        const uint8_t opcode =
            FieldChoice(fields[0], index, "the opcode", opcodes, redcode::OpcodeCount);
        const uint8_t aMode = FieldChoice(fields[1], index, "a_mode", modes, 4);
        const int16_t a = FieldValue(fields[2], index, "a_value");
        const uint8_t bMode = FieldChoice(fields[3], index, "b_mode", modes, 4);
        const int16_t b = FieldValue(fields[4], index, "b_value");
        warrior.image.lines.push_back(
            {static_cast<int16_t>(redcode::PackCode(opcode, aMode, bMode)), a, b});
        ++index;
    }
    int overflow = 0;
    const long long first =
        PyLong_Check(start.ptr()) ? PyLong_AsLongLongAndOverflow(start.ptr(), &overflow) : -1;
    if (!PyLong_Check(start.ptr()))
        throw py::type_error("start must be an int, not " +
                             std::string(py::str(start.get_type().attr("__name__"))));
    if (overflow != 0 || first < 0 ||
        static_cast<unsigned long long>(first) >= std::max<size_t>(index, 1))
        throw py::value_error("start: needs the index of an instruction, 0 .. " +
                              std::to_string(index == 0 ? 0 : index - 1) + ", not " +
                              std::string(py::str(start)));
    warrior.start = static_cast<int>(first);
    const int16_t closing = static_cast<int16_t>(warrior.start + 1);
    warrior.image.lines.push_back({redcode::ClosingMark, closing, closing});
    if (index == 0) Warn("<instructions>: the warrior has no instructions");
    return warrior;
}

py::tuple WarriorState(const Warrior& w) {
    py::list lines, listing, labels;
    for (const sim::RecordLine& line : w.image.lines)
        lines.append(py::make_tuple(line.first, line.second, line.third));
    for (const std::string& listed : w.listing)
        listing.append(py::bytes(listed));
    for (const assembler::Label& label : w.labels)
        labels.append(py::make_tuple(py::bytes(label.name), label.index));
    return py::make_tuple(py::bytes(w.name), w.start, lines, listing, labels);
}

Warrior WarriorFromState(const py::tuple& state) {
    if (state.size() != 5) throw std::runtime_error("a Warrior's pickled state has 5 fields");
    Warrior w;
    w.name = state[0].cast<std::string>();
    w.start = state[1].cast<int>();
    for (const py::handle line : state[2].cast<py::list>()) {
        const auto [first, second, third] = line.cast<std::tuple<int16_t, int16_t, int16_t>>();
        w.image.lines.push_back({first, second, third});
    }
    for (const py::handle listed : state[3].cast<py::list>())
        w.listing.push_back(listed.cast<std::string>());
    for (const py::handle label : state[4].cast<py::list>()) {
        const auto [name, index] = label.cast<std::tuple<std::string, int16_t>>();
        w.labels.push_back({name, index});
    }
    return w;
}

}  // namespace

}  // namespace python

PYBIND11_MODULE(korvex, m) {
    using namespace python;
    m.doc() = "The korvex Redcode '88 assembler and battle engine.";

    assemblyError = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("korvex.AssemblyError",
                                  "A warrior that does not assemble: .line (1-based line of the "
                                  "source), .column, .message, .listing (up to the error) and "
                                  ".undefined_name (the name a bad expression leaves undefined, "
                                  "None when it is bad for another reason).",
                                  PyExc_Exception, nullptr));
    if (!assemblyError) throw py::error_already_set();
    m.attr("AssemblyError") = assemblyError;

    assemblyWarning = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "korvex.AssemblyWarning",
        "Something a source does that assembles but may not be meant (a warrior of no "
        "instructions, a define the source has no use for; in the pmars dialect also FOR "
        "without ROF, labels left pending, a line of a FOR block dropped as a redefinition, a "
        "start outside the program): issued by assemble() as a warning, its text "
        "\"where:line:column: text\".",
        PyExc_UserWarning, nullptr));
    if (!assemblyWarning) throw py::error_already_set();
    m.attr("AssemblyWarning") = assemblyWarning;

    battleError = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "korvex.BattleError",
        "A battle that met a cell which is no instruction (an opcode above 10, only from an "
        "assembled file): .warrior (its name), .address (the cell) and .battle (the pair's "
        "battle, from 0). The run stops at the first such battle.",
        PyExc_Exception, nullptr));
    if (!battleError) throw py::error_already_set();
    m.attr("BattleError") = battleError;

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
                return FromInstructions(instructions, start, Utf8(name));
            },
            py::arg("instructions"), py::arg("start") = 0, py::arg("name") = "warrior",
            "A warrior of (opcode, a_mode, a_value, b_mode, b_value) tuples, as .instructions "
            "gives them (values of 16 bits), starting at the index start; no labels, and str() "
            "is empty, as for an assembled file.")
        .def(
            "__eq__",
            [](const Warrior& a, py::handle b) -> py::object {
                if (!py::isinstance<Warrior>(b))
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                return py::bool_(SameWarrior(a, b.cast<const Warrior&>()));
            },
            py::is_operator())
        .def(py::pickle(&WarriorState, &WarriorFromState))
        .def("__len__", &InstructionCount)
        .def("__str__", [](const Warrior& w) { return Text(ListingText(w)); })
        .def("__repr__", [](const Warrior& w) {
            return Text("<korvex.Warrior " + w.name + ", " + std::to_string(InstructionCount(w)) +
                        " instructions>");
        });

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
            return "Result(wins_a=" + std::to_string(r.winsA) +
                   ", wins_b=" + std::to_string(r.winsB) + ", ties=" + std::to_string(r.ties) +
                   ", nobody=" + std::to_string(r.nobody) + ", seed=" + std::to_string(r.seed) +
                   ")";
        });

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
            char score[32];
            std::snprintf(score, sizeof score, "%.1f", r.score);
            return Text("PairResult(" + r.warrior + " vs " + r.opponent + ": wins=" +
                        std::to_string(r.wins) + ", losses=" + std::to_string(r.losses) +
                        ", ties=" + std::to_string(r.ties) +
                        ", nobody=" + std::to_string(r.nobody) + ", score=" + score + ")");
        });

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
            return Text("Standing(" + std::to_string(s.rank) + ": " + s.warrior +
                        ", score=" + sim::ScoreText(s.mean) + ", wins=" + std::to_string(s.wins) +
                        ", losses=" + std::to_string(s.losses) + ", ties=" +
                        std::to_string(s.ties) + ", nobody=" + std::to_string(s.nobody) + ")");
        });

    m.attr("__version__") = KORVEX_VERSION;

    m.def("rank", &Rank, py::arg("pair_results"),
          "The ranking korvex --tournament prints, from PairResults (of tournament(), or of "
          "several runs put together): one Standing per warrior, best mean score first, equal "
          "means sharing a rank and ordered by name. A pair of a warrior against itself counts "
          "once.");

    m.def(
        "assemble",
        [](const py::object& source, const py::dict& defines, const std::string& dialect,
           py::int_ coreSize, py::int_ maxTasks, py::int_ cycles) {
            return Assemble(source, defines, Reading(dialect, coreSize, maxTasks, cycles));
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

    // The options of every battle function, with the command line's defaults; bench and
    // tournament run 100 battles per pair unless told, as the command line's modes do.
    const auto options = [](int64_t rounds) {
        return std::make_tuple(py::kw_only(), py::arg("rounds") = rounds,
                               py::arg("core_size") = sim::DefaultParameters.coreSize,
                               py::arg("cycles") = sim::DefaultParameters.cycleBudget,
                               py::arg("max_tasks") = sim::DefaultParameters.maxTasks,
                               py::arg("position") = py::none(), py::arg("seed") = py::none(),
                               py::arg("threads") = 0);
    };
    const auto unpack = [](py::int_ rounds, py::int_ coreSize, py::int_ cycles, py::int_ maxTasks,
                           std::optional<py::int_> position, std::optional<py::int_> seed,
                           py::int_ threads) {
        return BattleOptions{rounds, coreSize, cycles, maxTasks, position, seed, threads};
    };
    std::apply(
        [&](auto... option) {
            m.def(
                "battle",
                [unpack](const Warrior& a, const Warrior& b, py::int_ rounds, py::int_ coreSize,
                         py::int_ cycles, py::int_ maxTasks, std::optional<py::int_> position,
                         std::optional<py::int_> seed, py::int_ threads, bool alternate) {
                    return Battle(
                        a, b, unpack(rounds, coreSize, cycles, maxTasks, position, seed, threads),
                        alternate);
                },
                py::arg("a"), py::arg("b"), option..., py::arg("alternate") = false,
                "Battles of a (warrior 1) against b, as korvex -r ROUNDS -s CORE_SIZE -c CYCLES "
                "-p MAX_TASKS [-F POSITION] [--seed SEED] [-j THREADS] [--alternate] runs them; "
                "threads 0: one per processor. a moves first in every battle, or with alternate "
                "in the even battles and b in the odd ones, as in bench() and tournament(), so "
                "that the tally equals that pair's in them for the same seed. Raises BattleError "
                "when a battle meets an unknown opcode, as bench() and tournament() do.");
        },
        options(1));
    std::apply(
        [&](auto... option) {
            m.def(
                "bench",
                [unpack](const Warrior& w, const std::vector<const Warrior*>& opponents,
                         py::int_ rounds, py::int_ coreSize, py::int_ cycles, py::int_ maxTasks,
                         std::optional<py::int_> position, std::optional<py::int_> seed,
                         py::int_ threads) {
                    return Bench(
                        w, opponents,
                        unpack(rounds, coreSize, cycles, maxTasks, position, seed, threads));
                },
                py::arg("w"), py::arg("opponents"), option...,
                "w against each opponent, one PairResult per opponent in the order given; the "
                "options as for battle(), rounds per pair. w moves first in the even battles of "
                "a pair, the opponent in the odd ones.");
            m.def(
                "tournament",
                [unpack](const std::vector<const Warrior*>& warriors, py::int_ rounds,
                         py::int_ coreSize, py::int_ cycles, py::int_ maxTasks,
                         std::optional<py::int_> position, std::optional<py::int_> seed,
                         py::int_ threads) {
                    return Tournament(warriors, unpack(rounds, coreSize, cycles, maxTasks, position,
                                                       seed, threads));
                },
                py::arg("warriors"), option...,
                "Every unordered pair of the warriors once, (i, j) with i < j in the order i, "
                "then j; one PairResult per pair, from warrior i's side. Warrior i moves first "
                "in the even battles of a pair, warrior j in the odd ones.");
        },
        options(100));
}
