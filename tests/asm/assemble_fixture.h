#pragma once
// Assembles source texts in a temporary folder and captures the listing.
#include <cstdint>
#include <string>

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
    assembler::AssemblyFailure failure;  // LastFailure after the assembly
};

// The assembler's listing kept while this lives: the text, lines ended by "\n", and the pauses
// after an error. One at a time; standard output again when it ends.
struct ListingCapture {
    ListingCapture();
    ~ListingCapture();
    ListingCapture(const ListingCapture&) = delete;
    ListingCapture& operator=(const ListingCapture&) = delete;
    std::string text;
    int pauses = 0;
    size_t pauseAt = std::string::npos;  // the text's length at the last pause
};

// Writes `source` (bytes as given) to NAME.red in a fresh folder and assembles it.
AssemblyResult Assemble(const std::string& source, bool listing = false,
                        const std::string& name = "warrior");

// The instruction lines of an assembled file reduced to their first three numbers, one
// "code a b" line each, the closing line included.
std::string RecordNumbers(const std::string& record);

}  // namespace asmtest
