/*
 * Runs the installed pmars on a warrior and turns its printed listing into a program that tests
 * can compare with the assembler's result. A source in memory is first written to a temporary
 * file, pmars runs under a time limit, and its output is read line by line into instructions,
 * name, author and start. Both kinds of result are then written by the same helper in the same
 * signed form, so equal programs give equal strings. Errors are gathered separately, since a
 * listing alone does not show why a run failed.
 */
#include "tests/asm/pmars_oracle.h"

#include <filesystem>
#include <regex>
#include <sstream>

#include "asm/redcode.h"
#include "tests/support/run_program.h"

namespace pmarstest {

namespace {

// pmars can spin forever on some input (a number near 2^63); a source that did fails the test
// instead of holding up the run.
constexpr const char* kTimeoutPath = "/usr/bin/timeout";
// Text, not a number, because it is passed as the first argument of timeout, before the command to
// run.
constexpr const char* kTimeoutSeconds = "60";

bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Reads pmars's standard output: the "Program" line, one line per instruction (START marking the
// start), then "END" when the start lies inside the program.
void ReadListing(PmarsProgram& program) {
    // The delimiter re is needed because the pattern itself contains a parenthesis followed by a
    // quote, which would end a plain raw string.
    static const std::regex programLine(R"re(^Program "(.*)" \(length (\d+)\) by "(.*)"$)re");
    static const std::regex instructionLine(
        R"(^(START)?\s+([A-Z]{3})\s+([#$@<])\s*(-?\d+),\s*([#$@<])\s*(-?\d+)\s*$)");
    static const std::regex endLine(R"(^\s+END\b.*$)");
    std::istringstream lines(program.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (Blank(line)) continue;
        if (std::regex_match(line, m, programLine)) {
            program.name = m[1];
            program.length = std::stoi(m[2]);
            program.author = m[3];
        } else if (std::regex_match(line, m, instructionLine)) {
            // Taken before the instruction is added, so the size is still the index of this line,
            // counted from 0.
            if (m[1].matched) program.start = static_cast<int>(program.instructions.size());
            program.instructions.push_back(
                {m[2], m[3].str()[0], m[5].str()[0], std::stoll(m[4]), std::stoll(m[6])});
        } else if (std::regex_match(line, m, endLine)) {
            program.endLine = true;
        } else {
            // Kept instead of dropped, so that output the patterns do not cover can be noticed.
            program.unreadLines.push_back(line);
        }
    }
}

std::string Instruction(const std::string& opcode, char modeA, long long a, char modeB,
                        long long b) {
    return opcode + " " + modeA + std::to_string(a) + ", " + modeB + std::to_string(b);
}

}  // namespace

bool PmarsInstalled() {
    return std::filesystem::exists(kPmarsPath);
}

std::string PmarsMissing() {
    return std::string(kPmarsPath) +
           " is missing: install Debian's package pmars (make test installs the build's "
           "packages)";
}

PmarsProgram RunPmars(const std::string& file, const assembler::RunValues& run) {
    std::vector<std::string> args = {kTimeoutSeconds, kPmarsPath, "-8", "-r", "0"};
    const assembler::RunValues defaults;
    // Options are passed only where the run differs from the defaults; the process limit below is
    // the exception and is given each time.
    if (run.coreSize != defaults.coreSize)
        args.insert(args.end(), {"-s", std::to_string(run.coreSize)});
    // pmars's own task limit is 8000; MAXPROCESSES is the run's limit here.
    args.insert(args.end(), {"-p", std::to_string(run.maxTasks)});
    if (run.cycles != defaults.cycles) args.insert(args.end(), {"-c", std::to_string(run.cycles)});
    args.push_back(file);
    const testsupport::ProgramResult result = testsupport::RunProgram(kTimeoutPath, args);
    PmarsProgram program;
    program.exitCode = result.exitCode;
    program.out = result.out;
    program.err = result.err;
    ReadListing(program);
    return program;
}

PmarsProgram RunPmarsOnText(const std::string& source, const assembler::RunValues& run) {
    // The folder must exist until pmars has read the file; the return expression is finished
    // before it goes out of scope.
    testsupport::TempDir folder;
    const std::string file = folder.File("warrior.red");
    testsupport::WriteFile(file, source);
    return RunPmars(file, run);
}

// Takes each line that starts with "Error" together with the line after it, which carries the rest
// of the message. An empty result means that no error was found.
std::string PmarsErrors(const PmarsProgram& program) {
    std::istringstream lines(program.err);
    std::string line, errors;
    bool takeNext = false;
    while (std::getline(lines, line)) {
        const bool error = line.rfind("Error", 0) == 0;
        if (takeNext || error) errors += line + "\n";
        takeNext = error;
    }
    // Its internal errors go to standard output.
    if (program.out.find("Error in ") != std::string::npos) errors += program.out;
    return errors;
}

// Brings a value into the range around zero. % keeps the sign of its left side, so the core size
// is added before the second reduction: -1 becomes 7999 in 8000 cells and then -1 again. Exactly
// half the core, 4000, stays positive, and 4001 becomes -3999. The core size must not be 0.
long long Signed(long long value, int coreSize) {
    long long reduced = ((value % coreSize) + coreSize) % coreSize;
    return reduced > coreSize / 2 ? reduced - coreSize : reduced;
}

std::string ProgramText(const PmarsProgram& program, int coreSize) {
    std::string text;
    for (const PmarsInstruction& i : program.instructions) {
        if (!text.empty()) text += " | ";
        text +=
            Instruction(i.opcode, i.modeA, Signed(i.a, coreSize), i.modeB, Signed(i.b, coreSize));
    }
    return text;
}

// The opcode and modes are unpacked from the one code value and looked up in the redcode tables,
// giving the letters that pmars prints.
std::string ProgramText(const assembler::AssemblyResult& result, int coreSize) {
    std::string text;
    for (const assembler::Instruction& i : result.instructions) {
        if (!text.empty()) text += " | ";
        text += Instruction(redcode::OpcodeNames[redcode::CodeOpcode(i.code)],
                            redcode::ModeChars[redcode::CodeAMode(i.code)], Signed(i.a, coreSize),
                            redcode::ModeChars[redcode::CodeBMode(i.code)], Signed(i.b, coreSize));
    }
    return text;
}

// Turns the index from 0 into the count from 1 used by the assembler's result; an index of -1
// gives 0.
int PmarsStart(const PmarsProgram& program) {
    return program.start + 1;
}

}  // namespace pmarstest
