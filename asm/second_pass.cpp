// The assembler's entry, the second pass and the evaluation of operands.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "asm/assembly_state.h"
#include "asm/char_classes.h"
#include "asm/redcode.h"
#include "expr/expr.h"
#include "platform/strings.h"

namespace assembler {

namespace {

// The 1-based position of the first letter in text, 0 when there is none.
int FirstLetterPosition(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (IsLetter(text[i])) return static_cast<int>(i) + 1;
    return 0;
}

// The name that starts at the 1-based `position` of text: its letters, digits and underscores.
std::string NameAt(const std::string& text, int position) {
    size_t end = static_cast<size_t>(position - 1);
    while (end < text.size() &&
           (IsLetter(text[end]) || (text[end] >= '0' && text[end] <= '9') || text[end] == '_'))
        ++end;
    return text.substr(static_cast<size_t>(position - 1), end - static_cast<size_t>(position - 1));
}

// Whether `name` stands in text as a whole name (not inside a longer one).
bool HoldsName(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t after = at + name.size();
        if ((at == 0 || !IsLetter(text[at - 1])) &&
            (after == text.size() || !IsNameFollow(text[after])))
            return true;
    }
    return false;
}

// Whether an EQU text has a value of its own where the operand is evaluated.
bool EvaluatesAlone(const AssemblyState& state, const std::string& text) {
    std::string substituted = " " + text + " ";
    if (!SubstituteLabels(state, substituted) || FirstLetterPosition(substituted) != 0)
        return false;
    const expr::Evaluation evaluation = expr::Evaluate(substituted + ";");
    return evaluation.ok && std::isfinite(evaluation.value);
}

// Of the defines put into a bad operand, the one whose value is at fault: its text holds the
// undefined name, or (with no name undefined) it is no expression by itself.
const DefineEntry* DefineAtFault(const AssemblyState& state, const LabelSet& replaced,
                                 const std::string& undefinedName) {
    for (int entry = 1; entry <= state.labels.count; ++entry) {
        if (!replaced[static_cast<size_t>(entry - 1)]) continue;
        const DefineEntry* define = DefineOfEntry(state, entry);
        if (define == nullptr) continue;
        if (undefinedName.empty() ? !EvaluatesAlone(state, define->text)
                                  : HoldsName(define->text, undefinedName))
            return define;
    }
    return nullptr;
}

// working is " " + the operand text + " ", which starts at `column` of the source line (0: not
// known). The failure's column is the caret's when no name was replaced, else the text's start.
// undefinedName: the name the substituted text still holds, when that is why it failed.
void ReportBadExpression(AssemblyState& state, const std::string& working,
                         const std::string& substituted, int caret, int column,
                         const LabelSet& replaced, const std::string& undefinedName = "") {
    if (column != 0 && substituted == working) {
        int last = column + static_cast<int>(working.size()) - 2;  // just after the text
        column = std::clamp(column + caret - 2, column, last);
    }
    ListText(state, working);
    const bool first = state.ok;
    FailAssembly(state, "  <== bad expression", state.sourceLineNumber, column,
                 working.substr(1, working.size() - 2));
    if (first) {
        AssemblyFailure& failure = state.result.failure;
        failure.undefinedName = undefinedName;
        if (const DefineEntry* define = DefineAtFault(state, replaced, undefinedName))
            failure.define = define->given;
    }
    ListEndLine(state);
    ListText(state, substituted);
    ListEndLine(state);
    ListRight(state, "^", caret);
    ListEndLine(state);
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
// the operand's, as the parsed line has it.
bool EncodeOperand(AssemblyState& state, const std::string& text, char mode, int column,
                   const char* lead, const char* forbidden, int16_t& value) {
    value = EvaluateOperand(state, text, TextColumn(column, mode));
    if (!state.ok) return false;
    ListText(state, lead);
    ListText(state, std::string(1, mode));
    ListNumber(state, value, 5);
    if (!ModeForbidden(forbidden, mode)) return true;
    const std::string operand = mode == '$' ? text : std::string(1, mode) + text;
    FailAssembly(state, "<== bad addressing mode", state.sourceLineNumber, column, operand);
    ListEndLine(state);
    return false;
}

void AssembleInstruction(AssemblyState& state, const std::string& line) {
    const SourceLineParts& parts = state.parsed;
    std::string label = parts.label;
    platform::PadRight(label, MaxLabelLength);
    int n = OpcodeIndex(parts.opcode);
    const int listingLine = NextListingLine(state);
    ListNumber(state, state.instructionCounter, 2);
    ListText(state, ":");
    ListRight(state, label, MaxLabelLength + 1);
    if (n < 0) {
        // The first pass has checked every opcode of these lines; this keeps an unknown one from
        // indexing the tables.
        FailAssembly(state, "  <== bad opcode", state.sourceLineNumber, parts.opcodeColumn,
                     parts.opcode);
        ListEndLine(state);
        return;
    }
    ListRight(state, redcode::OpcodeNames[n], 5);
    ListText(state, " ");

    if (!EncodeOperand(state, parts.aText, parts.aMode, parts.aColumn, "  ",
                       redcode::ForbiddenAModes[n], state.aValue))
        return;
    if (!EncodeOperand(state, parts.bText, parts.bMode, parts.bColumn, "   ,   ",
                       redcode::ForbiddenBModes[n], state.bValue))
        return;
    ListEndLine(state);

    AddInstruction(state, line);
    state.result.instructions.back().listingLine = listingLine;
}

}  // namespace

std::string AssembledName(const std::string& sourceName) {
    std::string name = sourceName;
    if (!name.empty()) name.back() = 'c';
    return name;
}

void SecondPass(AssemblyState& state) {
    ListHeading(state, "<==pass2");
    state.instructionCounter = 0;
    // The defines the source does not name come first, as if their EQUs were its first lines.
    if (!EnterDefines(state)) return;
    RewindSource(state);
    for (std::string line = ReadSourceLine(state); !line.empty(); line = ReadSourceLine(state)) {
        state.parsed = ParseSourceLine(line);
        const SourceLineParts& parts = state.parsed;
        if (parts.opcode.empty()) continue;
        ++state.instructionCounter;
        if (parts.opcode == "EQU") {
            --state.instructionCounter;
            const std::string* defined = DefineText(state, parts.label);
            if (!AddLabel(state, parts.label, 0, defined != nullptr ? *defined : parts.aText, true,
                          state.sourceLineNumber, parts.labelColumn))
                return;
        } else if (parts.opcode == "END") {
            // Without an operand the warrior starts at its first instruction, as without END.
            if (parts.aText.empty()) {
                state.result.start = 1;
            } else {
                int16_t offset =
                    EvaluateOperand(state, parts.aText, TextColumn(parts.aColumn, parts.aMode));
                if (!state.ok) return;
                state.result.start = static_cast<int16_t>(offset + state.instructionCounter);
            }
        } else {
            AssembleInstruction(state, line);
            if (!state.ok) return;
        }
    }
}

bool SubstituteLabels(const AssemblyState& state, std::string& text, LabelSet* replaced) {
    // Read once: the compiler cannot tell that writing the text leaves the state alone.
    const LabelEntry* entries = state.labels.entries;
    const int count = state.labels.count;
    const int counter = state.instructionCounter;
    for (int sweep = 0; sweep < MaxSubstitutionSweeps; ++sweep) {
        bool changed = false;
        for (int i = 1; i <= count; ++i) {
            const LabelEntry& entry = entries[i - 1];
            if (entry.name.empty()) continue;
            size_t at = text.find(entry.name);
            if (at == std::string::npos) continue;
            size_t after = at + entry.name.size();
            if (after < text.size() && IsNameFollow(text[after])) continue;
            if (at > 0 && IsLetter(text[at - 1])) continue;
            int offset = entry.value - counter;
            std::string replacement = entry.isEqu ? entry.equText : std::to_string(offset);
            if (offset < 0) replacement = "(" + replacement + ")";
            text.replace(at, entry.name.size(), replacement);
            changed = true;
            if (replaced != nullptr) replaced->set(static_cast<size_t>(i - 1));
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

int16_t EvaluateOperand(AssemblyState& state, const std::string& text, int column) {
    std::string working = " " + text + " ";
    std::string substituted = working;
    LabelSet replaced;
    bool settled = SubstituteLabels(state, substituted, &replaced);
    state.substituted |= replaced;
    int letter = FirstLetterPosition(substituted);
    if (!settled || letter != 0) {
        // A text that does not settle refers to itself: its names are defined, endlessly.
        ReportBadExpression(state, working, substituted,
                            letter != 0 ? letter : static_cast<int>(substituted.size()), column,
                            replaced, settled ? NameAt(substituted, letter) : "");
        return 0;
    }
    const expr::Evaluation evaluation = expr::Evaluate(substituted + ";");
    if (!evaluation.ok) {
        ReportBadExpression(state, working, substituted, evaluation.errorPosition, column,
                            replaced);
        return 0;
    }
    const double value = evaluation.value;
    double rounded = std::isfinite(value) ? RoundHalfEven(value) : 0;
    if (!std::isfinite(value) || rounded < INT32_MIN || rounded > INT32_MAX) {
        ReportBadExpression(state, working, substituted, FirstNonBlankPosition(substituted), column,
                            replaced);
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

void BeginAssembly(AssemblyState& state, const AssemblyInput& input) {
    state.sourceName = input.sourceName;
    state.sourceText = input.sourceText;
    state.listing = input.listing;
    state.sink = input.sink;
    SetDefines(state, input.defines);
}

void RunAssembly(AssemblyState& state) {
    ListEndLine(state);
    ListEndLine(state);
    FirstPass(state);
    if (state.ok) SecondPass(state);
    if (!state.ok) ListPauseAfterError(state);
    ListText(state, "<==end of assemble");
    ListEndLine(state);
    state.result.ok = state.ok;
    state.result.lineCount = state.instructionCounter;
    if (!state.ok) return;
    NoteUnusedDefines(state);
    if (state.result.instructions.empty())
        state.result.warnings.push_back({0, 0, "the warrior has no instructions"});
}

const char* DialectName(Dialect dialect) {
    return dialect == Dialect::Pmars ? "pmars" : "korvex";
}

bool ParseDialect(std::string_view name, Dialect& dialect) {
    for (Dialect known : {Dialect::Korvex, Dialect::Pmars}) {
        if (name != DialectName(known)) continue;
        dialect = known;
        return true;
    }
    return false;
}

AssemblyResult Assemble(const AssemblyInput& input) {
    AssemblyState state;
    BeginAssembly(state, input);
    if (!LoadSource(state)) return std::move(state.result);
    if (input.dialect == Dialect::Pmars) {
        RunPmarsAssembly(state, input);
        return std::move(state.result);
    }
    RunAssembly(state);
    for (int i = 0; i < state.labels.count; ++i) {
        const LabelEntry& entry = state.labels.entries[i];
        if (!entry.isEqu) state.result.labels.push_back({entry.name, entry.value});
    }
    return std::move(state.result);
}

AssemblyResult AssembleToFile(const AssemblyInput& input) {
    AssembledFile file = CreateAssembledFile(input.sourceName);
    AssemblyResult result = Assemble(input);
    if (SourceUnread(result))
        platform::AbandonReplacement(file.replacement);
    else
        WriteAssembledFile(file, result);
    return result;
}

AssemblyResult AssembleOrList(AssemblyInput input, bool toFile, void (*beforeListing)()) {
    input.listing = false;
    AssemblyResult result = toFile ? AssembleToFile(input) : Assemble(input);
    if (result.ok || SourceUnread(result)) return result;
    if (beforeListing != nullptr) beforeListing();
    input.listing = true;
    return Assemble(input);
}

}  // namespace assembler
