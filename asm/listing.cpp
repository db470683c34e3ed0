// The listing's text output, which the program's screen may take over.
#include <cstdio>
#include <string>

#include "asm/assembler.h"
#include "platform/strings.h"

namespace assembler {

namespace {

// Source lines go into the listing: tabs keep their layout, any other control byte is shown as
// \xNN rather than sent to the terminal.
void WriteStandardOutput(std::string_view text) {
    for (size_t start = 0; start <= text.size();) {
        size_t tab = text.find('\t', start);
        if (tab == std::string_view::npos) tab = text.size();
        const std::string shown = platform::Printable(text.substr(start, tab - start));
        std::fwrite(shown.data(), 1, shown.size(), stdout);
        if (tab < text.size()) std::fputc('\t', stdout);
        start = tab + 1;
    }
}
void EndStandardOutputLine() {
    std::fputc('\n', stdout);
}

const ListingSink standardOutput = {WriteStandardOutput, EndStandardOutputLine, nullptr};
const ListingSink* listingSink = &standardOutput;

}  // namespace

void SetListingSink(const ListingSink* sink) {
    listingSink = sink != nullptr ? sink : &standardOutput;
}

void ListText(std::string_view text) {
    if (ListingEnabled) listingSink->writeText(text);
}

void ListRight(std::string_view text, int width) {
    if (static_cast<int>(text.size()) < width) ListText(std::string(width - text.size(), ' '));
    ListText(text);
}

void ListNumber(int value, int width) {
    ListRight(std::to_string(value), width);
}

void ListEndLine() {
    if (ListingEnabled) listingSink->endLine();
}

void ListPauseAfterError() {
    if (ListingEnabled && listingSink->pauseAfterError != nullptr) listingSink->pauseAfterError();
}

void ListHeading(std::string_view text) {
    ListText(text);
    ListEndLine();
    ListEndLine();
}

}  // namespace assembler
