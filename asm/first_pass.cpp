// The label table and the first pass: numbering the statements and entering instruction labels.
#include "asm/assembler.h"

namespace assembler {

LabelTableState LabelTable;
int16_t InstructionCounter = 0;
bool AssemblyOk = true;
bool ListingEnabled = false;

namespace {

AssemblyFailure lastFailure;
bool failureKept = false;  // lastFailure holds this assembly's first failure

// A label of an instruction, or false (the assembly failed) when a define names it or AddLabel
// refuses it.
bool AddInstructionLabel(const SourceLineParts& parts, int16_t value) {
    if (DefineText(parts.label) != nullptr) {
        FailAssembly("  <== define names a label", SourceLineNumber, parts.labelColumn, true);
        ListEndLine();
        return false;
    }
    return AddLabel(parts.label, value, "", false, SourceLineNumber, parts.labelColumn);
}

}  // namespace

const AssemblyFailure& LastFailure() {
    return lastFailure;
}

void ClearFailure() {
    lastFailure = AssemblyFailure{};
    failureKept = false;
}

void FailAssembly(std::string_view message, int line, int column, bool defineIsLabel) {
    ListText(message);
    AssemblyOk = false;
    if (failureKept) return;
    failureKept = true;
    constexpr std::string_view Arrow = "<== ";
    size_t at = message.find(Arrow);
    lastFailure.line = line;
    lastFailure.column = column;
    lastFailure.reason =
        std::string(at == std::string_view::npos ? message : message.substr(at + Arrow.size()));
    lastFailure.defineIsLabel = defineIsLabel;
}

int FindLabel(std::string_view name) {
    for (int i = LabelTable.count; i >= 1; --i)
        if (LabelTable.entries[i - 1].name == name) return i;
    return 0;
}

bool AddLabel(std::string_view name, int16_t value, std::string_view text, bool isEqu, int line,
              int column) {
    if (FindLabel(name) != 0) {
        FailAssembly("  <== label alredy exists", line, column);
        return false;
    }
    if (LabelTable.count >= LabelCapacity) {
        FailAssembly("  <== too many labels", line, column);
        ListEndLine();
        return false;
    }
    LabelEntry& entry = LabelTable.entries[LabelTable.count++];
    entry.name = std::string(name.substr(0, MaxLabelLength));
    entry.value = value;
    entry.isEqu = isEqu;
    entry.equText = std::string(text.substr(0, MaxEquTextLength));
    return true;
}

void FirstPass() {
    ListHeading("<==pass1");
    InstructionCounter = 0;
    ForgetSourceEqus();
    for (std::string line = ReadSourceLine(); !line.empty(); line = ReadSourceLine()) {
        ListNumber(InstructionCounter + 1, 2);
        ListText(" : ");
        ListText(line);
        ParseSourceLine(line);
        const SourceLineParts& parts = ParsedLine;
        if (!parts.opcode.empty()) {
            ++InstructionCounter;
            if (parts.opcode == "EQU") {
                --InstructionCounter;
                NoteSourceEqu(parts.label);
            } else {
                if (parts.opcode != "END" && OpcodeIndex(parts.opcode) < 0) {
                    FailAssembly("  <== bad opcode", SourceLineNumber, parts.opcodeColumn);
                    ListEndLine();
                    return;
                }
                if (!parts.label.empty() && !AddInstructionLabel(parts, InstructionCounter)) return;
            }
        } else if (!parts.label.empty()) {
            // A label on a line of its own names the next instruction.
            if (!AddInstructionLabel(parts, static_cast<int16_t>(InstructionCounter + 1))) return;
        }
        ListEndLine();
    }
    ListEndLine();
}

}  // namespace assembler
