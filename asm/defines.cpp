// The defines given from outside the source: names entered as EQUs, or EQU texts replaced.
#include <utility>

#include "asm/assembly_state.h"

namespace assembler {

namespace {

std::string_view TableName(std::string_view name) {
    return name.substr(0, MaxLabelLength);
}

// Only the searched name needs cutting, since SetDefines stored entry.name cut already. The
// pointer leads into state.defines and may be invalid once that vector grows or is cleared.
const DefineEntry* FindDefine(const AssemblyState& state, std::string_view name) {
    for (const DefineEntry& entry : state.defines)
        if (entry.name == TableName(name)) return &entry;
    return nullptr;
}

DefineEntry* FindDefine(AssemblyState& state, std::string_view name) {
    // std::as_const picks the const overload; without it this function would call itself without
    // end.
    return const_cast<DefineEntry*>(FindDefine(std::as_const(state), name));
}

// The text an EQU line takes from `value` written after EQU.
std::string EquText(const std::string& value) {
    return ParseSourceLine("x EQU " + value).aText;
}

}  // namespace

void SetDefines(AssemblyState& state, const std::vector<Define>& given) {
    state.defines.clear();
    for (const Define& define : given) {
        if (define.name.empty()) continue;
        // A repeated name reuses its entry, which keeps its place and givenName while text and
        // given are overwritten: A=1, B=2, A=3 leaves A with the text "3", still before B.
        DefineEntry* entry = FindDefine(state, define.name);
        if (entry == nullptr) {
            state.defines.push_back(
                {std::string(TableName(define.name)), "", false, define.name, ""});
            entry = &state.defines.back();
        }
        entry->text = EquText(define.value);
        entry->given = define.name + "=" + define.value;
    }
}

// An empty text still gives a non-null pointer, so callers test for nullptr and not for emptiness.
const std::string* DefineText(const AssemblyState& state, std::string_view name) {
    const DefineEntry* entry = FindDefine(state, name);
    return entry != nullptr ? &entry->text : nullptr;
}

void NoteSourceEqu(AssemblyState& state, std::string_view name) {
    if (DefineEntry* entry = FindDefine(state, name)) entry->inSource = true;
}

void ForgetSourceEqus(AssemblyState& state) {
    for (DefineEntry& entry : state.defines)
        entry.inSource = false;
}

// Relies on the inSource marks of a finished first pass; an unmarked define would be entered
// beside the source's own EQU of that name.
bool EnterDefines(AssemblyState& state) {
    for (const DefineEntry& entry : state.defines)
        if (!entry.inSource && !AddLabel(state, entry.name, 0, entry.text, true)) return false;
    return true;
}

const DefineEntry* DefineOfEntry(const AssemblyState& state, int entry) {
    if (entry < 1 || entry > state.labels.count) return nullptr;
    const LabelEntry& label = state.labels.entries[entry - 1];
    return label.isEqu ? FindDefine(state, label.name) : nullptr;
}

void NoteUnusedDefines(AssemblyState& state) {
    for (const DefineEntry& entry : state.defines) {
        const int at = FindLabel(state, entry.name);
        // Position 0 means the name is not in the table and must be ruled out before at - 1 serves
        // as a bit index.
        if (entry.inSource || (at != 0 && state.substituted[static_cast<size_t>(at - 1)])) continue;
        state.result.unusedDefines.push_back(entry.givenName);
    }
}

}  // namespace assembler
