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
#include "sim/headless/output_file.h"
#include "sim/headless/progress.h"
#include "sim/headless/warrior_files.h"
#include "sim/headless/warriors.h"
#include "sim/match/pairs.h"

namespace sim {

namespace {

using enum ExitStatus;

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

std::string Formatted(const Command& command, const std::vector<PairRecord>& records,
                      const RunSettings& run, const std::string& warrior) {
    if (command.format == Command::Format::Csv) return CsvText(records);
    if (command.format == Command::Format::Json)
        return JsonText(records, run,
                        command.mode == Command::Mode::Bench ? "bench" : "tournament");
    if (command.mode == Command::Mode::Bench) return BenchText(warrior, records, SettingsLine(run));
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

    const std::vector<MatchPair> chosen = PairsFor(bench ? Pairing::Bench : Pairing::Tournament,
                                                   paths.size(), command.self, command.shard);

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
