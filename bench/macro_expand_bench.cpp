// Throughput of the block expansion on texts in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "macro/expand.h"

namespace {

// Reader and writer are made anew inside the timed loop, so each pass starts from the whole source
// and an empty output, and their set-up is part of the time.
void Expand(benchmark::State& state, const std::string& source) {
    size_t written = 0;
    for (auto _ : state) {
        macro::LineReader in;
        in.buffer = source;
        macro::LineWriter out;
        std::string badLine;
        macro::ExpandLines(in, out, badLine);
        written += out.buffer.size();
        benchmark::DoNotOptimize(out.buffer.data());
    }
    // The rate is in bytes written, since a short block can expand into a much longer text.
    state.SetBytesProcessed(static_cast<int64_t>(written));
}

void BM_ExpandBlock(benchmark::State& state) {
    // Ten body lines per copy: an argument of 100 asks for 1000 lines.
    std::string source = "for " + std::to_string(state.range(0)) + "\n";
    for (int i = 0; i < 10; ++i)
        source += "LABELfor dat #for*2-1, #for   ; copy number for\n";
    source += "rof\n";
    Expand(state, source);
}
BENCHMARK(BM_ExpandBlock)->Arg(100)->Arg(10000);

// No line opens a block here, which leaves the cost of passing lines through.
void BM_CopyPlainLines(benchmark::State& state) {
    std::string source;
    for (int i = 0; i < 10000; ++i)
        source += "        mov 0, 1              ; a plain line\r\n";
    Expand(state, source);
}
BENCHMARK(BM_CopyPlainLines);

}  // namespace

BENCHMARK_MAIN();
