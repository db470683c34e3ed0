// The assembled warrior file: one CR LF line per instruction, then the closing line.
#include <cerrno>
#include <cstdio>

#include "asm/assembler.h"
#include "asm/file_errors.h"
#include "asm/redcode.h"

namespace assembler {

std::string OutputName;
int32_t RecordCount = 0;

namespace {

std::FILE* outputFile = nullptr;
std::string* outputText = nullptr;  // set: the assembled file goes here instead of to disk

[[noreturn]] void OutputFailure(int errnoValue, const char* what) {
    if (outputFile != nullptr) std::fclose(outputFile);
    outputFile = nullptr;
    CloseSourceFile();
    platform::RuntimeError(FileErrorCode(errnoValue, platform::DiskWriteError), what, OutputName);
}

void WriteBytes(std::string_view bytes) {
    if (outputText != nullptr) {
        outputText->append(bytes);
        return;
    }
    if (outputFile == nullptr) OutputFailure(EBADF, "cannot write");
    if (std::fwrite(bytes.data(), 1, bytes.size(), outputFile) != bytes.size())
        OutputFailure(errno, "cannot write");
}

}  // namespace

void SetOutputText(std::string* text) {
    outputText = text;
}

void CreateOutputFile() {
    if (outputFile != nullptr) std::fclose(outputFile);
    outputFile = nullptr;
    RecordCount = 0;
    if (outputText != nullptr) {
        outputText->clear();
        return;
    }
    outputFile = std::fopen(OutputName.c_str(), "wb");
    if (outputFile == nullptr) OutputFailure(errno, "cannot create");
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
    std::FILE* file = outputFile;
    outputFile = nullptr;
    if (std::fclose(file) != 0) OutputFailure(errno, "cannot write");
}

}  // namespace assembler
