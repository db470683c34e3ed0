// Reading the source line by line and cutting a line into label, opcode and operands.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "asm/assembler.h"
#include "asm/char_classes.h"
#include "asm/file_errors.h"
#include "asm/redcode.h"
#include "platform/runtime_error.h"
#include "platform/strings.h"

namespace assembler {

SourceLineParts ParsedLine;
std::string SourceName;
int SourceLineNumber = 0;

namespace {

// Where ReadSourceLine reads: the file SourceName, or sourceText when it is set. The file is open,
// or the text being read, from a pass's first line to its end.
std::FILE* sourceFile = nullptr;
const std::string* sourceText = nullptr;
bool textOpen = false;
size_t textAt = 0;  // the next character of sourceText

constexpr std::string_view LetterStopSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view OperandStartSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789(#<@+-";
constexpr std::string_view EndMark = "   ;";

[[noreturn]] void SourceFailure(int errnoValue, const char* what) {
    CloseSourceFile();
    platform::RuntimeError(FileErrorCode(errnoValue, platform::DiskReadError), what, SourceName,
                           std::strerror(errnoValue));
}

char CharAt(const std::string& line, int16_t position) {
    return position >= 1 && position <= static_cast<int>(line.size()) ? line[position - 1] : ';';
}

// Reads the operand mode at `position` ("$" when none), leaving `position` on the operand text.
char TakeMode(const std::string& line, int16_t& position) {
    char c = CharAt(line, position);
    if (IsModeChar(c)) {
        ++position;
        return c;
    }
    return '$';
}

void OpenSource() {
    SourceLineNumber = 0;
    if (sourceText != nullptr) {
        textOpen = true;
        textAt = 0;
        return;
    }
    sourceFile = std::fopen(SourceName.c_str(), "rb");
    if (sourceFile == nullptr) SourceFailure(errno, "cannot open");
}

bool SourceOpen() {
    return sourceText != nullptr ? textOpen : sourceFile != nullptr;
}

// The next byte of the source as an unsigned char, or EOF at its end.
int NextSourceChar() {
    if (sourceText != nullptr)
        return textAt < sourceText->size() ? static_cast<unsigned char>((*sourceText)[textAt++])
                                           : EOF;
    int c = std::getc(sourceFile);
    if (c == EOF && std::ferror(sourceFile)) SourceFailure(errno, "cannot read");
    return c;
}

}  // namespace

void SetSourceText(const std::string* text) {
    CloseSourceFile();
    sourceText = text;
}

std::string ReadSourceLine() {
    if (!SourceOpen()) OpenSource();
    int c = NextSourceChar();
    if (c == EOF) {
        CloseSourceFile();
        return "";
    }
    ++SourceLineNumber;
    std::string line;
    bool cut = false;
    while (c != EOF && c != '\n') {
        if (line.size() < MaxLineLength + 1u)
            line.push_back(static_cast<char>(c));
        else
            cut = true;
        c = NextSourceChar();
    }
    // One character past the limit is kept so that a CR ending a 255-character line is seen.
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > static_cast<size_t>(MaxLineLength)) line.resize(MaxLineLength);
    if (line.size() < 4) line += "      ";
    return line;
}

void CloseSourceFile() {
    if (sourceFile != nullptr) std::fclose(sourceFile);
    sourceFile = nullptr;
    textOpen = false;
}

std::string ScanUntil(const std::string& line, int16_t& position, std::string_view stopSet) {
    std::string result;
    while (position >= 1 && position <= static_cast<int>(line.size())) {
        char c = line[position - 1];
        if (c == ';' || stopSet.find(c) != std::string_view::npos) break;
        result.push_back(c);
        ++position;
    }
    return result;
}

void ParseSourceLine(const std::string& sourceLine) {
    std::string line = sourceLine;
    for (char& c : line)
        if (c == '\t') c = ' ';
    line += EndMark;
    ParsedLine = SourceLineParts{};
    int16_t position = 1;

    // A field's column, or 0 when it is empty.
    auto columnOf = [](const std::string& field, int16_t start) -> int16_t {
        return field.empty() ? 0 : start;
    };

    ScanUntil(line, position, LetterStopSet);
    int16_t start = position;
    std::string candidate = ScanUntil(line, position, " :");
    std::string upperCandidate = platform::UpperStr(candidate);
    if (OpcodeIndex(upperCandidate) >= 0 || upperCandidate == "END") {
        position = 1;
    } else {
        ParsedLine.label = candidate;
        ParsedLine.labelColumn = columnOf(candidate, start);
    }

    ScanUntil(line, position, LetterStopSet);
    start = position;
    ParsedLine.opcode = ScanUntil(line, position, " ");
    ParsedLine.opcodeColumn = columnOf(ParsedLine.opcode, start);

    if (!ParsedLine.opcode.empty()) {
        ScanUntil(line, position, OperandStartSet);
        start = position;
        ParsedLine.aMode = TakeMode(line, position);
        size_t stop = line.find_first_of(",;", position - 1);
        std::string_view separator = (stop != std::string::npos && line[stop] == ',') ? "," : " ";
        ParsedLine.aText = ScanUntil(line, position, separator);
        if (ParsedLine.aMode != '$' || !ParsedLine.aText.empty()) ParsedLine.aColumn = start;
        if (CharAt(line, position) != ';') {
            ++position;
            ScanUntil(line, position, OperandStartSet);
            start = position;
            ParsedLine.bMode = TakeMode(line, position);
            ParsedLine.bText = ScanUntil(line, position, "");
            if (ParsedLine.bMode != '$' || !ParsedLine.bText.empty()) ParsedLine.bColumn = start;
        }
    }

    ParsedLine.opcode = platform::UpperStr(ParsedLine.opcode);
    ParsedLine.aText = platform::TrimRight(ParsedLine.aText);
    ParsedLine.bText = platform::TrimRight(ParsedLine.bText);
    if (ParsedLine.bText.empty() && ParsedLine.opcode == "DAT") {
        ParsedLine.bText = ParsedLine.aText;
        ParsedLine.bMode = ParsedLine.aMode;
        ParsedLine.bColumn = ParsedLine.aColumn;
        ParsedLine.aMode = '#';
        ParsedLine.aText = "0";
        ParsedLine.aColumn = 0;
    }
    if (ParsedLine.bText.empty()) {
        ParsedLine.bMode = '#';
        ParsedLine.bText = "0";
        ParsedLine.bColumn = 0;
    }
}

int OpcodeIndex(std::string_view name) {
    for (int n = 0; n < redcode::OpcodeCount; ++n)
        if (name == redcode::OpcodeNames[n]) return n;
    return -1;
}

}  // namespace assembler
