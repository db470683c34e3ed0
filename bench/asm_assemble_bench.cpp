// Speed of the assembler on a large source with labels and EQUs and on the example warriors, each
// assembled in memory into its assembled file's bytes, without and with a listing (to a sink that
// drops it).
//
//   asm_assemble_bench [benchmark options]      Google Benchmark's timings
//   asm_assemble_bench --rounds N [--listing]   N rounds of every source, then a checksum: a
//                                               fixed amount of work for timing the whole process
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "asm/assembler.h"

namespace {

// A warrior of about 400 lines: 30 EQUs, 60 labels, operands that name both, comments.
std::string LargeSource() {
    // Each line is built from its index alone, so every run assembles the same text.
    std::string source = "; a large warrior for the assembler's benchmark\n";
    source += "step    EQU  2667\n";
    for (int k = 1; k < 30; ++k)
        source += "k" + std::to_string(k) + "      EQU  (step*" + std::to_string(k) + ")%101+" +
                  std::to_string(k) + "\n";
    const char* opcodes[] = {"MOV", "ADD", "SUB", "JMZ", "JMN", "DJN", "CMP", "SLT", "SPL", "JMP"};
    int label = 0;
    for (int i = 0; i < 360; ++i) {
        if (i % 10 == 0) source += "; block " + std::to_string(i / 10) + "\n";
        // One line in six carries a label, so 360 lines define exactly l0 to l59; label++ runs
        // only when a label is written.
        std::string line = i % 6 == 0 && label < 60 ? "l" + std::to_string(label++) : "";
        // Pads the label to eight columns; a line without one gets eight blanks, which keeps the
        // opcode out of the first column.
        line.resize(8, ' ');
        // Both remainders stay within the names defined above: target is 0 to 59 and equ 1 to 29.
        // For i = 11 they are 17 and 6, giving "ADD  #k6, <l30+k6*2-3".
        const int target = (i * 7) % 60, equ = 1 + (i * 11) % 29;
        line += std::string(opcodes[i % 10]) + "  ";
        // Remainders 1 and 2 pick ADD and SUB, which get an immediate EQU; the other opcodes get a
        // label.
        line +=
            i % 10 == 1 || i % 10 == 2 ? "#k" + std::to_string(equ) : "l" + std::to_string(target);
        line += ", <l" + std::to_string((target + 13) % 60) + "+k" + std::to_string(equ) + "*2-3";
        source += line + "   ; step " + std::to_string(i) + "\n";
    }
    source += "        DAT  #0, #0\n        END  l0\n";
    return source;
}

struct Source {
    std::string name;
    std::string text;
};

// The generated source must stay at index 0 and the files after it, because the two benchmarks
// choose their sources by index.
std::vector<Source> Sources() {
    std::vector<Source> sources = {{"large.red", LargeSource()}};
    // The iterator does not descend into subfolders, so the bench folder is listed by itself.
    for (const char* folder : {KORVEX_EXAMPLES, KORVEX_EXAMPLES "/bench"}) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".red") names.push_back(entry.path().string());
        // Directory order is unspecified; sorting fixes the order within each folder.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::FILE* file = std::fopen(name.c_str(), "rb");
            if (file == nullptr) std::exit(1);
            std::string text;
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, got);
            std::fclose(file);
            sources.push_back({name, text});
        }
    }
    return sources;
}

void Drop(void*, std::string_view) {}
void DropLine(void*) {}

// One assembly into the assembled file's bytes; their length.
size_t AssembleOnce(const Source& source, bool listing) {
    assembler::AssemblyInput input;
    input.sourceName = source.name;
    // Only a pointer is handed over, so the caller's Source has to stay alive during the call.
    input.sourceText = &source.text;
    input.listing = listing;
    input.sink = {nullptr, Drop, DropLine, nullptr};
    const assembler::AssemblyResult result = assembler::Assemble(input);
    // A source that fails ends the process, so a failed assembly never counts as a fast one.
    if (!result.ok) {
        std::fprintf(stderr, "asm_assemble_bench: %s does not assemble\n", source.name.c_str());
        std::exit(1);
    }
    return assembler::RecordText(result).size();
}

// Times the sources from first up to but not including last.
void Assemble(benchmark::State& state, size_t first, size_t last, bool listing) {
    // Built once, on the first call and before the timed loop, then shared by later calls, so
    // reading files is not measured.
    static const std::vector<Source> sources = Sources();
    // Lets a caller pass SIZE_MAX for "to the end".
    last = std::min(last, sources.size());
    size_t bytes = 0;
    for (auto _ : state)
        for (size_t s = first; s < last; ++s)
            bytes += AssembleOnce(sources[s], listing);
    benchmark::DoNotOptimize(bytes);
    // Counts the bytes of the assembled output, not of the source text.
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_LargeSource(benchmark::State& state) {
    Assemble(state, 0, 1, state.range(0) != 0);
}
BENCHMARK(BM_LargeSource)->ArgName("listing")->Arg(0)->Arg(1);

void BM_Examples(benchmark::State& state) {
    Assemble(state, 1, SIZE_MAX, state.range(0) != 0);
}
BENCHMARK(BM_Examples)->ArgName("listing")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    // Recognised only as the first argument, and handled before Google Benchmark sees the command
    // line.
    if (argc >= 3 && std::strcmp(argv[1], "--rounds") == 0) {
        const long rounds = std::strtol(argv[2], nullptr, 10);
        const bool listing = argc >= 4 && std::strcmp(argv[3], "--listing") == 0;
        const std::vector<Source> sources = Sources();
        size_t bytes = 0;
        for (long round = 0; round < rounds; ++round)
            for (const Source& source : sources)
                bytes += AssembleOnce(source, listing);
        // The sum of output lengths, which grows in proportion to the rounds; it shows a change in
        // length, not in content.
        std::printf("%zu bytes assembled\n", bytes);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
