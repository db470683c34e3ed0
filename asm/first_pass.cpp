// The label table and the first pass: numbering the statements and entering instruction labels.
#include "asm/assembly_state.h"

namespace assembler {

namespace {

// A label of an instruction, or false (the assembly failed) when a define names it or AddLabel
// refuses it.
bool AddInstructionLabel(AssemblyState& state, const SourceLineParts& parts, int16_t value) {
    // A define with an empty text clashes too, since DefineText then still returns a non-null
    // pointer.
    if (DefineText(state, parts.label) != nullptr) {
        FailAssembly(state, "  <== define names a label", state.sourceLineNumber, parts.labelColumn,
                     parts.label, true);
        ListEndLine(state);
        return false;
    }
    return AddLabel(state, parts.label, value, "", false, state.sourceLineNumber,
                    parts.labelColumn);
}

}  // namespace

void FailAssembly(AssemblyState& state, std::string_view message, int line, int column,
                  std::string_view word, bool defineIsLabel) {
    ListText(state, message);
    // Only this sets ok false, so the first failure is the one that finds it still true.
    const bool first = state.ok;
    state.ok = false;
    if (!first) return;
    constexpr std::string_view Arrow = "<== ";
    // The kept reason starts after the arrow: in "  <== bad opcode" the arrow is found at 2, and
    // the text from 2 + 4 on is "bad opcode". A message without an arrow is kept whole.
    size_t at = message.find(Arrow);
    AssemblyFailure& failure = state.result.failure;
    failure.line = line;
    failure.column = column;
    failure.reason =
        std::string(at == std::string_view::npos ? message : message.substr(at + Arrow.size()));
    failure.word = std::string(word);
    failure.defineIsLabel = defineIsLabel;
}

int FindLabel(const AssemblyState& state, std::string_view name) {
    for (int i = state.labels.count; i >= 1; --i)
        if (state.labels.entries[i - 1].name == name) return i;
    return 0;
}

// Both refusals come before any write, so a refused label leaves the table as it was. The
// duplicate check runs first, so a full table still reports a duplicate as one.
bool AddLabel(AssemblyState& state, std::string_view name, int16_t value, std::string_view text,
              bool isEqu, int line, int column) {
    if (FindLabel(state, name) != 0) {
        FailAssembly(state, "  <== label alredy exists", line, column, name);
        return false;
    }
    LabelTableState& table = state.labels;
    if (table.count >= LabelCapacity) {
        FailAssembly(state, "  <== too many labels", line, column, name);
        ListEndLine(state);
        return false;
    }
    LabelEntry& entry = table.entries[table.count++];
    entry.name = std::string(name.substr(0, MaxLabelLength));
    entry.value = value;
    entry.isEqu = isEqu;
    entry.equText = std::string(text.substr(0, MaxEquTextLength));
    return true;
}

void FirstPass(AssemblyState& state) {
    ListHeading(state, "<==pass1");
    state.instructionCounter = 0;
    ForgetSourceEqus(state);
    RewindSource(state);
    // An empty text can only be the end of the source: ReadSourceLine pads short lines, blank ones
    // included.
    for (std::string line = ReadSourceLine(state); !line.empty(); line = ReadSourceLine(state)) {
        // This is the slot the line would take, so an EQU or a lone label shows the same number as
        // the statement after it.
        ListNumber(state, state.instructionCounter + 1, 2);
        ListText(state, " : ");
        ListText(state, line);
        state.parsed = ParseSourceLine(line);
        const SourceLineParts& parts = state.parsed;
        // Traced over "a EQU 5", "s MOV 0, 1" and a lone "t": the counter goes to 1 and back to 0,
        // then to 1 with s entered as 1; t is entered as 2 while the counter stays at 1.
        if (!parts.opcode.empty()) {
            ++state.instructionCounter;
            if (parts.opcode == "EQU") {
                --state.instructionCounter;
                // The name is only noted against the defines; this pass puts no EQU into the label
                // table.
                NoteSourceEqu(state, parts.label);
            } else {
                // END is let through by name because it is no opcode, yet it keeps its slot and
                // may carry a label.
                if (parts.opcode != "END" && OpcodeIndex(parts.opcode) < 0) {
                    // The opcode as written: upper-casing keeps its length.
                    const std::string written =
                        line.substr(parts.opcodeColumn - 1, parts.opcode.size());
                    FailAssembly(state, "  <== bad opcode", state.sourceLineNumber,
                                 parts.opcodeColumn, written);
                    ListEndLine(state);
                    return;
                }
                if (!parts.label.empty() &&
                    !AddInstructionLabel(state, parts, state.instructionCounter))
                    return;
            }
        } else if (!parts.label.empty()) {
            // A label on a line of its own names the next instruction.
            if (!AddInstructionLabel(state, parts,
                                     static_cast<int16_t>(state.instructionCounter + 1)))
                return;
        }
        ListEndLine(state);
    }
    // Reached only when the whole source has been read; a failure returns earlier, with state.ok
    // false.
    ListEndLine(state);
}

}  // namespace assembler
