// The listing's text output: to the caller's sink as it is made, or into the result's lines.
#include <cstdio>
#include <string>
#include <utility>

#include "asm/assembly_state.h"
#include "platform/strings.h"

namespace assembler {

namespace {

// Source lines go into the listing: tabs keep their layout, any other control byte is shown as
// \xNN rather than sent to the terminal.
void WriteStandardOutput(void*, std::string_view text) {
    const std::string shown = platform::PrintableKeepingTabs(text);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}
void EndStandardOutputLine(void*) {
    std::fputc('\n', stdout);
}

}  // namespace

ListingSink StandardOutputSink() {
    return {nullptr, WriteStandardOutput, EndStandardOutputLine, nullptr};
}

void ListText(AssemblyState& state, std::string_view text) {
    if (!state.listing) return;
    if (state.sink.writeText != nullptr)
        state.sink.writeText(state.sink.context, text);
    else
        state.openLine.append(text);
}

void ListRight(AssemblyState& state, std::string_view text, int width) {
    if (static_cast<int>(text.size()) < width)
        ListText(state, std::string(width - text.size(), ' '));
    ListText(state, text);
}

void ListNumber(AssemblyState& state, int value, int width) {
    ListRight(state, std::to_string(value), width);
}

void ListEndLine(AssemblyState& state) {
    if (!state.listing) return;
    if (state.sink.writeText != nullptr) {
        state.sink.endLine(state.sink.context);
        return;
    }
    state.result.listing.push_back(std::move(state.openLine));
    state.openLine.clear();
}

void ListPauseAfterError(AssemblyState& state) {
    if (state.listing && state.sink.pauseAfterError != nullptr)
        state.sink.pauseAfterError(state.sink.context);
}

void ListHeading(AssemblyState& state, std::string_view text) {
    ListText(state, text);
    ListEndLine(state);
    ListEndLine(state);
}

int NextListingLine(const AssemblyState& state) {
    return state.listing && state.sink.writeText == nullptr
               ? static_cast<int>(state.result.listing.size())
               : -1;
}

}  // namespace assembler
