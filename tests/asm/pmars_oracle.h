#pragma once
// pmars (Debian's package, /usr/games/pmars) as a black-box oracle for the pmars dialect: it
// assembles a file in its '88 mode and prints the program it loaded, which is read back here, and
// both programs are written in one text form so that they compare as strings.
#include <string>
#include <vector>

#include "asm/assembler.h"

namespace pmarstest {

constexpr const char* kPmarsPath = "/usr/games/pmars";

// What to say when pmars is not installed.
std::string PmarsMissing();
bool PmarsInstalled();

// One instruction of pmars's listing, values as printed (signed).
struct PmarsInstruction {
    std::string opcode;
    char modeA = '$';
    char modeB = '$';
    long long a = 0;
    long long b = 0;
};

struct PmarsProgram {
    int exitCode = -1;
    std::string out;  // standard output: the listing
    std::string err;  // standard error: errors and warnings
    std::string name;
    std::string author;
    int length = -1;  // from the "Program" line; -1 when there is none
    std::vector<PmarsInstruction> instructions;
    int start = -1;        // 0-based index of the instruction marked START; -1 when none is
    bool endLine = false;  // the listing's closing "END" line (printed with a START only)
    std::vector<std::string> unreadLines;  // listing lines that are none of the above
};

// Runs `pmars -8 -r 0 [-s -p -c] FILE`, with the core size, task limit and cycles of `run`
// where they are not pmars's own defaults, and reads its listing.
PmarsProgram RunPmars(const std::string& file, const assembler::RunValues& run = {});
// The same for a source text, written to a temporary file first.
PmarsProgram RunPmarsOnText(const std::string& source, const assembler::RunValues& run = {});

// pmars's error lines ("Error in line 3: ...") each with the line after it that says what is
// wrong; empty when it reports none.
std::string PmarsErrors(const PmarsProgram& program);

// A value in pmars's signed form: reduced modulo coreSize into (-coreSize/2, coreSize/2].
long long Signed(long long value, int coreSize);

// Both programs as "DAT #0, #1 | MOV $0, $1 | JMP $-1, $0", values in their signed form.
std::string ProgramText(const PmarsProgram& program, int coreSize);
std::string ProgramText(const assembler::AssemblyResult& result, int coreSize);

// The 1-based start pmars gives, or 0 when it marks none (a start outside the program).
int PmarsStart(const PmarsProgram& program);

}  // namespace pmarstest
