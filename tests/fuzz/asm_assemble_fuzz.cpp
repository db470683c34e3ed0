// Assembles arbitrary bytes as a warrior source, with the listing on: the assembler must neither
// crash nor hang, whatever the source holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "asm/assembler.h"

namespace {

void Discard(std::string_view) {}
void DiscardLineEnd() {}
const assembler::ListingSink discardSink = {Discard, DiscardLineEnd};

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

    assembler::SetListingSink(&discardSink);
    assembler::ListingEnabled = true;
    int16_t lineCount = 0;
    assembler::AssembleWarrior(sourceName, lineCount);
    std::remove(sourceName.c_str());
    std::remove(assembler::AssembledName(sourceName).c_str());
    return 0;
}
