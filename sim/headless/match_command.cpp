#include "sim/headless/match_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "asm/assembler.h"
#include "platform/replace_file.h"
#include "sim/assemble_image.h"
#include "sim/headless/command_files.h"
#include "sim/headless/match_tables.h"
#include "sim/headless/messages.h"
#include "sim/headless/progress.h"
#include "sim/headless/warriors.h"
#include "sim/match/pairs.h"

namespace sim {

namespace {

using enum ExitStatus;

bool IsWarriorName(const std::string& name) {
    return EndsWith(name, ".red") || EndsWith(name, ".rec");
}

bool IsFolder(const std::string& name) {
    struct stat info {};
    return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Every .red and .rec directly in the folder (files, or links to files), sorted by name. A .rec
// beside a .red of the same name is that source's assembled copy (what -A leaves), and is passed
// over so that the warrior plays once.
bool ListFolder(const std::string& folder, std::vector<std::string>& paths) {
    std::error_code error;
    std::vector<std::string> names;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (IsWarriorName(name) && it->is_regular_file(typeError)) names.push_back(name);
    }
    if (error) {
        Complain("cannot read the folder " + folder + ": " + error.message());
        return false;
    }
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        if (EndsWith(name, ".rec") &&
            std::binary_search(names.begin(), names.end(), name.substr(0, name.size() - 1) + "d"))
            continue;
        paths.push_back(prefix + name);
    }
    return true;
}

// Files as they stand and folders expanded; false after a message for a name that is neither a
// readable warrior file nor a folder.
bool ExpandNames(const std::vector<std::string>& names, std::vector<std::string>& paths) {
    for (const std::string& name : names) {
        if (IsFolder(name)) {
            if (!ListFolder(name, paths)) return false;
            continue;
        }
        if (!IsWarriorName(name)) {
            struct stat info {};
            // A name that is not there at all is reported as such, whatever its ending.
            if (stat(name.c_str(), &info) != 0) return CheckReadable(name);
            Complain(name +
                     ": a warrior must be a source (.red), an assembled file (.rec) or a "
                     "folder of them");
            return false;
        }
        if (!CheckReadable(name)) return false;
        paths.push_back(name);
    }
    return true;
}

// A tournament plays each file once: a file named twice, under one spelling or two (./imp.red, a
// link, a hard link, a folder and a file in it), is refused before any battle, as the name
// says the same warrior twice. Files are told apart by device and inode.
bool CheckEachFileOnce(const std::vector<std::string>& paths) {
    std::map<std::pair<dev_t, ino_t>, size_t> first;
    for (size_t i = 0; i < paths.size(); ++i) {
        struct stat info {};
        if (stat(paths[i].c_str(), &info) != 0) continue;  // said when it is read
        const auto [it, added] = first.try_emplace({info.st_dev, info.st_ino}, i);
        if (added) continue;
        const std::string& earlier = paths[it->second];
        Complain(earlier == paths[i]
                     ? "--tournament names " + paths[i] + " twice"
                     : "--tournament names one file twice: " + earlier + " and " + paths[i]);
        return false;
    }
    return true;
}

// The file name alone, or the path as given where two warriors share a file name. With `titles`
// (the Pmars dialect's ";name" of each warrior, empty for none) a warrior that has one shows it
// instead of its file name, and the paths are shown where two warriors would show the same name.
std::vector<std::string> DisplayNames(const std::vector<std::string>& paths,
                                      const std::vector<std::string>& titles = {}) {
    const auto shown = [&](size_t w) {
        if (w < titles.size() && !titles[w].empty()) return titles[w];
        const std::string& path = paths[w];
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    std::map<std::string, int> uses;
    for (size_t w = 0; w < paths.size(); ++w)
        ++uses[shown(w)];
    std::vector<std::string> names;
    for (size_t w = 0; w < paths.size(); ++w)
        names.push_back(uses[shown(w)] > 1 ? paths[w] : shown(w));
    return names;
}

// One warrior's build taken into memory: its warnings said, and a failure said in one line naming
// the file, the line (and under the Pmars dialect the column) and what is wrong.
// defineLabel: set when the defines named a label (said, but not as a warrior left out).
bool TakeWarrior(const std::string& path, WarriorBuild& build, assembler::Dialect dialect,
                 WarriorImage& image, bool& defineLabel) {
    if (assembler::SourceUnread(build.assembly)) {
        // A folder's source that cannot be read (named ones are checked before the run) is left
        // out as an unassemblable one is, in the words an assembled file's failure has.
        const assembler::SourceError& error = build.assembly.sourceError;
        build.error = path + ": " + error.what + ": " + std::strerror(error.errnoValue);
    }
    ComplainOfWarnings(path, build.assembly);
    if (!build.ok && build.error.empty()) {
        // The source did not assemble.
        const std::string labelMessage = DefineLabelMessage(path, build.assembly);
        if (!labelMessage.empty()) {
            Complain(labelMessage);
            defineLabel = true;
            return false;
        }
        build.error = FailureMessage(path, build.assembly, dialect);
    }
    if (!build.ok) {
        Complain(build.error + "; the warrior is left out");
        return false;
    }
    if (EndsWith(path, ".rec")) ComplainIfEmpty(path, build.image);
    image = std::move(build.image);
    return true;
}

// Where the output goes: standard output, or a replacement of the -o file opened before the run
// (so that a bad name fails before any battle) and renamed into place once it is complete.
struct Output {
    std::string path;
    platform::Replacement replacement;
    bool open = false;

    // False after a message when the file (or standard output) cannot be made or is one of the
    // run's own files.
    bool Begin(const std::string& name, const std::vector<std::string>& inputs) {
        path = name;
        if (path.empty()) return CheckStandardOutputIsNoInput(inputs);
        struct stat target {};
        if (stat(path.c_str(), &target) == 0) {
            for (const std::string& input : inputs) {
                struct stat other {};
                if (stat(input.c_str(), &other) == 0 && other.st_dev == target.st_dev &&
                    other.st_ino == target.st_ino) {
                    Complain("-o " + path + ": that is " + input + ", which this run reads");
                    return false;
                }
            }
        }
        int error = 0;
        if (!platform::BeginReplacement(path, "", replacement, error)) {
            Complain("cannot create " + path + ": " + std::strerror(error));
            return false;
        }
        open = true;
        return true;
    }
    bool Write(const std::string& text) {
        if (!open) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return StandardOutputWritten();
        }
        int error = 0;
        if (std::fwrite(text.data(), 1, text.size(), replacement.file) != text.size()) {
            error = errno;
            AbandonReplacement(replacement);
        } else if (!platform::CommitReplacement(replacement, error)) {
            // CommitReplacement leaves the old file as it was.
        } else {
            open = false;
            return true;
        }
        open = false;
        Complain("cannot write " + path + ": " + std::strerror(error));
        return false;
    }
    ~Output() {
        if (open) platform::AbandonReplacement(replacement);
    }
};

std::string Formatted(const Command& command, const std::vector<PairRecord>& records,
                      const RunSettings& run, const std::string& warrior) {
    if (command.format == Command::Format::Csv) return CsvText(records);
    if (command.format == Command::Format::Json)
        return JsonText(records, run,
                        command.mode == Command::Mode::Bench ? "bench" : "tournament");
    if (command.mode == Command::Mode::Bench)
        return BenchText(warrior, records, SettingsLine(run));
    return RankingText(records, SettingsLine(run));
}

// Reads one file into the reader in pieces, so that no line, however long, is held whole.
bool ReadRows(const std::string& name, RankReader& reader) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Complain("cannot read " + name + ": " + std::strerror(errno));
        return false;
    }
    reader.BeginFile(name);
    std::vector<char> buffer(size_t{1} << 16);
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Complain("cannot read " + name + ": " + std::strerror(errno));
            ok = false;
            break;
        }
        if (got == 0) {
            ok = reader.EndFile();
            break;
        }
        if (!reader.Add(buffer.data(), static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    close(fd);
    if (!ok && !reader.Error().empty()) Complain(reader.Error());
    return ok;
}

// The ranking of csv rows, refused (nothing printed) for a row RankReader refuses; printed with
// status 1 when the rows do not hold every pair of the warriors they name.
ExitStatus RunRank(const Command& command) {
    for (const std::string& name : command.files)
        if (!CheckReadable(name)) return BadUsage;
    Output output;
    if (!output.Begin(command.output, command.files)) return BadUsage;
    RankReader reader;
    for (const std::string& name : command.files)
        if (!ReadRows(name, reader)) return Failed;
    const std::vector<PairRecord>& records = reader.Records();
    if (records.empty()) {
        Complain("no results in the files given");
        return Failed;
    }
    if (!output.Write(RankingText(records, SettingsLine(records.front().settings)))) return Failed;
    if (reader.PairsHeld() < reader.PairsNamed()) {
        Complain("incomplete: " + std::to_string(reader.PairsHeld()) + " of " +
                 std::to_string(reader.PairsNamed()) + " pairs");
        return Failed;
    }
    return Ok;
}

}  // namespace

