#include "tests/asm/assemble_fixture.h"

#include <sstream>

#include "asm/assembler.h"

namespace asmtest {

namespace {

std::string captured;
int pauses = 0;
size_t pauseAt = std::string::npos;

void Capture(std::string_view text) {
    captured += text;
}
void CaptureEnd() {
    captured += '\n';
}
void CapturePause() {
    ++pauses;
    pauseAt = captured.size();
}
const assembler::ListingSink captureSink = {Capture, CaptureEnd, CapturePause};

}  // namespace

AssemblyResult Assemble(const std::string& source, bool listing, const std::string& name) {
    testsupport::TempDir dir;
    std::string sourceName = dir.File(name + ".red");
    testsupport::WriteFile(sourceName, source);
    captured.clear();
    pauses = 0;
    pauseAt = std::string::npos;
    assembler::SetListingSink(&captureSink);
    assembler::ListingEnabled = listing;
    AssemblyResult result;
    assembler::AssembleWarrior(sourceName, result.lineCount);
    assembler::ListingEnabled = false;
    assembler::SetListingSink(nullptr);
    result.ok = assembler::AssemblyOk;
    result.startIndex = assembler::StartIndex;
    result.record = testsupport::ReadFile(dir.File(name + ".rec"));
    result.listing = captured;
    result.pauses = pauses;
    result.pauseAt = pauseAt;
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
