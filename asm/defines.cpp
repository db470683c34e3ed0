// The defines given from outside the source: names entered as EQUs, or EQU texts replaced.
#include <utility>

#include "asm/assembler.h"

namespace assembler {

namespace {

struct DefineEntry {
    std::string name;       // cut to MaxLabelLength, as the label table keeps names
    std::string text;       // the EQU text the value gives
    bool inSource = false;  // the source has an EQU of the name (set by the first pass)
};
std::vector<DefineEntry> defines;  // in the order given, one entry a name

std::string_view TableName(std::string_view name) {
    return name.substr(0, MaxLabelLength);
}

DefineEntry* FindDefine(std::string_view name) {
    for (DefineEntry& entry : defines)
        if (entry.name == TableName(name)) return &entry;
    return nullptr;
}

// The text an EQU line takes from `value` written after EQU.
std::string EquText(const std::string& value) {
    SourceLineParts kept = std::move(ParsedLine);
    ParseSourceLine("x EQU " + value);
    std::string text = ParsedLine.aText;
    ParsedLine = std::move(kept);
    return text;
}

}  // namespace

void SetDefines(std::vector<Define> given) {
    defines.clear();
    for (const Define& define : given) {
        if (define.name.empty()) continue;
        DefineEntry* entry = FindDefine(define.name);
        if (entry == nullptr) {
            defines.push_back({std::string(TableName(define.name)), "", false});
            entry = &defines.back();
        }
        entry->text = EquText(define.value);
    }
}

const std::string* DefineText(std::string_view name) {
    const DefineEntry* entry = FindDefine(name);
    return entry != nullptr ? &entry->text : nullptr;
}

void NoteSourceEqu(std::string_view name) {
    if (DefineEntry* entry = FindDefine(name)) entry->inSource = true;
}

void ForgetSourceEqus() {
    for (DefineEntry& entry : defines)
        entry.inSource = false;
}

bool EnterDefines() {
    for (const DefineEntry& entry : defines)
        if (!entry.inSource && !AddLabel(entry.name, 0, entry.text, true)) return false;
    return true;
}

}  // namespace assembler
