#include "sim/loader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "asm/redcode.h"
#include "platform/random.h"
#include "sim/core.h"
#include "sim/record_reader.h"
#include "sim/settings.h"
#include "sim/stepping.h"
#include "sim/warrior_slot.h"

namespace sim {

int16_t warriorPosition[2] = {0, 0};

namespace {

constexpr int MinRandomDistance = 100;

int ChoosePosition(int w, int coreSize) {
    int a = settings.loadAddress[w];
    if (a >= coreSize) {
        a %= coreSize;
        settings.loadAddress[w] = static_cast<int16_t>(a);
    }
    if (a >= 0) return a;
    int p = platform::Random(coreSize - 1);
    if (w == 1 && std::abs(warriorPosition[0] - p) < MinRandomDistance) {
        p = platform::Random(coreSize - 1);
    }
    return p;
}

}  // namespace

bool LoadWarrior(int w, int p, std::FILE* file, const std::string& fileName, std::string& error) {
    const int coreSize = settings.coreSize;
    RecordReader reader{file, fileName};
    RecordLine line{};
    bool started = false;
    int k = 0;
    for (;;) {
        const RecordStatus status = ReadRecordLine(reader, line, error);
        if (status == RecordStatus::Error) return false;
        if (status == RecordStatus::End) break;
        if ((line.first & 0xFF) == redcode::ClosingMark) {
            taskQueues[w].entries[1].address = ReduceIntoCore(p + line.second - 1, coreSize);
            started = true;
        } else {
            CoreCell& cell = core[(p + k) % coreSize];
            cell.code = static_cast<uint8_t>(line.first);
            cell.a = ReduceIntoCore(line.second, coreSize);
            cell.b = ReduceIntoCore(line.third, coreSize);
        }
        ++k;
    }
    if (!started) {
        error = fileName + " line " + std::to_string(reader.line + 1) +
                ": the file ends without a closing line (255 start start)";
        return false;
    }
    return true;
}

bool PrepareBattle(std::string& error) {
    ClearCore();
    ResetQueue(taskQueues[0]);
    ResetQueue(taskQueues[1]);
    for (int w = 0; w < 2; ++w) {
        const int p = ChoosePosition(w, settings.coreSize);
        warriorPosition[w] = static_cast<int16_t>(p);
        const std::string& fileName = warriorSlots[w].assembledName;
        std::FILE* file = std::fopen(fileName.c_str(), "rb");
        if (file == nullptr) {
            error = fileName + ": cannot open: " + std::strerror(errno);
            return false;
        }
        const bool loaded = LoadWarrior(w, p, file, fileName, error);
        std::fclose(file);
        if (!loaded) return false;
    }
    cursor = warriorPosition[0];
    return true;
}

}  // namespace sim
