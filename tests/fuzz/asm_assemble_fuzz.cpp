// Assembles arbitrary bytes as a warrior source, with the listing on: the assembler must neither
// crash nor hang, whatever the source holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asm/assembler.h"

namespace {

void Discard(void*, std::string_view) {}
void DiscardLineEnd(void*) {}

std::string SourcePath() {
    return "/tmp/asm_assemble_fuzz_" + std::to_string(getpid()) + ".red";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string sourceName = SourcePath();
    std::FILE* file = std::fopen(sourceName.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    assembler::AssemblyInput input;
    input.sourceName = sourceName;
    input.listing = true;
    input.sink = {nullptr, Discard, DiscardLineEnd, nullptr};
    assembler::AssembleToFile(input);
    // The same bytes in memory, with the listing kept in the result, must assemble the same.
    const std::string text(reinterpret_cast<const char*>(data), size);
    assembler::AssemblyInput inMemory;
    inMemory.sourceName = sourceName;
    inMemory.sourceText = &text;
    inMemory.listing = true;
    const assembler::AssemblyResult kept = assembler::Assemble(inMemory);
    if (assembler::RecordText(kept) != assembler::RecordText(assembler::Assemble(input)))
        std::abort();
    std::remove(sourceName.c_str());
    std::remove(assembler::AssembledName(sourceName).c_str());
    return 0;
}
