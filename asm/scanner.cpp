// Reading the source line by line and cutting a line into label, opcode and operands.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "asm/assembly_state.h"
#include "asm/char_classes.h"
#include "asm/file_errors.h"
#include "asm/redcode.h"
#include "platform/runtime_error.h"
#include "platform/strings.h"

namespace assembler {

namespace {

// Character arrays rather than string views, which would hold a pointer to relocate.
constexpr char LetterStopSet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// "$" is not in the set, so it is skipped as filler: "$5" is read from the 5 on, and TakeMode
// gives "$" as the default.
constexpr char OperandStartSet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789(#<@+-";
// Appended to each line before parsing, so that every field has a blank after it and a search for
// ";" always succeeds.
constexpr char EndMark[] = "   ;";

// A position outside the line reads as ";", so the end of a line and the start of a comment look
// the same to the caller.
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

const std::string& SourceBytes(AssemblyState& state) {
    if (state.sourceText != nullptr) return *state.sourceText;
    LoadSource(state);
    return state.fileText;  // empty when the file could not be had: no lines
}

}  // namespace

// May be called repeatedly: a source given as text or already read needs nothing, and an earlier
// failure is returned again without another try, which keeps its first error.
bool LoadSource(AssemblyState& state) {
    if (state.sourceText != nullptr || state.fileRead) return true;
    if (SourceUnread(state.result)) return false;
    // Binary mode keeps CR bytes as they are; ReadSourceLine removes them itself.
    std::FILE* file = std::fopen(state.sourceName.c_str(), "rb");
    if (file == nullptr) {
        state.result.sourceError = {errno, "cannot open"};
        return false;
    }
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        state.fileText.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // Taken before fclose, which may change errno. EIO stands in when the failed read left no
    // number.
    const int error = errno != 0 ? errno : EIO;
    std::fclose(file);
    if (failed) {
        // The part already read is dropped, so a source cut short by an error is not assembled as
        // if it were whole.
        state.fileText.clear();
        state.result.sourceError = {error, "cannot read"};
        return false;
    }
    state.fileRead = true;
    return true;
}

void EndIfSourceUnread(const std::string& sourceName, const AssemblyResult& result) {
    if (!SourceUnread(result)) return;
    const SourceError& error = result.sourceError;
    platform::RuntimeError(FileErrorCode(error.errnoValue, platform::DiskReadError), error.what,
                           sourceName, std::strerror(error.errnoValue));
}

// An empty string means the end of the source and nothing else, since a blank line comes back
// padded with blanks. Reaching the end also clears `reading`, so the next call starts again at the
// first line.
std::string ReadSourceLine(AssemblyState& state) {
    const std::string& text = SourceBytes(state);
    if (!state.reading) {
        state.reading = true;
        state.readAt = 0;
        state.sourceLineNumber = 0;
    }
    if (state.readAt >= text.size()) {
        state.reading = false;
        return "";
    }
    ++state.sourceLineNumber;
    size_t end = text.find('\n', state.readAt);
    if (end == std::string::npos) end = text.size();
    // One character past the limit is kept so that a CR ending a 255-character line is seen.
    size_t length = std::min(end - state.readAt, static_cast<size_t>(MaxLineLength) + 1);
    std::string line = text.substr(state.readAt, length);
    // In a cut line the last character kept is not the line's end, so a CR there is no line
    // ending. With 255 characters and a CR nothing is cut and the CR goes; a line of 300 is cut to
    // 256 and then to 255.
    const bool cut = end - state.readAt > length;
    // Moves past the whole line, so the rest of an overlong one is not read as a line of its own.
    // After a last line without a line feed this lies beyond the text, hence the >= above.
    state.readAt = end + 1;
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > static_cast<size_t>(MaxLineLength)) line.resize(MaxLineLength);
    if (line.size() < 4) line += "      ";
    return line;
}

// Clearing the flag is enough: the next ReadSourceLine resets the offset and the line number.
void RewindSource(AssemblyState& state) {
    state.reading = false;
}

// Leaves `position` on the character that stopped it. A ";" stops it whatever the set holds, so no
// field reaches into a comment. ParseSourceLine also uses it to skip text, by ignoring the result.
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

SourceLineParts ParseSourceLine(const std::string& sourceLine) {
    std::string line = sourceLine;
    // One blank per tab keeps the length, so the columns still match the source line.
    for (char& c : line)
        if (c == '\t') c = ' ';
    line += EndMark;
    SourceLineParts parts;
    int16_t position = 1;

    // A field's column, or 0 when it is empty.
    auto columnOf = [](const std::string& field, int16_t start) -> int16_t {
        return field.empty() ? 0 : start;
    };

    ScanUntil(line, position, LetterStopSet);
    int16_t start = position;
    std::string candidate = ScanUntil(line, position, " :");
    std::string upperCandidate = platform::UpperStr(candidate);
    // A line that begins with an opcode or END has no label, and the position goes back so that
    // the scan below reads the word again. Any other first word is taken as the label.
    if (OpcodeIndex(upperCandidate) >= 0 || upperCandidate == "END") {
        position = 1;
    } else {
        parts.label = candidate;
        parts.labelColumn = columnOf(candidate, start);
    }

    ScanUntil(line, position, LetterStopSet);
    start = position;
    parts.opcode = ScanUntil(line, position, " ");
    parts.opcodeColumn = columnOf(parts.opcode, start);

    if (!parts.opcode.empty()) {
        ScanUntil(line, position, OperandStartSet);
        start = position;
        parts.aMode = TakeMode(line, position);
        // With a comma before any ";" the A operand runs up to it and may hold blanks, as in "a +
        // 1, b"; otherwise the first blank ends it, as in "1 2". A comma inside the comment does
        // not count.
        size_t stop = line.find_first_of(",;", position - 1);
        std::string_view separator = (stop != std::string::npos && line[stop] == ',') ? "," : " ";
        parts.aText = ScanUntil(line, position, separator);
        if (parts.aMode != '$' || !parts.aText.empty()) parts.aColumn = start;
        if (CharAt(line, position) != ';') {
            ++position;
            ScanUntil(line, position, OperandStartSet);
            start = position;
            parts.bMode = TakeMode(line, position);
            // The empty set leaves only ";" as a stop, so B may hold blanks and commas.
            parts.bText = ScanUntil(line, position, "");
            if (parts.bMode != '$' || !parts.bText.empty()) parts.bColumn = start;
        }
    }

    parts.opcode = platform::UpperStr(parts.opcode);
    parts.aText = platform::TrimRight(parts.aText);
    parts.bText = platform::TrimRight(parts.bText);
    // The single operand of a DAT is its B: "DAT #7" becomes #0, #7. The column of A is 0 because
    // that operand is not in the source. This must run before the default for B below, which would
    // otherwise fill B first.
    if (parts.bText.empty() && parts.opcode == "DAT") {
        parts.bText = parts.aText;
        parts.bMode = parts.aMode;
        parts.bColumn = parts.aColumn;
        parts.aMode = '#';
        parts.aText = "0";
        parts.aColumn = 0;
    }
    // "JMP 2" gets #0 as its B. A missing A stays empty, which SecondPass relies on to recognise
    // an END without an operand.
    if (parts.bText.empty()) {
        parts.bMode = '#';
        parts.bText = "0";
        parts.bColumn = 0;
    }
    return parts;
}

// The comparison is exact, so callers pass upper case. EQU and END are not in the table and give
// -1, as an unknown word does.
int OpcodeIndex(std::string_view name) {
    // Every name fills its array but for the terminator, so its length is known without a count.
    constexpr size_t NameLength = sizeof redcode::OpcodeNames[0] - 1;
    static_assert([] {
        for (const auto& opcodeName : redcode::OpcodeNames)
            if (std::string_view(opcodeName).size() != NameLength) return false;
        return true;
    }());
    if (name.size() != NameLength) return -1;
    for (int n = 0; n < redcode::OpcodeCount; ++n)
        if (name == std::string_view(redcode::OpcodeNames[n], NameLength)) return n;
    return -1;
}

}  // namespace assembler