ExitStatus RunMatchCommand(const Command& command) {
    if (command.mode == Command::Mode::Rank) return RunRank(command);
    const bool bench = command.mode == Command::Mode::Bench;
    std::vector<std::string> paths;
    if (bench) {
        if (IsFolder(command.files[0])) {
            Complain("--bench needs the warrior as a file, not the folder " + command.files[0]);
            return BadUsage;
        }
    }
    if (!ExpandNames(command.files, paths)) return BadUsage;
    if (!command.defines.empty() && !EndsWith(paths[0], ".red")) {
        Complain(paths[0] + ": -D applies to a source (.red), not to an assembled file");
        return BadUsage;
    }
    if (bench && paths.size() < 2) {
        ComplainOfUsage("--bench found no opponent");
        return BadUsage;
    }
    if (!bench && paths.size() < (command.self ? 1u : 2u)) {
        ComplainOfUsage(std::string("--tournament needs ") +
                        (command.self ? "a warrior" : "two warriors") + ", found " +
                        std::to_string(paths.size()));
        return BadUsage;
    }
    if (!bench && !CheckEachFileOnce(paths)) return BadUsage;
    Output output;
    if (!output.Begin(command.output, paths)) return BadUsage;

    const std::vector<MatchPair> chosen = PairsFor(
        bench ? Pairing::Bench : Pairing::Tournament, paths.size(), command.self, command.shard);

    // Only the warriors of the chosen pairs are used, each read once, in command-line order. Under
    // the Pmars dialect a warrior's name in the tables is its ";name", so every warrior is
    // assembled for the names: each shard then names every warrior as the whole run does.
    const SourceReading reading = ReadingOf(command);
    const bool titled = reading.dialect == assembler::Dialect::Pmars;
    std::vector<bool> needed(paths.size(), false);
    for (const MatchPair& pair : chosen)
        needed[pair.a] = needed[pair.b] = true;
    std::vector<WarriorBuild> builds(paths.size());
    std::vector<std::string> titles(titled ? paths.size() : 0);
    for (size_t w = 0; w < paths.size(); ++w) {
        if (!needed[w] && !titled) continue;
        builds[w] = LoadWarrior(
            paths[w], bench && w == 0 ? command.defines : std::vector<assembler::Define>{},
            reading);
        if (titled) titles[w] = builds[w].assembly.name;
    }
    const std::vector<std::string> names = DisplayNames(paths, titles);
    std::vector<WarriorImage> images(paths.size());
    std::vector<bool> usable(paths.size(), false);
    bool leftOut = false;
    for (size_t w = 0; w < paths.size(); ++w) {
        if (!needed[w]) continue;
        bool defineLabel = false;
        usable[w] = TakeWarrior(paths[w], builds[w], reading.dialect, images[w], defineLabel);
        if (defineLabel) return BadUsage;
        leftOut = leftOut || !usable[w];
        if (bench && w == 0 && !usable[0]) return Failed;
    }
    std::vector<MatchPair> pairs;
    for (const MatchPair& pair : chosen)
        if (usable[pair.a] && usable[pair.b]) pairs.push_back(pair);
    std::vector<const WarriorImage*> warriors;
    for (const WarriorImage& image : images)
        warriors.push_back(&image);

    std::vector<PairTally> tallies;
    Progress progress(command.settings.rounds);
    MatchFault fault;
    if (!RunShowingProgress(command.settings, warriors, pairs, tallies, progress, fault))
        return Failed;
    if (fault.fault.warrior >= 0) {
        // The run's first fault in the pairs' order; the -o file's temporary file goes with Output.
        const MatchPair& pair = pairs[fault.pair];
        ComplainOfFault(paths[fault.fault.warrior == 0 ? pair.a : pair.b]);
        return Failed;
    }

    const MatchSettings& s = command.settings;
    std::string defines;  // as given, NAME=VALUE
    for (const assembler::Define& define : command.defines)
        defines += (defines.empty() ? "" : " ") + define.name + "=" + define.value;
    const RunSettings run{s.coreSize,  s.cycleBudget, s.maxTasks,
                          s.rounds,    s.seed,        s.fixedPosition,
                          s.alternate, defines,       assembler::DialectName(command.dialect)};
    std::vector<PairRecord> records;
    for (size_t p = 0; p < pairs.size(); ++p)
        records.push_back({names[pairs[p].a], names[pairs[p].b], tallies[p].wins1, tallies[p].wins2,
                           tallies[p].ties, tallies[p].nobody, run});
    if (!output.Write(Formatted(command, records, run, names[0]))) return Failed;
    return leftOut ? Failed : Ok;
}

}  // namespace sim
