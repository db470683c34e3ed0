// Random warriors of the pmars dialect, assembled by pmars and by the assembler: the two must
// agree on whether the source is accepted and, when it is, on every instruction and the start.
// The warriors mix what the dialect shares with pmars: instructions of every opcode and allowed
// mode, with and without blanks, missing B operands; labels (with colons, on label-only lines,
// referred to forward and backward); FOR blocks with counters, nested, FOR 0, `&` labels; EQUs,
// a multi-line one used at a line's start; CURLINE and predefined names; ;assert lines that
// hold; comments, blank lines, CR LF and tabs; END with a label. The seeds are fixed, so a
// failure names a warrior that can be assembled again.
//
// Left out, as the dialect differs from pmars there on purpose or pmars is erratic: glued
// operands; an EQU inside a FOR body (pmars reads the repeated line with the name replaced by
// its text); an EQU text with CURLINE used before its definition (pmars: undefined CURLINE); a
// label-only line directly before FOR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "tests/asm/pmars_oracle.h"

namespace {

// A small generator of its own, so that a seed gives the same warrior with every library.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
    }

  private:
    uint64_t state_;
};

struct OpcodeModes {
    const char* name;
    std::string aModes;
    std::string bModes;
};

const std::vector<OpcodeModes> kOpcodes = {
    {"dat", "#<", "#<"},    {"mov", "#$@<", "$@<"},  {"add", "#$@<", "$@<"}, {"sub", "#$@<", "$@<"},
    {"jmp", "$@<", "#$@<"}, {"jmz", "$@<", "#$@<"},  {"jmn", "$@<", "#$@<"}, {"djn", "$@<", "#$@<"},
    {"cmp", "#$@<", "$@<"}, {"slt", "#$@<", "#$@<"}, {"spl", "$@<", "#$@<"},
};

// Names a forward reference stands for until the warrior's labels are all known.
constexpr const char* kForward = "@FORWARD@";

class WarriorMaker {
  public:
    explicit WarriorMaker(uint64_t seed) : random_(seed) {}

    std::string Make() {
        Block(0, 3 + random_.Below(10));
        std::string end = "        end";
        if (!labels_.empty() && random_.Chance(50)) end += " " + random_.Pick(labels_);
        lines_.push_back(end);
        const std::string separator = random_.Chance(20) ? "\r\n" : "\n";
        const bool tabs = random_.Chance(20);
        std::string source;
        for (std::string line : lines_) {
            if (tabs && line.rfind("          ", 0) == 0) line = "\t" + line.substr(10);
            source += line + separator;
        }
        for (size_t at; (at = source.find(kForward)) != std::string::npos;)
            source.replace(at, std::string(kForward).size(),
                           labels_.empty() ? "7" : random_.Pick(labels_));
        return source;
    }

  private:
    std::string Number(int below) { return std::to_string(random_.Below(below)); }

    std::string Atom(bool curline = true) {
        const int c = random_.Below(100);
        if (c < 10) return kForward;
        if (c < 40 || (labels_.empty() && equs_.empty() && counters_.empty())) return Number(51);
        if (c < 60 && !labels_.empty()) return random_.Pick(labels_);
        if (c < 75 && !equs_.empty()) return random_.Pick(equs_);
        if (c < 85 && !counters_.empty()) return random_.Pick(counters_);
        if (c < 92) {
            static const std::vector<std::string> names = {"CURLINE", "CORESIZE", "MAXLENGTH",
                                                           "VERSION"};
            const std::string& name = random_.Pick(names);
            return curline || name != "CURLINE" ? name : "3";
        }
        return Number(10);
    }

    std::string Expression(bool curline = true, int depth = 0) {
        std::string text = Atom(curline);
        if (random_.Chance(20)) text = "-" + text;
        const int operators = depth < 2 ? random_.Below(3) : 0;
        for (int i = 0; i < operators; ++i) {
            static const std::vector<std::string> ops = {"+", "-", "*", "+", "-"};
            text += random_.Pick(ops) +
                    (random_.Chance(30) ? Expression(curline, depth + 1) : Atom(curline));
        }
        if (depth < 2 && random_.Chance(10)) text = "(" + text + ")";
        return text;
    }

    std::string Operand(const std::string& modes) {
        const char mode = modes[static_cast<size_t>(random_.Below(static_cast<int>(modes.size())))];
        const std::string blank = random_.Chance(50) ? " " : "";
        const std::string written = mode == '$' && random_.Chance(70) ? "" : std::string(1, mode);
        return written + blank + Expression();
    }

