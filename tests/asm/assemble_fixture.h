#pragma once
// Assembles source texts in a temporary folder and captures the listing.
#include <cstdint>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "tests/support/run_program.h"

namespace asmtest {

struct AssemblyResult {
    bool ok = false;
    int16_t lineCount = 0;
    int16_t startIndex = 0;
    std::string record;                  // the whole assembled warrior file
    std::string listing;                 // lines ended by "\n"
    int pauses = 0;                      // calls of the sink's pause after an error
    size_t pauseAt = std::string::npos;  // the listing's length at the last pause
    assembler::AssemblyFailure failure;  // the assembly's failure
};

// A listing sink that keeps the text, lines ended by "\n", and the pauses after an error.
struct ListingCapture {
    std::string text;
    int pauses = 0;
    size_t pauseAt = std::string::npos;  // the text's length at the last pause
    // The sink that writes here.
    assembler::ListingSink Sink();
};

// The input of an assembly of the file `sourceName`, or of `text` under that name; listed to
// `listing` when one is given.
assembler::AssemblyInput Input(const std::string& sourceName, const std::string* text = nullptr,
                               const std::vector<assembler::Define>& defines = {},
                               const assembler::ListingSink* listing = nullptr);

// Writes `source` (bytes as given) to NAME.red in a fresh folder and assembles it into NAME.rec
// there, with `defines`.
AssemblyResult Assemble(const std::string& source, bool listing = false,
                        const std::string& name = "warrior",
                        const std::vector<assembler::Define>& defines = {});

// The instruction lines of an assembled file reduced to their first three numbers, one
// "code a b" line each, the closing line included.
std::string RecordNumbers(const std::string& record);

}  // namespace asmtest
