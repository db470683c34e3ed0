// Assembles arbitrary bytes as a source of the pmars dialect, listed, in memory: the front must
// neither crash nor hang, whatever FOR blocks, EQU texts and expressions the source holds, and
// whatever the run's core size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "asm/assembler.h"

namespace {

void Discard(void*, std::string_view) {}
void DiscardLineEnd(void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    assembler::AssemblyInput input;
    input.sourceName = "fuzz.red";
    input.sourceText = &text;
    input.dialect = assembler::Dialect::Pmars;
    input.listing = true;
    input.sink = {nullptr, Discard, DiscardLineEnd, nullptr};
    input.run.coreSize = size > 0 ? 1 + data[0] * 40 : 8000;
    const assembler::AssemblyResult listed = assembler::Assemble(input);
    // Without the listing the same source must give the same program.
    input.listing = false;
    const assembler::AssemblyResult silent = assembler::Assemble(input);
    if (listed.ok != silent.ok || assembler::RecordText(listed) != assembler::RecordText(silent))
        __builtin_trap();
    return 0;
}