    void Emit(const std::string& label, const std::string& text) {
        std::string field = label;
        if (!label.empty() && text.rfind("for", 0) != 0 && random_.Chance(20)) field += ":";
        field.resize(std::max<size_t>(field.size() + 1, 10), ' ');
        lines_.push_back(field + text);
    }

    void Instruction(int depth) {
        const OpcodeModes& op = random_.Pick(kOpcodes);
        std::string label;
        if (random_.Chance(30)) {
            label = "L" + Number(1000);
            if (!counters_.empty() && random_.Chance(50)) {
                label += "&" + random_.Pick(counters_);
            } else if (depth > 0 ||
                       std::find(labels_.begin(), labels_.end(), label) != labels_.end()) {
                label.clear();
            } else {
                labels_.push_back(label);
            }
        }
        const std::string name = op.name;
        std::string text = name + " " + Operand(op.aModes);
        const bool bOptional = name == "jmp" || name == "spl" || name == "dat";
        if (!bOptional || random_.Chance(70)) text += ", " + Operand(op.bModes);
        Emit(label, text);
    }

    bool LastIsLabelOnly() const {
        if (lines_.empty()) return false;
        const std::string& last = lines_.back();
        return !last.empty() && last[0] == 'P' && last.find(' ') == std::string::npos;
    }

    void Block(int depth, int budget) {
        for (int produced = 0; produced < budget;) {
            const int c = random_.Below(100);
            if (c < 12 && depth < 2) {
                if (LastIsLabelOnly()) Emit("", "mov 0, 1");
                const std::string counter = "c" + std::to_string(lines_.size());
                Emit(counter, "for " + Number(4));
                counters_.push_back(counter);
                Block(depth + 1, 1 + random_.Below(3));
                counters_.pop_back();
                Emit("", "rof");
                ++produced;
            } else if (c < 20 && depth == 0) {
                const std::string name = "E" + std::to_string(lines_.size());
                Emit(name, "equ " + Expression(false));
                equs_.push_back(name);
            } else if (c < 23 && depth == 0) {
                const std::string name = "M" + std::to_string(lines_.size());
                Emit(name, "equ mov " + Number(10) + ", " + Number(10));
                lines_.push_back("          equ jmp " + Number(10));
                Emit("", name + (random_.Chance(50) ? ", " + Number(10) : ""));
                produced += 2;
            } else if (c < 24) {
                lines_.push_back(";assert CORESIZE==8000 && " +
                                 (counters_.empty() ? std::string("1") : counters_.back() + ">0"));
            } else if (c < 25) {
                lines_.push_back(random_.Chance(50) ? "; a comment ??? , ," : "");
            } else if (c < 30 && depth == 0) {
                const std::string label = "P" + std::to_string(lines_.size());
                labels_.push_back(label);
                lines_.push_back(label + (random_.Chance(30) ? ":" : ""));
            } else {
                Instruction(depth);
                ++produced;
            }
        }
    }

    Random random_;
    std::vector<std::string> lines_;
    std::vector<std::string> labels_;
    std::vector<std::string> equs_;
    std::vector<std::string> counters_;
};

TEST(PmarsRandomWarriors, AssembleAsPmarsAssemblesThem) {
    ASSERT_TRUE(pmarstest::PmarsInstalled()) << pmarstest::PmarsMissing();
    constexpr int kCoreSize = 8000;
    int compared = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        const std::string source = WarriorMaker(seed).Make();
        SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + source);
        const pmarstest::PmarsProgram pmars = pmarstest::RunPmarsOnText(source);
        const bool pmarsOk = pmars.exitCode == 0 && pmarstest::PmarsErrors(pmars).empty();

        assembler::AssemblyInput input;
        input.sourceName = "random.red";
        input.sourceText = &source;
        input.dialect = assembler::Dialect::Pmars;
        const assembler::AssemblyResult ours = assembler::Assemble(input);

        ASSERT_EQ(ours.ok, pmarsOk)
            << "pmars:\n"
            << pmars.err << "korvex: line " << ours.failure.line << ": " << ours.failure.reason;
        if (!ours.ok) continue;
        ++compared;
        EXPECT_EQ(pmarstest::ProgramText(ours, kCoreSize),
                  pmarstest::ProgramText(pmars, kCoreSize));
        if (pmars.start >= 0) {
            EXPECT_EQ(ours.start, pmarstest::PmarsStart(pmars));
        }
    }
    // Most warriors are accepted, so that the comparison is about programs (a warrior of more
    // than MAXLENGTH instructions fails in both).
    EXPECT_GT(compared, 250);
}

}  // namespace
