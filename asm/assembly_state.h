#pragma once
// The assembler's inside: the state of one assembly and the functions of its scanner, label table,
// defines, passes and listing, which all take that state. Only asm/ and its tests include this;
// callers use asm/assembler.h.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"

namespace assembler {

constexpr int MaxLineLength = 255;          // longer source lines are cut here
constexpr int LabelCapacity = 100;          // instruction labels and EQU names together
constexpr int MaxLabelLength = 15;          // a longer label is stored cut
constexpr int MaxEquTextLength = 50;        // a longer EQU text is stored cut
constexpr int MaxSubstitutedLength = 254;   // leaves room for the evaluator's terminator
constexpr int MaxSubstitutionSweeps = 256;  // more than any text of 254 characters can need

// One source line cut into its parts. Modes are '$', '#', '@' or '<'.
struct SourceLineParts {
    std::string label;   // case as written; empty: no label
    std::string opcode;  // upper case; empty: no statement
    std::string aText;   // operand text without its mode character, trailing blanks removed
    std::string bText;
    char aMode = '$';
    char bMode = '$';
    // 1-based columns in the line: where the label and the opcode start, and where each operand
    // starts (its mode character, when it has one). 0 for a field the line does not hold,
    // including an operand filled in for a missing one.
    int16_t labelColumn = 0;
    int16_t opcodeColumn = 0;
    int16_t aColumn = 0;
    int16_t bColumn = 0;
};

struct LabelEntry {
    std::string name;   // at most 15 characters, case kept
    int16_t value = 0;  // instruction number; 0 for an EQU name
    bool isEqu = false;
    std::string equText;  // at most 50 characters; empty for instruction labels
};
struct LabelTableState {
    LabelEntry entries[LabelCapacity];  // entries[0] is entry number 1
    int16_t count = 0;
};

// A define as the assembly keeps it.
struct DefineEntry {
    std::string name;       // cut to MaxLabelLength, as the label table keeps names
    std::string text;       // the EQU text the value gives
    bool inSource = false;  // the source has an EQU of the name (set by the first pass)
    std::string givenName;  // the name as given (the first define of it)
    std::string given;      // "NAME=VALUE" as given (the define that counts), for messages
};
using LabelSet = std::bitset<LabelCapacity>;  // entries of the label table, bit i for entry i + 1

// Everything one assembly knows, from its input to its result.
struct AssemblyState {
    // --- The source ---
    std::string sourceName;                   // the file read, unless sourceText is set
    const std::string* sourceText = nullptr;  // the caller's text, read instead of the file
    std::string fileText;                     // the file's bytes, read at the first line wanted
    bool fileRead = false;                    // fileText holds them
    size_t readAt = 0;                        // the next byte of the current reading
    bool reading = false;                     // a reading is under way (a pass's lines)
    int sourceLineNumber = 0;  // 1-based number of the line read last in this reading; 0: none
    SourceLineParts parsed;    // the line being assembled

    // --- The tables ---
    LabelTableState labels;            // instruction labels, then EQU names as they come
    std::vector<DefineEntry> defines;  // in the order given, one entry a name
    LabelSet substituted;              // the entries an operand's text has been given

    // --- The passes ---
    int16_t instructionCounter = 0;  // the current statement slot, counted from 1
    bool ok = true;      // false from the first error on, when result.failure holds that error
    int16_t aValue = 0;  // the operands of the instruction being encoded
    int16_t bValue = 0;

    // --- The listing ---
    bool listing = false;  // write the listing
    ListingSink sink;      // where it goes; without a writeText, into result.listing
    std::string openLine;  // the result's listing line in the making

