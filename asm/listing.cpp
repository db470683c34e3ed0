// The listing's text output, which the program's screen may take over.
#include <cstdio>
#include <string>

#include "asm/assembler.h"

namespace assembler {

namespace {

void WriteStandardOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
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
