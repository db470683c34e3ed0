#pragma once
// Sets up a battle: empties the core, resets both task queues, chooses where each warrior goes
// and copies its assembled image into the core.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/battle.h"
#include "sim/record_reader.h"

namespace sim {

// An assembled warrior as its file holds it: the lines in file order, closing lines included, the
// numbers as written (reduced into the core only when loaded, so one image serves any core size).
struct WarriorImage {
    std::vector<RecordLine> lines;
};

// Reads an assembled warrior file. False, with `error` naming the file and the line, when it
// cannot be opened or read or has no closing line.
bool ReadWarriorFile(const std::string& fileName, WarriorImage& image, std::string& error);
// The same from an open file, and from the text of a file held in memory.
bool ReadWarriorImage(std::FILE* file, const std::string& fileName, WarriorImage& image,
                      std::string& error);
bool ReadWarriorText(const std::string& text, const std::string& fileName, WarriorImage& image,
                     std::string& error);

// The core cleared, both queues reset to one task each, and no fault.
void ClearBattle(Battle& battle);

// Chooses warrior w's position and records it in battle.position[w]. A load address at or beyond
// the core size is reduced and written back into battle.loadAddress; a negative one is drawn from
// the battle's generator in 0 .. M - 2, warrior 2's once more if it landed within 100 cells of
// warrior 1 (no wrap-around in that test).
void PlaceWarrior(Battle& battle, int w);

// Copies the image to warrior w's position and sets its task where the closing line says.
void LoadImage(Battle& battle, int w, const WarriorImage& image);

// A whole battle's set-up from two images read already.
void PrepareBattle(Battle& battle, const WarriorImage& warrior1, const WarriorImage& warrior2);

// The same, each assembled file read as its warrior is placed. False, with `error`, when a file
// cannot be read; then nothing may run.
bool PrepareBattleFromFiles(Battle& battle, const std::string (&fileNames)[2], std::string& error);

}  // namespace sim