    // --- What the assembly gives: instructions, start, failure, listing lines ---
    AssemblyResult result;
};

// The state of an assembly of `input` before its first pass: the source, the defines, the listing.
void BeginAssembly(AssemblyState& state, const AssemblyInput& input);
// Both passes with their listing, as Assemble runs them; the labels are in state.labels after.
void RunAssembly(AssemblyState& state);
// The same for a source in the Pmars dialect (asm/pmars_dialect.cpp): its lines expanded, then
// each instruction encoded; the labels go into the result directly.
void RunPmarsAssembly(AssemblyState& state, const AssemblyInput& input);

// --- Source line scanner ---

// Reads the source file whole, once (a source text needs nothing); false when it cannot be opened
// or read, with the reason in state.result.sourceError.
bool LoadSource(AssemblyState& state);
// The next line of the source, at most 255 characters, CR LF or LF removed; a line shorter than 4
// characters gets 6 blanks appended. The empty text means the end, after which the next call reads
// the source again from the start. The file is read whole at the first call (LoadSource); one that
// cannot be had has no lines.
std::string ReadSourceLine(AssemblyState& state);
// The next call of ReadSourceLine starts at the first line (a pass stopped half-way).
void RewindSource(AssemblyState& state);
// The characters of `line` from the 1-based `position` up to the first one in `stopSet` or ";";
// `position` is left on the character that stopped the scan.
std::string ScanUntil(const std::string& line, int16_t& position, std::string_view stopSet);
// One line cut into its parts.
SourceLineParts ParseSourceLine(const std::string& line);
// The opcode number 0..10 of an upper-case name, -1 for any other text.
int OpcodeIndex(std::string_view name);

// --- Label table and first pass ---

// The one way an assembly fails: lists `message` (the report as the listing shows it, e.g.
// "  <== bad opcode"), sets ok false and, when it is the assembly's first failure, keeps the line,
// the column, the word and the words after "<== " in the result. The caller ends the listing's
// line where the report does.
void FailAssembly(AssemblyState& state, std::string_view message, int line, int column,
                  std::string_view word, bool defineIsLabel = false);
// The 1-based entry number whose name equals `name` exactly, searching from the last; 0: none.
int FindLabel(const AssemblyState& state, std::string_view name);
// Enters a label; false (and the assembly failed, a listing message) when it exists already or
// the table is full. line and column: where the name stands in the source, for the failure; 0 for
// a name that does not come from a source line.
bool AddLabel(AssemblyState& state, std::string_view name, int16_t value, std::string_view text,
              bool isEqu, int line = 0, int column = 0);
void FirstPass(AssemblyState& state);

// --- Defines ---

// Takes the defines of the assembly (see Define).
void SetDefines(AssemblyState& state, const std::vector<Define>& defines);
// The EQU text a define gives the name, nullptr when no define names it.
const std::string* DefineText(const AssemblyState& state, std::string_view name);
// The first pass has seen an EQU of `name` in the source. ForgetSourceEqus: a first pass starts.
void NoteSourceEqu(AssemblyState& state, std::string_view name);
void ForgetSourceEqus(AssemblyState& state);
// Enters the defines the source has no EQU of, in the order given, as the first EQUs of the
// second pass; false (the assembly failed) when the table is full.
bool EnterDefines(AssemblyState& state);
// The defines of names that no operand was given and the source has no EQU of, into the result.
void NoteUnusedDefines(AssemblyState& state);
// The define of the label table's entry `entry` (1-based), nullptr when no define gives it.
const DefineEntry* DefineOfEntry(const AssemblyState& state, int entry);

// --- Second pass and operand encoding ---

void SecondPass(AssemblyState& state);
// Replaces label and EQU names in `text` until nothing changes. False when the text would grow
// beyond MaxSubstitutedLength or the sweeps do not settle (an EQU that refers to itself); the
// text is then left as far as it got. `replaced`, when given, gets the entries put in.
bool SubstituteLabels(const AssemblyState& state, std::string& text, LabelSet* replaced = nullptr);
// The value of an operand text as a 16-bit signed number; on a bad expression, 0 with the
// assembly failed and the report in the listing. column: where the text starts in the current
// source line, to place the failure (0: not known).
int16_t EvaluateOperand(AssemblyState& state, const std::string& text, int column = 0);
// '$' 0, '#' 1, '@' 2, '<' 3.
uint8_t ModeCode(char mode);
// Rounds to the nearest integer, halves to even.
double RoundHalfEven(double x);
// One instruction from the parsed line's opcode and modes, the values, the instruction counter
// and the source line as read, into the result.
void AddInstruction(AssemblyState& state, const std::string& sourceLine);

// --- Listing ---

// Each writes only while the listing is on.
void ListText(AssemblyState& state, std::string_view text);
void ListRight(AssemblyState& state, std::string_view text, int width);  // right-aligned
void ListNumber(AssemblyState& state, int value, int width);
void ListEndLine(AssemblyState& state);
void ListHeading(AssemblyState& state, std::string_view text);  // the text, its end, an empty line
// The sink's pause, when the listing is on and it has one.
void ListPauseAfterError(AssemblyState& state);
// The number the next line of the result's listing will have.
int NextListingLine(const AssemblyState& state);

}  // namespace assembler
