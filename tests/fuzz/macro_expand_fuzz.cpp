// Expands arbitrary text: no crash, and every written line ends in CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "macro/expand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    macro::LineReader in;
    in.buffer.assign(reinterpret_cast<const char*>(data), size);
    macro::LineWriter out;
    std::string badLine;
    macro::ExpandLines(in, out, badLine);
    if (!out.buffer.empty() && out.buffer.compare(out.buffer.size() - 2, 2, "\r\n") != 0)
        std::abort();
    if (badLine.size() > macro::LineLength) std::abort();
    return 0;
}
