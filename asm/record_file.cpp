// The assembled warrior file: one CR LF line per instruction, then the closing line.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "asm/assembly_state.h"
#include "asm/file_errors.h"
#include "asm/redcode.h"
#include "platform/replace_file.h"
#include "platform/runtime_error.h"

namespace assembler {

namespace {

// The replacement is given up first because control does not come back from RuntimeError. The
// error number comes as an argument, so what the cleanup does to errno cannot change the message.
[[noreturn]] void OutputFailure(AssembledFile& file, int errnoValue, const char* what) {
    platform::AbandonReplacement(file.replacement);
    // A link or a second name of the source would turn the source into its own assembled file.
    const std::string reason =
        errnoValue == EEXIST ? "it is the source file itself" : std::strerror(errnoValue);
    platform::RuntimeError(errnoValue == EEXIST
                               ? platform::FileAccessDenied
                               : FileErrorCode(errnoValue, platform::DiskWriteError),
                           what, file.name, reason);
}

}  // namespace

// Takes its fields from the state, so the line must be parsed, both operands evaluated and the
// counter advanced before the call. The opcode must be a known one: an index of -1 would be cast
// to 255.
void AddInstruction(AssemblyState& state, const std::string& sourceLine) {
    const SourceLineParts& parts = state.parsed;
    Instruction instruction;
    // MOV with an immediate A and a direct B packs to 1*16 + 1*4 + 0 = 20.
    instruction.code = redcode::PackCode(static_cast<uint8_t>(OpcodeIndex(parts.opcode)),
                                         ModeCode(parts.aMode), ModeCode(parts.bMode));
    instruction.a = state.aValue;
    instruction.b = state.bValue;
    instruction.number = state.instructionCounter;
    instruction.sourceLine = sourceLine;
    state.result.instructions.push_back(std::move(instruction));
}

// Works for a failed assembly too: the instructions gathered before the error are written,
// followed by the closing line.
std::string RecordText(const AssemblyResult& result) {
    std::string text;
    char fields[64];
    for (const Instruction& instruction : result.instructions) {
        int length = std::snprintf(fields, sizeof fields,
                                   "%5u%8d%8d   --> %d : ", static_cast<unsigned>(instruction.code),
                                   instruction.a, instruction.b, instruction.number);
        text.append(fields, static_cast<size_t>(length));
        // The source line is appended on its own, so its length is not bound by the size of
        // `fields`.
        text.append(instruction.sourceLine);
        text.append("\r\n");
    }
    // The start is written twice: a start of 1 gives "255 1 1".
    int length = std::snprintf(fields, sizeof fields, "%d %d %d\r\n", redcode::ClosingMark,
                               result.start, result.start);
    text.append(fields, static_cast<size_t>(length));
    return text;
}

// AssembleToFile calls this before assembling, so a file that cannot be created ends the run
// before any work is done. The source's name goes along so that a target that is the source itself
// can be refused.
AssembledFile CreateAssembledFile(const std::string& sourceName) {
    AssembledFile file;
    file.name = AssembledName(sourceName);
    int error = 0;
    if (!platform::BeginReplacement(file.name, sourceName, file.replacement, error))
        OutputFailure(file, error, "cannot create");
    return file;
}

void WriteAssembledFile(AssembledFile& file, const AssemblyResult& result) {
    const std::string text = RecordText(result);
    // stdio may buffer the bytes, so a full count does not yet prove that they reached the disk;
    // the commit has its own check.
    if (std::fwrite(text.data(), 1, text.size(), file.replacement.file) != text.size())
        OutputFailure(file, errno, "cannot write");
    int error = 0;
    if (!platform::CommitReplacement(file.replacement, error))
        OutputFailure(file, error, "cannot write");
}

}  // namespace assembler
