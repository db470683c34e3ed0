// The assembled warrior file: one CR LF line per instruction, then the closing line.
#include <cerrno>
#include <cstdio>

#include <cstring>

#include "asm/assembler.h"
#include "asm/file_errors.h"
#include "asm/redcode.h"
#include "platform/replace_file.h"

namespace assembler {

std::string OutputName;
int32_t RecordCount = 0;

namespace {

// The assembled file in the making: written beside OutputName and renamed over it when complete,
// so that a failed write leaves the file as it was before.
platform::Replacement output;
std::string* outputText = nullptr;  // set: the assembled file goes here instead of to disk

[[noreturn]] void OutputFailure(int errnoValue, const char* what) {
    platform::AbandonReplacement(output);
    CloseSourceFile();
    // A link or a second name of the source would turn the source into its own assembled file.
    const std::string reason =
        errnoValue == EEXIST ? "it is the source file itself" : std::strerror(errnoValue);
    platform::RuntimeError(
        errnoValue == EEXIST ? platform::FileAccessDenied
                             : FileErrorCode(errnoValue, platform::DiskWriteError),
        what, OutputName, reason);
}

void WriteBytes(std::string_view bytes) {
    if (outputText != nullptr) {
        outputText->append(bytes);
        return;
    }
    if (output.file == nullptr) OutputFailure(EBADF, "cannot write");
    if (std::fwrite(bytes.data(), 1, bytes.size(), output.file) != bytes.size())
        OutputFailure(errno, "cannot write");
}

}  // namespace

void SetOutputText(std::string* text) {
    outputText = text;
}

void CreateOutputFile() {
    platform::AbandonReplacement(output);
    RecordCount = 0;
    if (outputText != nullptr) {
        outputText->clear();
        return;
    }
    int error = 0;
    if (!platform::BeginReplacement(OutputName, SourceName, output, error))
        OutputFailure(error, "cannot create");
}

void WriteRecord(const std::string& sourceLine) {
    uint8_t code = redcode::PackCode(static_cast<uint8_t>(OpcodeIndex(ParsedLine.opcode)),
                                     ModeCode(ParsedLine.aMode), ModeCode(ParsedLine.bMode));
    char fields[64];
    int length = std::snprintf(fields, sizeof fields, "%5u%8d%8d   --> %d : ", code, AValue, BValue,
                               InstructionCounter);
    WriteBytes(std::string_view(fields, static_cast<size_t>(length)));
    WriteBytes(sourceLine);
    WriteBytes("\r\n");
    ++RecordCount;
}

void WriteClosingLine() {
    char line[32];
    int length = std::snprintf(line, sizeof line, "%d %d %d\r\n", redcode::ClosingMark, StartIndex,
                               StartIndex);
    WriteBytes(std::string_view(line, static_cast<size_t>(length)));
    if (outputText != nullptr) return;
    int error = 0;
    if (!platform::CommitReplacement(output, error)) OutputFailure(error, "cannot write");
}

}  // namespace assembler
