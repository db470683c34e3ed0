// The assembler's entry, the second pass and the evaluation of operands.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "asm/assembler.h"
#include "asm/char_classes.h"
#include "asm/redcode.h"
#include "expr/expr.h"
#include "platform/strings.h"

namespace assembler {

int16_t StartIndex = 1;
int16_t AValue = 0;
int16_t BValue = 0;

namespace {

// working is " " + the operand text + " ", which starts at `column` of the source line (0: not
// known). The failure's column is the caret's when no name was replaced, else the text's start.
void ReportBadExpression(const std::string& working, const std::string& substituted, int caret,
                         int column) {
    if (column != 0 && substituted == working) {
        int last = column + static_cast<int>(working.size()) - 2;  // just after the text
        column = std::clamp(column + caret - 2, column, last);
    }
    ListText(working);
    FailAssembly("  <== bad expression", SourceLineNumber, column);
    ListEndLine();
    ListText(substituted);
    ListEndLine();
    ListRight("^", caret);
    ListEndLine();
}

// The 1-based position of the first letter in text, 0 when there is none.
int FirstLetterPosition(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (IsLetter(text[i])) return static_cast<int>(i) + 1;
    return 0;
}

int FirstNonBlankPosition(const std::string& text) {
    size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? 1 : static_cast<int>(at) + 1;
}

bool ModeForbidden(const char* forbidden, char mode) {
    return mode != 0 && std::strchr(forbidden, mode) != nullptr;
}

// Where an operand's text starts, from the operand's column (see SourceLineParts).
int TextColumn(int column, char mode) {
    return column == 0 ? 0 : column + (mode != '$' ? 1 : 0);
}

// Evaluates one operand, lists it after `lead` and checks its mode; false on an error. column:
// the operand's, as ParsedLine has it.
bool EncodeOperand(const std::string& text, char mode, int column, const char* lead,
                   const char* forbidden, int16_t& value) {
    value = EvaluateOperand(text, TextColumn(column, mode));
    if (!AssemblyOk) return false;
    ListText(lead);
    ListText(std::string(1, mode));
    ListNumber(value, 5);
    if (!ModeForbidden(forbidden, mode)) return true;
    FailAssembly("<== bad addressing mode", SourceLineNumber, column);
    ListEndLine();
    return false;
}

void AssembleInstruction(const std::string& line) {
    std::string label = ParsedLine.label;
    platform::PadRight(label, MaxLabelLength);
    int n = OpcodeIndex(ParsedLine.opcode);
    ListNumber(InstructionCounter, 2);
    ListText(":");
    ListRight(label, MaxLabelLength + 1);
    if (n < 0) {
        // Only when the source changed after the first pass had checked it.
        FailAssembly("  <== bad opcode", SourceLineNumber, ParsedLine.opcodeColumn);
        ListEndLine();
        return;
    }
    ListRight(redcode::OpcodeNames[n], 5);
    ListText(" ");

    if (!EncodeOperand(ParsedLine.aText, ParsedLine.aMode, ParsedLine.aColumn, "  ",
                       redcode::ForbiddenAModes[n], AValue))
        return;
    if (!EncodeOperand(ParsedLine.bText, ParsedLine.bMode, ParsedLine.bColumn, "   ,   ",
                       redcode::ForbiddenBModes[n], BValue))
        return;
    ListEndLine();

    WriteRecord(line);
}

}  // namespace

std::string AssembledName(const std::string& sourceName) {
    std::string name = sourceName;
    if (!name.empty()) name.back() = 'c';
    return name;
}

void BeginAssembly() {
    LabelTable.count = 0;
    ClearFailure();
    CloseSourceFile();
    OutputName = AssembledName(SourceName);
    CreateOutputFile();
    StartIndex = 1;
}

void SecondPass() {
    ListHeading("<==pass2");
    InstructionCounter = 0;
    // The defines the source does not name come first, as if their EQUs were its first lines.
    if (!EnterDefines()) return;
    for (std::string line = ReadSourceLine(); !line.empty(); line = ReadSourceLine()) {
        ParseSourceLine(line);
        if (ParsedLine.opcode.empty()) continue;
        ++InstructionCounter;
        if (ParsedLine.opcode == "EQU") {
            --InstructionCounter;
            const std::string* defined = DefineText(ParsedLine.label);
            if (!AddLabel(ParsedLine.label, 0, defined != nullptr ? *defined : ParsedLine.aText,
                          true, SourceLineNumber, ParsedLine.labelColumn))
                return;
        } else if (ParsedLine.opcode == "END") {
            // Without an operand the warrior starts at its first instruction, as without END.
            if (ParsedLine.aText.empty()) {
                StartIndex = 1;
            } else {
                int16_t offset = EvaluateOperand(ParsedLine.aText,
                                                 TextColumn(ParsedLine.aColumn, ParsedLine.aMode));
                if (!AssemblyOk) return;
                StartIndex = static_cast<int16_t>(offset + InstructionCounter);
            }
        } else {
            AssembleInstruction(line);
            if (!AssemblyOk) return;
        }
    }
}

bool SubstituteLabels(std::string& text) {
    for (int sweep = 0; sweep < MaxSubstitutionSweeps; ++sweep) {
        bool changed = false;
        for (int i = 1; i <= LabelTable.count; ++i) {
            const LabelEntry& entry = LabelTable.entries[i - 1];
            if (entry.name.empty()) continue;
            size_t at = text.find(entry.name);
            if (at == std::string::npos) continue;
            size_t after = at + entry.name.size();
            if (after < text.size() && IsNameFollow(text[after])) continue;
            if (at > 0 && IsLetter(text[at - 1])) continue;
            int offset = entry.value - InstructionCounter;
            std::string replacement = entry.isEqu ? entry.equText : std::to_string(offset);
            if (offset < 0) replacement = "(" + replacement + ")";
            text.replace(at, entry.name.size(), replacement);
            changed = true;
            if (text.size() > static_cast<size_t>(MaxSubstitutedLength)) {
                text.resize(MaxSubstitutedLength);
                return false;
            }
        }
        if (!changed) return true;
    }
    return false;
}

double RoundHalfEven(double x) {
    double lower = std::floor(x);
    double fraction = x - lower;
    if (fraction > 0.5) return lower + 1;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

int16_t EvaluateOperand(const std::string& text, int column) {
    std::string working = " " + text + " ";
    std::string substituted = working;
    bool settled = SubstituteLabels(substituted);
    int letter = FirstLetterPosition(substituted);
    if (!settled || letter != 0) {
        ReportBadExpression(working, substituted,
                            letter != 0 ? letter : static_cast<int>(substituted.size()), column);
        return 0;
    }
    expr::ExpressionText = substituted + ";";
    double value = 0;
    if (!expr::EvaluateExpression(value)) {
        ReportBadExpression(working, substituted, expr::ErrorPosition, column);
        return 0;
    }
    double rounded = std::isfinite(value) ? RoundHalfEven(value) : 0;
    if (!std::isfinite(value) || rounded < INT32_MIN || rounded > INT32_MAX) {
        ReportBadExpression(working, substituted, FirstNonBlankPosition(substituted), column);
        return 0;
    }
    // The low 16 bits of the 32-bit value, as a signed number.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(rounded)));
}

uint8_t ModeCode(char mode) {
    switch (mode) {
        case '#':
            return redcode::Immediate;
        case '@':
            return redcode::Indirect;
        case '<':
            return redcode::Predecrement;
        default:
            return redcode::Direct;
    }
}

void AssembleWarrior(const std::string& sourceName, int16_t& lineCount) {
    AssemblyOk = true;
    SourceName = sourceName;
    ListEndLine();
    ListEndLine();
    BeginAssembly();
    FirstPass();
    if (AssemblyOk) SecondPass();
    if (!AssemblyOk) ListPauseAfterError();
    WriteClosingLine();
    if (!AssemblyOk) CloseSourceFile();
    ListText("<==end of assemble");
    ListEndLine();
    lineCount = InstructionCounter;
}

void AssembleWarriorToText(const std::string& sourceName, int16_t& lineCount,
                           std::string& recordText) {
    SetOutputText(&recordText);
    AssembleWarrior(sourceName, lineCount);
    SetOutputText(nullptr);
}

bool AssembleOrList(const std::string& sourceName, int16_t& lineCount, std::string* recordText,
                    void (*beforeListing)()) {
    auto assemble = [&] {
        if (recordText != nullptr)
            AssembleWarriorToText(sourceName, lineCount, *recordText);
        else
            AssembleWarrior(sourceName, lineCount);
    };
    ListingEnabled = false;
    assemble();
    if (AssemblyOk) return true;
    if (beforeListing != nullptr) beforeListing();
    ListingEnabled = true;
    assemble();
    ListingEnabled = false;
    return false;
}

}  // namespace assembler
