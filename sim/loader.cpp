/*
 * Turns assembled warrior records into a battle that is ready to start. Records are read into a
 * WarriorImage from a file or from memory, both through ReadWarriorImage, and LoadImage later
 * copies them into the core. Set-up runs in a fixed order: clear, then place and load warrior 1,
 * then warrior 2, because the second random placement looks at the first position and loading
 * relies on the recorded one.
 */
#include "sim/loader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "asm/redcode.h"
#include "platform/random.h"

namespace sim {

namespace {

constexpr int MinRandomDistance = 100;

}  // namespace

bool ReadWarriorImage(std::FILE* file, const std::string& fileName, WarriorImage& image,
                      std::string& error) {
    // PrepareBattleFromFiles reuses one image for both warriors, so the first one's lines must go
    // before the second's are added. After a failure the image may hold the lines read so far.
    image.lines.clear();
    RecordReader reader{file, fileName};
    RecordLine line{};
    bool started = false;
    for (;;) {
        const RecordStatus status = ReadRecordLine(reader, line, error);
        if (status == RecordStatus::Error) return false;
        if (status == RecordStatus::End) break;
        // Only the low byte decides, here and in LoadImage, so 511 marks a closing line just as
        // 255 does.
        if ((line.first & 0xFF) == redcode::ClosingMark) started = true;
        image.lines.push_back(line);
    }
    if (!started) {
        error = fileName + " line " + std::to_string(reader.line + 1) +
                ": the file ends without a closing line (255 start start)";
        return false;
    }
    return true;
}

namespace {

// Reads the warrior from `file` and closes it; a file that did not open says `failure` and why.
bool ReadAndClose(std::FILE* file, const char* failure, const std::string& fileName,
                  WarriorImage& image, std::string& error) {
    if (file == nullptr) {
        error = fileName + ": " + failure + ": " + std::strerror(errno);
        return false;
    }
    const bool read = ReadWarriorImage(file, fileName, image, error);
    std::fclose(file);
    return read;
}

}  // namespace

bool ReadWarriorFile(const std::string& fileName, WarriorImage& image, std::string& error) {
    return ReadAndClose(std::fopen(fileName.c_str(), "rb"), "cannot open", fileName, image, error);
}

bool ReadWarriorText(const std::string& text, const std::string& fileName, WarriorImage& image,
                     std::string& error) {
    // An empty buffer cannot be opened as a stream everywhere; it reads as an empty file. The
    // stream is closed before this returns.
    char nothing = '\0';
    std::FILE* file = text.empty() ? fmemopen(&nothing, 0, "r")
                                   : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    return ReadAndClose(file, "cannot read", fileName, image, error);
}

void ClearBattle(Battle& battle) {
    ClearCore(battle.core);
    ResetQueue(battle.queues[0]);
    ResetQueue(battle.queues[1]);
    battle.fault = BattleFault{};
}

void PlaceWarrior(Battle& battle, int w) {
    const int coreSize = battle.coreSize;
    int a = battle.loadAddress[w];
    if (a >= coreSize) {
        a %= coreSize;
        battle.loadAddress[w] = static_cast<int16_t>(a);
    }
    int p = a;
    if (a < 0) {
        p = platform::Random(battle.random, coreSize - 1);
        // With warrior 1 at 500, a draw of 599 is repeated and 600 stands. The second draw is kept
        // without another test, so it may land close again.
        if (w == 1 && std::abs(battle.position[0] - p) < MinRandomDistance) {
            p = platform::Random(battle.random, coreSize - 1);
        }
    }
    battle.position[w] = static_cast<int16_t>(p);
}

void LoadImage(Battle& battle, int w, const WarriorImage& image) {
    const int coreSize = battle.coreSize;
    const int p = battle.position[w];
    int k = 0;
    for (const RecordLine& line : image.lines) {
        if ((line.first & 0xFF) == redcode::ClosingMark) {
            // The start counts from 1: with p = 7990 in a core of 8000, start 11 gives 8000, which
            // reduces to cell 0. If there are several closing lines, the last one sets the task.
            battle.queues[w].entries[1].address = ReduceIntoCore(p + line.second - 1, coreSize);
        } else {
            CoreCell& cell = battle.core[(p + k) % coreSize];
            cell.code = static_cast<uint8_t>(line.first);
            cell.a = ReduceIntoCore(line.second, coreSize);
            cell.b = ReduceIntoCore(line.third, coreSize);
        }
        // Closing lines count too, so an instruction after one lands a cell further on and the
        // cell between is left as it was.
        ++k;
    }
}

void PrepareBattle(Battle& battle, const WarriorImage& warrior1, const WarriorImage& warrior2) {
    ClearBattle(battle);
    PlaceWarrior(battle, 0);
    LoadImage(battle, 0, warrior1);
    PlaceWarrior(battle, 1);
    LoadImage(battle, 1, warrior2);
}

// Placing comes before reading, so a failure can leave the battle partly set up, with warrior 1
// already in the core.
bool PrepareBattleFromFiles(Battle& battle, const std::string (&fileNames)[2], std::string& error) {
    ClearBattle(battle);
    WarriorImage image;
    for (int w = 0; w < 2; ++w) {
        PlaceWarrior(battle, w);
        if (!ReadWarriorFile(fileNames[w], image, error)) return false;
        LoadImage(battle, w, image);
    }
    return true;
}

}  // namespace sim
