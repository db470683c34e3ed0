#pragma once
// The two warriors of a battle as the menu chose them.
#include <cstdint>
#include <string>

namespace sim {

enum LoadStatus : uint8_t {
    Ready = 0,          // loadable
    AssemblyError = 1,  // the assembler found errors
    MacroError = 2,     // the macro command did not start or failed
};

struct WarriorSlot {
    std::string sourceName;     // the source as chosen; empty: no warrior chosen
    std::string assembledName;  // directory, base name and ".rec" of the source
    int16_t lineCount = 0;      // as AssembleWarrior reported it
    LoadStatus status = Ready;
};

// The running program's two warriors; warrior 1 is warriorSlots[0].
extern WarriorSlot warriorSlots[2];

}  // namespace sim
