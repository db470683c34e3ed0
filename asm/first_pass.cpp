// The label table and the first pass: numbering the statements and entering instruction labels.
#include "asm/assembler.h"

namespace assembler {

LabelTableState LabelTable;
int16_t InstructionCounter = 0;
bool AssemblyOk = true;
bool ListingEnabled = false;

int FindLabel(std::string_view name) {
    for (int i = LabelTable.count; i >= 1; --i)
        if (LabelTable.entries[i - 1].name == name) return i;
    return 0;
}

bool AddLabel(std::string_view name, int16_t value, std::string_view text, bool isEqu) {
    if (FindLabel(name) != 0) {
        ListText("  <== label alredy exists");
        AssemblyOk = false;
        return false;
    }
    if (LabelTable.count >= LabelCapacity) {
        ListText("  <== too many labels");
        ListEndLine();
        AssemblyOk = false;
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
            } else {
                if (parts.opcode != "END" && OpcodeIndex(parts.opcode) < 0) {
                    ListText("  <== bad opcode");
                    ListEndLine();
                    AssemblyOk = false;
                    return;
                }
                if (!parts.label.empty() && !AddLabel(parts.label, InstructionCounter, "", false))
                    return;
            }
        } else if (!parts.label.empty()) {
            // A label on a line of its own names the next instruction.
            if (!AddLabel(parts.label, static_cast<int16_t>(InstructionCounter + 1), "", false))
                return;
        }
        ListEndLine();
    }
    ListEndLine();
}

}  // namespace assembler
