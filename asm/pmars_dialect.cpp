// The Pmars dialect: the '88 language of the hills' warriors, read by a front of its own (lines,
// FOR/ROF, EQU text) into the same instruction records, listing and failures as the own dialect.
#include "asm/assembly_state.h"

namespace assembler {

void RunPmarsAssembly(AssemblyState& state, const RunValues&) {
    FailAssembly(state, "<== the pmars dialect is not built yet", 0, 0, "");
    ListEndLine(state);
    state.result.ok = false;
}

}  // namespace assembler
