/*
 * Runs the assembler on a text held in memory and gathers what it reported, listed and wrote.
 * Assemble puts the text in a file of a temporary folder, builds the input with Input and receives
 * the listing through a sink whose context points at a local ListingCapture. That pointer is bare,
 * so a capture must stay in place until its assembly has ended.
 */
#include "tests/asm/assemble_fixture.h"

#include <sstream>

#include "asm/assembler.h"

namespace asmtest {

namespace {

ListingCapture& CaptureOf(void* context) {
    return *static_cast<ListingCapture*>(context);
}
void Capture(void* context, std::string_view text) {
    CaptureOf(context).text += text;
}
void CaptureEnd(void* context) {
    CaptureOf(context).text += '\n';
}
void CapturePause(void* context) {
    ListingCapture& capture = CaptureOf(context);
    ++capture.pauses;
    capture.pauseAt = capture.text.size();
}

}  // namespace

assembler::ListingSink ListingCapture::Sink() {
    return {this, Capture, CaptureEnd, CapturePause};
}

assembler::AssemblyInput Input(const std::string& sourceName, const std::string* text,
                               const std::vector<assembler::Define>& defines,
                               const assembler::ListingSink* listing) {
    assembler::AssemblyInput input;
    input.sourceName = sourceName;
    input.sourceText = text;
    input.defines = defines;
    if (listing != nullptr) {
        input.listing = true;
        input.sink = *listing;
    }
    return input;
}

AssemblyResult Assemble(const std::string& source, bool listing, const std::string& name,
                        const std::vector<assembler::Define>& defines) {
    testsupport::TempDir dir;
    std::string sourceName = dir.File(name + ".red");
    testsupport::WriteFile(sourceName, source);
    AssemblyResult result;
    ListingCapture captured;
    assembler::AssemblyInput input = Input(sourceName, nullptr, defines);
    input.listing = listing;
    // Set whether or not a listing is asked for, so that text or a pause arriving without one
    // would still show in the result.
    input.sink = captured.Sink();
    const assembler::AssemblyResult assembled = assembler::AssembleToFile(input);
    result.lineCount = assembled.lineCount;
    result.listing = captured.text;
    result.pauses = captured.pauses;
    result.pauseAt = captured.pauseAt;
    result.ok = assembled.ok;
    result.failure = assembled.failure;
    result.startIndex = assembled.start;
    // Read after a failure too: an assembly that fails in its first pass still leaves the closing
    // line "255 1 1".
    result.record = testsupport::ReadFile(dir.File(name + ".rec"));
    return result;
}

// Extraction stops after three numbers, so the source text further along a line is dropped, and a
// "\r" at its end is skipped as white space. Numbers that are lacking count as 0.
std::string RecordNumbers(const std::string& record) {
    std::istringstream lines(record);
    std::string line, out;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int code = 0, a = 0, b = 0;
        fields >> code >> a >> b;
        out += std::to_string(code) + " " + std::to_string(a) + " " + std::to_string(b) + "\n";
    }
    return out;
}

}  // namespace asmtest
