#pragma once
// Sets up a battle: empties the core, resets both task queues, chooses where each warrior goes
// and copies its assembled warrior file into the core.
#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

// The positions PrepareBattle chose for warrior 1 and warrior 2.
extern int16_t warriorPosition[2];

// Placement rules: a load address at or beyond the core size is reduced and written back into
// settings.loadAddress; a negative one is drawn at random in 0 .. M - 2, warrior 2 once more if it
// landed within 100 cells of warrior 1 (no wrap-around in that test). Returns false, with `error`
// naming the file and the line, when an assembled file cannot be opened or read; then nothing may
// run.
bool PrepareBattle(std::string& error);

// Copies the assembled warrior in `file` to position p of the core and sets warrior w's task.
bool LoadWarrior(int w, int p, std::FILE* file, const std::string& fileName, std::string& error);

}  // namespace sim
