// The Pmars dialect: the '88 language of the hills' warriors. Its front reads the source into
// lines, expands FOR/ROF blocks and EQU texts into a list of instructions, then encodes each one
// into the same instruction records, listing and failures as the own dialect's passes give.
#include "asm/pmars_dialect.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "asm/assembly_state.h"
#include "asm/redcode.h"
#include "platform/strings.h"

namespace assembler {

namespace {

using pmars::Token;
using pmars::Tokens;

constexpr int MaxPendingLabels = 7;
constexpr int MaxLength = 100;                 // MAXLENGTH: instructions of a warrior
constexpr int MinDistance = 100;               // MINDISTANCE: the placement's distance
constexpr long MaxExpandedLines = 1'000'000;   // lines processed, repetitions counted
constexpr long MaxExpandedTokens = 4'000'000;  // operand tokens, EQU texts put in, all lines
constexpr int64_t CountModulus = 65536;        // a FOR count is taken modulo this

// One line of the source as the dialect reads it.
struct Line {
    int number = 0;    // 1-based line of the source (the first, for lines joined by '\')
    std::string text;  // as read, lines joined
    bool isAssert = false;
    Tokens tokens;  // the text before ';'; for an ;assert, the expression
};

struct Symbol {
    bool isEqu = false;
    int64_t index = 0;         // a label's instruction, from 0
    std::vector<Tokens> text;  // an EQU's lines
    bool fromDefine = false;   // a -D gives this EQU; the source's own EQU of it is passed over
    bool used = false;         // a define's: the source has an EQU of it or a line names it
    int define = -1;           // a define's index among those given
};

struct PendingLabel {
    std::string name;
    int line = 0;
    int column = 0;
    bool beforeFor = false;  // pending at a FOR line: it names an instruction, never an EQU
};

// An instruction as the expansion leaves it: its operand tokens with the EQU texts defined above
// it, the FOR counters and CURLINE put in; labels and later EQUs are resolved when it is encoded.
struct Statement {
    int line = 0;
    const std::string* sourceText = nullptr;
    int opcode = 0;
    std::string label;  // the first label naming it, for the listing
    Tokens operands;
    int operandColumn = 0;  // where the operands would start, for a missing one
};

std::string Upper(std::string_view text) {
    return platform::UpperStr(std::string(text));
}

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The word `word` (any case) at `at` of text, not followed by a name character.
bool WordAt(std::string_view text, size_t at, std::string_view word) {
    if (text.size() < at + word.size()) return false;
    if (Upper(text.substr(at, word.size())) != word) return false;
    return at + word.size() == text.size() || !IsNameChar(text[at + word.size()]);
}

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlankChar(text[begin]))
        ++begin;
    while (end > begin && IsBlankChar(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

constexpr std::string_view Opcodes88[] = {"DAT", "MOV", "ADD", "SUB", "JMP", "JMZ",
                                          "JMN", "DJN", "CMP", "SLT", "SPL"};
constexpr std::string_view Opcodes94[] = {"MUL", "DIV", "MOD", "SEQ", "SNE", "NOP", "LDP", "STP"};
constexpr std::string_view Directives[] = {"END", "ORG", "PIN", "EQU", "FOR", "ROF"};

int Opcode88(std::string_view upper) {
    for (int i = 0; i < redcode::OpcodeCount; ++i)
        if (upper == Opcodes88[i]) return i;
    return -1;
}

bool IsKeyword(std::string_view name) {
    const std::string upper = Upper(name);
    if (Opcode88(upper) >= 0) return true;
    for (std::string_view word : Opcodes94)
        if (upper == word) return true;
    for (std::string_view word : Directives)
        if (upper == word) return true;
    return false;
}

bool IsSymbol(const Token& token, std::string_view text) {
    return token.kind == Token::Symbol && token.text == text;
}

// The position of the first token after the labels of a line start (names that are no keywords,
// with their '&' parts and a colon glued to them).
size_t SkipLabels(const Tokens& tokens) {
    size_t p = 0;
    while (p < tokens.size() && tokens[p].kind == Token::Name && !IsKeyword(tokens[p].text)) {
        ++p;
        while (p + 1 < tokens.size() && IsSymbol(tokens[p], "&") && tokens[p].glued &&
               tokens[p + 1].kind == Token::Name && tokens[p + 1].glued)
            p += 2;
        if (p < tokens.size() && IsSymbol(tokens[p], ":") && tokens[p].glued) ++p;
    }
    return p;
}

// The directive word a line holds after its labels ("FOR", "ROF", ...), or "".
std::string WordAfterLabels(const Tokens& tokens) {
    const size_t p = SkipLabels(tokens);
    return p < tokens.size() && tokens[p].kind == Token::Name ? Upper(tokens[p].text) : "";
}
std::string LineWord(const Line& line) {
    return line.isAssert ? "" : WordAfterLabels(line.tokens);
}

std::string SignedText(int value, int coreSize) {
    return std::to_string(value > coreSize / 2 ? value - coreSize : value);
}

// One assembly in the dialect.
struct Front {
    AssemblyState& state;
    const AssemblyInput& input;
    RunValues run;

    std::vector<Line> lines;
    std::map<std::string, Symbol> symbols;
    std::vector<std::pair<std::string, int64_t>>
        counters;  // the active FOR counters, innermost last
    std::vector<PendingLabel> pending;
    std::vector<Statement> statements;
    std::vector<std::string> equNames;  // the EQU being defined, for its further lines
    bool equDropped = false;            // the last line was an EQU definition passed over
    int repeatDepth = 0;                // inside the body of a FOR block of count >= 1
    long processedLines = 0;
    long expandedTokens = 0;
    int startDepth = 0;          // EQU texts being used at line starts, one inside another
    int64_t encodingIndex = -1;  // the instruction being encoded; -1 while expanding
    bool ended = false;          // END reached, or the source ended otherwise
    // The start: END's or ORG's expression, with the line it stands on.
    Tokens startTokens;
    int startLine = 0;
    bool orgGiven = false;

    Front(AssemblyState& s, const AssemblyInput& in) : state(s), input(in), run(in.run) {
        run.coreSize = std::max(run.coreSize, 1);  // every value is reduced modulo it
    }

    bool Ok() const { return state.ok; }

    // --- Failures and warnings ---

    void Fail(const std::string& reason, int line, int column, const std::string& word = "") {
        if (!state.ok) return;
        ListText(state, "line " + std::to_string(line) +
                            (column > 0 ? " column " + std::to_string(column) : "") + "  ");
        FailAssembly(state, "<== " + reason, line, column, word);
        ListEndLine(state);
    }
    void Fail(const std::string& reason, int line, const Token& token) {
        Fail(reason, line, token.column, token.text);
    }
    void Warn(const std::string& text, int line, int column = 0) {
        state.result.warnings.push_back({line, column, text});
    }

    // --- Reading the source ---

    void ReadLines(const std::string& source) {
        std::vector<Line> read;
        size_t at = 0;
        int number = 0;
        Line joining;
        bool continued = false;
        while (at < source.size()) {
            size_t end = source.find('\n', at);
            if (end == std::string::npos) end = source.size();
            std::string text = source.substr(at, end - at);
            at = end + 1;
            ++number;
            const size_t cr = text.find('\r');
            if (cr != std::string::npos) text.resize(cr);
            if (!continued) {
                joining = Line{};
                joining.number = number;
            }
            joining.text += text;
            continued = !joining.text.empty() && joining.text.back() == '\\';
            if (continued) {
                joining.text.pop_back();
                continue;
            }
            read.push_back(std::move(joining));
        }
        if (continued) read.push_back(std::move(joining));

        // The first ;redcode line drops the lines before it (a mail's headers); a second one ends
        // the source.
        size_t first = 0, last = read.size();
        bool header = false;
        for (size_t i = 0; i < read.size(); ++i) {
            const std::string& text = read[i].text;
            const size_t p = text.find_first_not_of(" \t\v\f");
            if (p == std::string::npos || text[p] != ';' || !WordAt(text, p + 1, "REDCODE"))
                continue;
            if (header) {
                last = i;
                break;
            }
            header = true;
            first = i + 1;
        }
        // ;name and ;author count from the headers too: the last of each is the warrior's.
        for (size_t i = 0; i < last; ++i)
            TakeLine(std::move(read[i]), i >= first);
    }

    void TakeLine(Line line, bool keep) {
        const std::string& text = line.text;
        size_t p = 0;
        while (p < text.size() && IsBlankChar(text[p]))
            ++p;
        if (p < text.size() && text[p] == ';') {
            size_t word = p + 1;
            while (word < text.size() && IsBlankChar(text[word]))
                ++word;
            if (WordAt(text, word, "NAME")) {
                state.result.name = Trim(std::string_view(text).substr(word + 4));
                return;
            }
            if (WordAt(text, word, "AUTHOR")) {
                state.result.author = Trim(std::string_view(text).substr(word + 6));
                return;
            }
            if (!keep || !WordAt(text, word, "ASSERT")) return;
            line.isAssert = true;
            line.tokens = pmars::Tokenize(std::string_view(text).substr(word + 6),
                                          static_cast<int>(word + 7));
            lines.push_back(std::move(line));
            return;
        }
        if (!keep) return;
        const size_t comment = text.find(';');
        line.tokens = pmars::Tokenize(std::string_view(text).substr(0, comment));
        if (!line.tokens.empty()) lines.push_back(std::move(line));
    }

    // --- Names ---

    const int64_t* Counter(std::string_view name) const {
        for (auto it = counters.rbegin(); it != counters.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }

    // A predefined name's value, taken from the run.
    bool Predefined(std::string_view name, int64_t& value) const {
        const std::pair<std::string_view, int64_t> names[] = {{"CORESIZE", run.coreSize},
                                                              {"MAXPROCESSES", run.maxTasks},
                                                              {"MAXCYCLES", run.cycles},
                                                              {"MAXLENGTH", MaxLength},
                                                              {"MINDISTANCE", MinDistance},
                                                              {"VERSION", 92},
                                                              {"WARRIORS", 2},
                                                              {"ROUNDS", run.rounds},
                                                              {"PSPACESIZE", run.coreSize / 16}};
        for (const auto& [known, known_value] : names)
            if (name == known) {
                value = known_value;
                return true;
            }
        return false;
    }

    // name&counter&... joined into one name, the counters' values as two digits at least.
    bool Concatenate(Tokens& tokens, int line) {
        Tokens joined;
        for (size_t i = 0; i < tokens.size(); ++i) {
            Token token = tokens[i];
            while (token.kind == Token::Name && i + 2 < tokens.size() &&
                   IsSymbol(tokens[i + 1], "&") && tokens[i + 1].glued &&
                   tokens[i + 2].kind == Token::Name && tokens[i + 2].glued) {
                const int64_t* value = Counter(tokens[i + 2].text);
                if (value == nullptr) {
                    Fail("'" + tokens[i + 2].text + "' is not a FOR counter", line, tokens[i + 2]);
                    return false;
                }
                char digits[24];
                std::snprintf(digits, sizeof digits, "%02lld", static_cast<long long>(*value));
                token.text += digits;
                i += 2;
            }
            joined.push_back(std::move(token));
        }
        tokens = std::move(joined);
        return true;
    }

    // The tokens with EQU texts (of the names known now), FOR counters and CURLINE put in place,
    // as text: no parentheses are added. `column` and `glued` of a name stay with its first token.
    bool Substitute(const Tokens& tokens, int line, Tokens& out, std::vector<std::string>& using_) {
        for (const Token& token : tokens) {
            if (++expandedTokens > MaxExpandedTokens) {
                Fail("the EQU texts expand to more than " + std::to_string(MaxExpandedTokens) +
                         " tokens",
                     line, token);
                return false;
            }
            if (token.kind != Token::Name) {
                out.push_back(token);
                continue;
            }
            Token number = token;
            number.kind = Token::Number;
            if (const int64_t* value = Counter(token.text)) {
                number.number = static_cast<uint64_t>(*value);
                out.push_back(number);
                continue;
            }
            if (token.text == "CURLINE") {
                number.number = static_cast<uint64_t>(
                    encodingIndex >= 0 ? encodingIndex : static_cast<int64_t>(statements.size()));
                out.push_back(number);
                continue;
            }
            auto found = symbols.find(token.text);
            if (found == symbols.end() || !found->second.isEqu) {
                out.push_back(token);
                continue;
            }
            found->second.used = true;
            if (std::find(using_.begin(), using_.end(), token.text) != using_.end()) {
                Fail("recursive reference to '" + token.text + "'", line, token);
                return false;
            }
            Tokens text = found->second.text.front();
            for (Token& part : text) {
                part.column = token.column;
                if (found->second.fromDefine) part.define = found->second.define;
            }
            if (!text.empty()) text.front().glued = token.glued;
            if (!Concatenate(text, line)) return false;
            using_.push_back(token.text);
            const bool done = Substitute(text, line, out, using_);
            using_.pop_back();
            if (!done) return false;
        }
        return true;
    }
    bool Substitute(Tokens tokens, int line, Tokens& out) {
        std::vector<std::string> using_;
        return Concatenate(tokens, line) && Substitute(tokens, line, out, using_);
    }

    // What a name left after substitution reads: a label's distance from instruction `current`
    // (a negative `current` takes labels as they stand, for END's start), or a predefined value.
    pmars::NameValue NameValueFrom(int64_t current) const {
        return [this, current](const Token& name, int64_t& v) {
            auto found = symbols.find(name.text);
            if (found != symbols.end() && !found->second.isEqu) {
                v = found->second.index - (current < 0 ? 0 : current);
                return true;
            }
            return Predefined(name.text, v);
        };
    }

    // Evaluates tokens (substituted already), labels measured from `current` (NameValueFrom).
    bool Evaluate(const Tokens& tokens, int line, int64_t current, int64_t& value) {
        pmars::ExpressionError error;
        if (pmars::EvaluateTokens(tokens, 0, tokens.size(), NameValueFrom(current), value, error))
            return true;
        const bool first = Ok();
        Fail(error.reason, line, error.column);
        if (first && error.define >= 0) {
            const Define& define = input.defines[static_cast<size_t>(error.define)];
            state.result.failure.define = define.name + "=" + define.value;
        }
        return false;
    }

    // --- Labels ---

    // A name defined already at the start of a line: inside a repeated FOR body the whole line is
    // passed over with a warning (warriors rely on that to define a label once in a loop), else
    // it fails the assembly.
    void Redefinition(const Token& name, int line) {
        if (repeatDepth > 0) {
            Warn("line dropped: '" + name.text + "' is defined already", line, name.column);
            return;
        }
        Fail("'" + name.text + "' is defined already", line, name);
    }

    bool Defined(const std::string& name) const {
        if (Counter(name) != nullptr || symbols.count(name) != 0) return true;
        for (const PendingLabel& label : pending)
            if (label.name == name) return true;
        return false;
    }

    // The pending labels name instruction `index`.
    bool DefineLabels(int64_t index) {
        for (const PendingLabel& label : pending) {
            Symbol symbol;
            symbol.index = index;
            symbols[label.name] = symbol;
            state.result.labels.push_back(
                {label.name, static_cast<int16_t>(std::min<int64_t>(index + 1, INT16_MAX))});
        }
        pending.clear();
        return true;
    }

    // --- Lines ---

    // The lines [first, last) in order, FOR blocks expanded.
    void ProcessRange(size_t first, size_t last) {
        for (size_t i = first; i < last && !ended && Ok(); ++i) {
            const Line& line = lines[i];
            if (!CountLine(line)) return;
            if (line.isAssert) {
                Assert(line);
                continue;
            }
            if (LineWord(line) != "FOR") {
                ProcessLine(line.tokens, line, true);
                continue;
            }
            const size_t rof = MatchingRof(i, last);
            int64_t count = 0;
            std::string counter;
            if (!ForLine(line, count, counter)) return;
            if (rof == last && last == lines.size()) {
                // The rest of the source is the block, read once, and the source ends there.
                Warn("FOR without ROF", line.number);
                count = std::min<int64_t>(count, 1);
            }
            for (int64_t k = 1; k <= count && !ended && Ok(); ++k) {
                counters.emplace_back(counter, k);
                ++repeatDepth;
                ProcessRange(i + 1, rof);
                --repeatDepth;
                counters.pop_back();
            }
            if (rof == last) return;  // the source ends without the block's ROF
            i = rof;
        }
    }

    // Counts a line processed, repetitions and the lines of EQU texts included; false when that
    // is too many (the source can only be nested loops without an end in sight).
    bool CountLine(const Line& line) {
        if (++processedLines <= MaxExpandedLines) return true;
        Fail("the FOR blocks and EQU texts expand to more than " +
                 std::to_string(MaxExpandedLines) + " lines",
             line.number, 0);
        return false;
    }

    size_t MatchingRof(size_t forLine, size_t last) const {
        int depth = 0;
        for (size_t i = forLine + 1; i < last; ++i) {
            const std::string word = LineWord(lines[i]);
            if (word == "FOR") ++depth;
            if (word == "ROF" && depth-- == 0) return i;
        }
        return last;
    }

    // The labels of a line's start into `pending`; false when the line ends there or was passed
    // over or failed. `p` is left on the first token after them. definesEqu: the line's word
    // after its labels is EQU, so that its names are defined, not used.
    bool TakeLabels(Tokens& tokens, const Line& line, bool definesEqu, size_t& p, bool& dropped) {
        dropped = false;
        const size_t keep = pending.size();
        p = 0;
        while (p < tokens.size() && tokens[p].kind == Token::Name && !IsKeyword(tokens[p].text)) {
            const Token& name = tokens[p];
            if (name.text == "CURLINE") {
                Fail("CURLINE cannot start a line", line.number, name);
                return false;
            }
            auto found = symbols.find(name.text);
            if (found != symbols.end() && found->second.fromDefine && !definesEqu) {
                // A define stands for an EQU; it may not rename an instruction's label.
                ListText(state, "line " + std::to_string(line.number) + "  ");
                FailAssembly(state, "<== -D names this label", line.number, name.column, name.text,
                             true);
                ListEndLine(state);
                return false;
            }
            if (found != symbols.end() && found->second.isEqu && !definesEqu) {
                // An EQU name at the start of a line stands for its text there.
                found->second.used = true;
                ExpandAtStart(tokens, p, found->second, line);
                return false;
            }
            const bool equOfDefine =
                definesEqu && found != symbols.end() && found->second.fromDefine;
            if (!equOfDefine && Defined(name.text)) {
                pending.resize(keep);
                Redefinition(name, line.number);
                dropped = true;
                return false;
            }
            if (static_cast<int>(pending.size()) == MaxPendingLabels) {
                Fail("more than 7 labels before an instruction", line.number, name);
                return false;
            }
            pending.push_back({name.text, line.number, name.column});
            ++p;
            if (p < tokens.size() && IsSymbol(tokens[p], ":")) {
                if (!tokens[p].glued) {
                    Fail("a colon must follow its label directly", line.number, tokens[p]);
                    return false;
                }
                ++p;
            }
        }
        return p < tokens.size();
    }

    // An EQU used at the start of a line: each of its lines but the last is a line of its own, the
    // last is joined with the rest of the using line.
    void ExpandAtStart(const Tokens& tokens, size_t at, const Symbol& symbol, const Line& line) {
        if (startDepth > 64) {
            Fail("recursive reference to '" + tokens[at].text + "'", line.number, tokens[at]);
            return;
        }
        ++startDepth;
        const std::vector<Tokens> text = symbol.text;
        for (size_t k = 0; k < text.size() && Ok() && !ended; ++k) {
            Tokens part = text[k];
            for (Token& token : part)
                token.column = tokens[at].column;
            if (k + 1 == text.size())
                part.insert(part.end(), tokens.begin() + at + 1, tokens.end());
            ProcessLine(part, line, false);
        }
        --startDepth;
    }

    void ProcessLine(Tokens tokens, const Line& line, bool fromSource) {
        if (!fromSource && !CountLine(line)) return;
        for (const Token& token : tokens)
            if (token.kind == Token::Unknown) {
                Fail(pmars::UnknownCharacterText(token.text), line.number, token);
                return;
            }
        if (!Concatenate(tokens, line.number)) return;
        const bool equLine = WordAfterLabels(tokens) == "EQU";
        if (!equLine) {
            equNames.clear();
            equDropped = false;
        }
        size_t p = 0;
        bool dropped = false;
        const bool more = TakeLabels(tokens, line, equLine, p, dropped);
        if (dropped && equLine) {
            // The further lines of an EQU passed over go with it.
            equNames.clear();
            equDropped = true;
        }
        if (!more || !Ok()) return;
        const Token& word = tokens[p];
        if (word.kind != Token::Name) {
            Fail("a line must start with a label or an opcode", line.number, word);
            return;
        }
        const std::string upper = Upper(word.text);
        const int opcode = Opcode88(upper);
        if (opcode >= 0) {
            Instruction(tokens, p, opcode, line);
            return;
        }
        for (std::string_view newer : Opcodes94)
            if (upper == newer) {
                Fail("'" + word.text + "' is a '94 opcode", line.number, word);
                return;
            }
        if (upper == "EQU") {
            Equ(tokens, p, line);
        } else if (upper == "END") {
            End(tokens, p, line);
        } else if (upper == "ORG") {
            Org(tokens, p, line);
        } else if (upper == "ROF") {
            Fail("ROF without FOR", line.number, word);
        } else if (upper == "PIN") {
            Warn("PIN is ignored: a battle has no P-space", line.number, word.column);
        } else if (upper == "FOR" && !fromSource) {
            Fail("FOR cannot come from an EQU text", line.number, word);
        } else {
            Fail("FOR must start a line of the source", line.number, word);
        }
    }

    void Instruction(const Tokens& tokens, size_t p, int opcode, const Line& line) {
        if (p + 1 < tokens.size() && IsSymbol(tokens[p + 1], ".") && tokens[p + 1].glued) {
            const std::string modifier =
                "." + (p + 2 < tokens.size() && tokens[p + 2].glued ? tokens[p + 2].text : "");
            Fail("'" + modifier + "' is a '94 modifier", line.number, tokens[p + 1].column,
                 modifier);
            return;
        }
        Statement statement;
        statement.line = line.number;
        statement.sourceText = &line.text;
        statement.opcode = opcode;
        if (!pending.empty()) statement.label = pending.front().name;
        statement.operandColumn = tokens[p].column + static_cast<int>(tokens[p].text.size()) + 1;
        const Tokens operands(tokens.begin() + p + 1, tokens.end());
        if (!Substitute(operands, line.number, statement.operands)) return;
        if (!DefineLabels(static_cast<int64_t>(statements.size()))) return;
        statements.push_back(std::move(statement));
    }

    void Equ(const Tokens& tokens, size_t p, const Line& line) {
        const Tokens text(tokens.begin() + p + 1, tokens.end());
        // Labels pending from before a FOR line wait for the next instruction.
        std::vector<PendingLabel> names, waiting;
        for (PendingLabel& label : pending)
            (label.beforeFor ? waiting : names).push_back(std::move(label));
        pending = std::move(waiting);
        if (names.empty()) {
            // A further line of the EQU just defined, or an EQU without a name.
            for (const std::string& name : equNames)
                symbols[name].text.push_back(text);
            if (equNames.empty() && !equDropped)
                Warn("EQU without a label is ignored", line.number, tokens[p].column);
            return;
        }
        equNames.clear();
        for (const PendingLabel& label : names) {
            Symbol& symbol = symbols[label.name];
            if (symbol.fromDefine) {
                symbol.used = true;
                continue;  // the define's text counts
            }
            symbol.isEqu = true;
            symbol.text = {text};
            equNames.push_back(label.name);
        }
        // An EQU that only defines' names have passes over its further lines too.
        equDropped = equNames.empty();
    }

    void End(const Tokens& tokens, size_t p, const Line& line) {
        if (!DefineLabels(static_cast<int64_t>(statements.size()))) return;
        ended = true;
        if (p + 1 == tokens.size()) return;
        if (orgGiven) {
            Warn("END's start is ignored after ORG", line.number, tokens[p + 1].column);
            return;
        }
        Start(tokens, p, line);
    }

    void Org(const Tokens& tokens, size_t p, const Line& line) {
        if (p + 1 == tokens.size()) {
            Fail("missing operand", line.number,
                 tokens[p].column + static_cast<int>(tokens[p].text.size()) + 1);
            return;
        }
        if (Start(tokens, p, line)) orgGiven = true;
    }

    bool Start(const Tokens& tokens, size_t p, const Line& line) {
        startTokens.clear();
        startLine = line.number;
        return Substitute(Tokens(tokens.begin() + p + 1, tokens.end()), line.number, startTokens);
    }

    // A FOR line: its labels (the last is the counter), its count.
    bool ForLine(const Line& line, int64_t& count, std::string& counter) {
        Tokens tokens = line.tokens;
        if (!Concatenate(tokens, line.number)) return false;
        size_t p = 0;
        bool dropped = false;
        TakeLabels(tokens, line, false, p, dropped);
        if (!Ok()) return false;
        if (dropped) {
            // A FOR line passed over as a redefinition skips its block.
            count = 0;
            return true;
        }
        equNames.clear();
        // Labels still waiting from an outer FOR line name an instruction, not this counter.
        if (!pending.empty() && !pending.back().beforeFor) {
            counter = pending.back().name;
            pending.pop_back();
        }
        for (PendingLabel& label : pending)
            label.beforeFor = true;
        Tokens countTokens;
        const Tokens rest(tokens.begin() + p + 1, tokens.end());
        if (rest.empty()) {
            Fail("missing operand", line.number,
                 tokens[p].column + static_cast<int>(tokens[p].text.size()) + 1);
            return false;
        }
        if (!Substitute(rest, line.number, countTokens)) return false;
        if (!Evaluate(countTokens, line.number, static_cast<int64_t>(statements.size()), count))
            return false;
        if (count >= CountModulus) count %= CountModulus;
        return true;
    }

    void Assert(const Line& line) {
        Tokens tokens;
        if (!Substitute(line.tokens, line.number, tokens)) return;
        int64_t value = 0;
        pmars::ExpressionError error;
        const std::string written = Trim(pmars::TokenText(line.tokens));
        if (!pmars::EvaluateTokens(tokens, 0, tokens.size(),
                                   NameValueFrom(static_cast<int64_t>(statements.size())), value,
                                   error)) {
            Warn((written.empty() ? ";assert" : ";assert " + written) +
                     " cannot be evaluated: " + error.reason,
                 line.number, error.column);
            return;
        }
        if (value == 0)
            Fail(";assert " + written + " is false", line.number,
                 line.tokens.empty() ? 0 : line.tokens.front().column, written);
    }

    // --- Encoding ---

    struct Operand {
        char mode = '$';
        Tokens expression;
        int column = 0;
    };

    bool SplitOperand(const Tokens& tokens, size_t begin, size_t end, int line, int column,
                      Operand& operand) {
        operand.column = begin < end ? tokens[begin].column : column;
        if (begin < end && tokens[begin].kind == Token::Symbol && tokens[begin].text.size() == 1) {
            const char c = tokens[begin].text[0];
            if (c == '#' || c == '$' || c == '@' || c == '<') {
                operand.mode = c;
                ++begin;
            } else if (c == '>' || c == '*' || c == '{' || c == '}') {
                Fail("'" + tokens[begin].text + "' is a '94 addressing mode", line, tokens[begin]);
                return false;
            }
        }
        if (begin == end) {
            Fail("missing operand", line,
                 end > 0 && end <= tokens.size() ? tokens[end - 1].column + 1 : column);
            return false;
        }
        operand.expression.assign(tokens.begin() + begin, tokens.begin() + end);
        return true;
    }

    bool OperandValue(const Operand& operand, int line, int64_t index, const char* forbidden,
                      const char* which, int opcode, int16_t& value) {
        if (operand.mode != 0 &&
            std::string_view(forbidden).find(operand.mode) != std::string_view::npos) {
            Fail(std::string("bad addressing mode '") + operand.mode + "' for the " + which +
                     " operand of " + std::string(Opcodes88[opcode]),
                 line, operand.column);
            return false;
        }
        Tokens tokens;
        if (!Substitute(operand.expression, line, tokens)) return false;
        int64_t full = 0;
        if (!Evaluate(tokens, line, index, full)) return false;
        const int64_t m = run.coreSize;
        value = static_cast<int16_t>(((full % m) + m) % m);
        return true;
    }

    void Encode(const Statement& statement, int64_t index) {
        const Tokens& tokens = statement.operands;
        size_t comma = tokens.size();
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (!IsSymbol(tokens[i], ",")) continue;
            if (comma != tokens.size()) {
                Fail("more than one comma", statement.line, tokens[i]);
                return;
            }
            comma = i;
        }
        const int line = statement.line;
        Operand a, b;
        if (!SplitOperand(tokens, 0, comma, line, statement.operandColumn, a)) return;
        const int opcode = statement.opcode;
        if (comma != tokens.size()) {
            if (!SplitOperand(tokens, comma + 1, tokens.size(), line, tokens[comma].column + 1, b))
                return;
        } else if (opcode == redcode::DAT) {
            b = a;
            a = Operand{'#', {Token{Token::Number, "0", a.column, false, 0}}, 0};
        } else if (opcode == redcode::JMP || opcode == redcode::SPL) {
            b = Operand{'$', {Token{Token::Number, "0", a.column, false, 0}}, 0};
        } else {
            Fail("incomplete operand", line, a.column);
            return;
        }
        // SLT may compare with an immediate B here: the engine compares with SLT's own B field.
        const char* forbiddenB = opcode == redcode::SLT ? "" : redcode::ForbiddenBModes[opcode];
        int16_t aValue = 0, bValue = 0;
        if (!OperandValue(a, line, index, redcode::ForbiddenAModes[opcode], "A", opcode, aValue) ||
            !OperandValue(b, line, index, forbiddenB, "B", opcode, bValue))
            return;

        assembler::Instruction instruction;
        instruction.code =
            redcode::PackCode(static_cast<uint8_t>(opcode), ModeCode(a.mode), ModeCode(b.mode));
        instruction.a = aValue;
        instruction.b = bValue;
        instruction.number = static_cast<int16_t>(index + 1);
        instruction.sourceLine = statement.sourceText->substr(0, MaxLineLength);
        instruction.listingLine = NextListingLine(state);
        state.result.instructions.push_back(std::move(instruction));

        char text[96];
        std::snprintf(text, sizeof text, "%3lld  line %4d: %-15s %s  %c%6s   ,   %c%6s",
                      static_cast<long long>(index + 1), line, statement.label.c_str(),
                      Opcodes88[opcode].data(), a.mode, SignedText(aValue, run.coreSize).c_str(),
                      b.mode, SignedText(bValue, run.coreSize).c_str());
        ListText(state, text);
        ListEndLine(state);
    }

    // --- The whole assembly ---

    void Run(const std::string& source) {
        ListEndLine(state);
        ListEndLine(state);
        ListHeading(state, "<==pmars dialect: CORESIZE " + std::to_string(run.coreSize) +
                               ", MAXPROCESSES " + std::to_string(run.maxTasks) + ", MAXCYCLES " +
                               std::to_string(run.cycles));
        for (size_t d = 0; d < input.defines.size(); ++d) {
            const Define& define = input.defines[d];
            if (define.name.empty()) continue;
            Symbol symbol;
            symbol.isEqu = true;
            symbol.fromDefine = true;
            symbol.define = static_cast<int>(d);
            symbol.text = {pmars::Tokenize(define.value)};
            symbols[define.name] = symbol;
        }
        ReadLines(source);
        ProcessRange(0, lines.size());
        if (Ok()) Finish();
        for (const AssemblyWarning& warning : state.result.warnings) {
            ListText(state,
                     "line " + std::to_string(warning.line) + "  <== warning: " + warning.text);
            ListEndLine(state);
        }
        if (!Ok()) ListPauseAfterError(state);
        ListText(state, "<==end of assemble");
        ListEndLine(state);
        state.result.ok = state.ok;
        state.result.lineCount = static_cast<int16_t>(state.result.instructions.size());
        if (Ok()) NoteUnusedDefines();
    }

    void NoteUnusedDefines() {
        std::vector<std::string>& unused = state.result.unusedDefines;
        for (const Define& define : input.defines) {
            auto found = symbols.find(define.name);
            if (define.name.empty() || found == symbols.end() || found->second.used) continue;
            if (std::find(unused.begin(), unused.end(), define.name) == unused.end())
                unused.push_back(define.name);
        }
    }

    void Finish() {
        if (!pending.empty()) {
            std::string names;
            for (const PendingLabel& label : pending)
                names += (names.empty() ? "" : ", ") + label.name;
            Warn("labels left pending at the end: " + names, pending.front().line,
                 pending.front().column);
            pending.clear();
        }
        const int64_t count = static_cast<int64_t>(statements.size());
        if (count > MaxLength) {
            Fail("the warrior has " + std::to_string(count) +
                     " instructions, more than MAXLENGTH (" + std::to_string(MaxLength) + ")",
                 statements[MaxLength].line, 0);
            return;
        }
        if (count == 0) Warn("the warrior has no instructions", 0);
        for (encodingIndex = 0; encodingIndex < count && Ok(); ++encodingIndex)
            Encode(statements[encodingIndex], encodingIndex);
        if (!Ok()) return;
        int64_t start = 0;
        if (!startTokens.empty()) {
            if (!Evaluate(startTokens, startLine, -1, start)) return;
            const int64_t m = run.coreSize;
            start = ((start % m) + m) % m;
            if (start >= count && count > 0)
                Warn("start " + std::to_string(start) + " is outside the program of " +
                         std::to_string(count) + " instruction" + (count == 1 ? "" : "s"),
                     startLine);
        }
        state.result.start = static_cast<int16_t>(start + 1);
        ListText(state, "start " + std::to_string(start + 1));
        ListEndLine(state);
    }
};

}  // namespace

void RunPmarsAssembly(AssemblyState& state, const AssemblyInput& input) {
    const std::string& source = state.sourceText != nullptr ? *state.sourceText : state.fileText;
    Front front(state, input);
    front.Run(source);
}

const char* ReservedWordKind(std::string_view name, Dialect dialect) {
    const std::string upper = Upper(name);
    if (Opcode88(upper) >= 0) return "an opcode";
    if (upper == "EQU" || upper == "END") return "a directive";
    if (dialect != Dialect::Pmars) return nullptr;
    for (std::string_view word : Opcodes94)
        if (upper == word) return "an opcode";
    for (std::string_view word : Directives)
        if (upper == word) return "a directive";
    return nullptr;
}

}  // namespace assembler
