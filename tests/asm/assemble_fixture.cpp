#include "tests/asm/assemble_fixture.h"

#include <sstream>

#include "asm/assembler.h"

namespace asmtest {

namespace {

ListingCapture* capture = nullptr;  // the one installed

void Capture(std::string_view text) {
    capture->text += text;
}
void CaptureEnd() {
    capture->text += '\n';
}
void CapturePause() {
    ++capture->pauses;
    capture->pauseAt = capture->text.size();
}
const assembler::ListingSink captureSink = {Capture, CaptureEnd, CapturePause};

}  // namespace

ListingCapture::ListingCapture() {
    capture = this;
    assembler::SetListingSink(&captureSink);
}

ListingCapture::~ListingCapture() {
    assembler::SetListingSink(nullptr);
    capture = nullptr;
}

AssemblyResult Assemble(const std::string& source, bool listing, const std::string& name) {
    testsupport::TempDir dir;
    std::string sourceName = dir.File(name + ".red");
    testsupport::WriteFile(sourceName, source);
    AssemblyResult result;
    {
        ListingCapture captured;
        assembler::ListingEnabled = listing;
        assembler::AssembleWarrior(sourceName, result.lineCount);
        assembler::ListingEnabled = false;
        result.listing = captured.text;
        result.pauses = captured.pauses;
        result.pauseAt = captured.pauseAt;
    }
    result.ok = assembler::AssemblyOk;
    result.failure = assembler::LastFailure();
    result.startIndex = assembler::StartIndex;
    result.record = testsupport::ReadFile(dir.File(name + ".rec"));
    return result;
}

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
