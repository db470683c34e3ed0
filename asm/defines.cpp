// The defines given from outside the source: names entered as EQUs, or EQU texts replaced.
#include <utility>

#include "asm/assembly_state.h"

namespace assembler {

namespace {

std::string_view TableName(std::string_view name) {
    return name.substr(0, MaxLabelLength);
}

const DefineEntry* FindDefine(const AssemblyState& state, std::string_view name) {
    for (const DefineEntry& entry : state.defines)
        if (entry.name == TableName(name)) return &entry;
    return nullptr;
}

DefineEntry* FindDefine(AssemblyState& state, std::string_view name) {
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
        DefineEntry* entry = FindDefine(state, define.name);
        if (entry == nullptr) {
            state.defines.push_back({std::string(TableName(define.name)), "", false});
            entry = &state.defines.back();
        }
        entry->text = EquText(define.value);
    }
}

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

bool EnterDefines(AssemblyState& state) {
    for (const DefineEntry& entry : state.defines)
        if (!entry.inSource && !AddLabel(state, entry.name, 0, entry.text, true)) return false;
    return true;
}

}  // namespace assembler
