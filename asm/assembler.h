#pragma once
// The Redcode assembler: a warrior source (".red") in, the assembled warrior (the records of a
// ".rec" file) out, in two passes over the source with a label table. An assembly is one call:
// everything it knows lives in that call, so assemblies may run at once on any threads. Failures
// of the source are reported in the result and the listing, never by throwing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/replace_file.h"

// `asm` is a C++ keyword, so the assembler's folder asm/ has the namespace `assembler`.
namespace assembler {

// One -D NAME=VALUE. `value` is operand text, as it would stand after EQU.
//
// An EQU of that name in the source gets `value` as its text instead of its own; a name the source
// has no EQU of is entered as if "NAME EQU value" stood as the source's first line (without
// changing the line numbers of the source's lines). A define whose name is an instruction label
// of the source fails the assembly with AssemblyFailure::defineIsLabel set. Names compare as the
// label table compares them: case kept, the first 15 characters; of two defines of one name the
// later counts; one without a name is left out. `value` is read as the operand of an EQU line is,
// so "2 * 3" gives the text "2", as in the source.
struct Define {
    std::string name;
    std::string value;
};

// Where a listing goes as it is made: the program's text screen, captured text, standard output.
// Every call gets `context`.
struct ListingSink {
    void* context = nullptr;
    void (*writeText)(void* context, std::string_view text) = nullptr;  // nullptr: no sink
    void (*endLine)(void* context) = nullptr;
    // Called when a listed assembly has failed, after its error report and before the closing
    // "<==end of assemble", so that a screen can hold the report until it is read. nullptr: none.
    void (*pauseAfterError)(void* context) = nullptr;
};
// The command line's sink: standard output, where source lines keep their tabs and show any other
// control byte as \xNN rather than send it to the terminal.
ListingSink StandardOutputSink();

// The language of a source. Korvex is this assembler's own; Pmars is the '88 dialect the hills'
// warriors are written in: in-file FOR/ROF blocks, EQU as text, predefined names such as CORESIZE,
// ;assert, operands split only by commas, 64-bit integer arithmetic.
enum class Dialect { Korvex, Pmars };
// "korvex" or "pmars".
const char* DialectName(Dialect dialect);
// What a define's name cannot be, as the dialect reads the word in any case: "an opcode"
// (DAT .. SPL; under Pmars also the '94 opcodes) or "a directive" (EQU, END; under Pmars also
// FOR, ROF, ORG, PIN); nullptr for any other name.
const char* ReservedWordKind(std::string_view name, Dialect dialect);
// The dialect of a name DialectName gives; false for any other text.
bool ParseDialect(std::string_view name, Dialect& dialect);

// What the Pmars dialect's predefined names CORESIZE, MAXPROCESSES, MAXCYCLES and ROUNDS read: the
// numbers of the run the warrior is assembled for. The value of every operand is also reduced
// modulo coreSize there. The Korvex dialect has no use for them.
struct RunValues {
    int32_t coreSize = 8000;
    int32_t maxTasks = 800;
    int32_t cycles = 80000;
    int32_t rounds = 1;  // battles per pair
};

struct AssemblyInput {
    // The source file, read when sourceText is nullptr. It names the source in messages, and the
    // assembled file is this name with its last character replaced by 'c' (AssembledName).
    std::string sourceName;
    const std::string* sourceText = nullptr;  // the source's bytes, read instead of the file
    std::vector<Define> defines;
    bool listing = false;  // list the assembly
    // Where the listing goes as it is made; without a writeText, into AssemblyResult::listing.
    ListingSink sink;
    Dialect dialect = Dialect::Korvex;
    RunValues run;  // for the Pmars dialect
};

// One instruction line of the assembled file.
struct Instruction {
    uint8_t code = 0;        // redcode::PackCode of the opcode and both modes
    int16_t a = 0;           // the A value, relative to the instruction's own place
    int16_t b = 0;           // the B value
    int16_t number = 0;      // the instruction number (the statement slot, END lines counted)
    std::string sourceLine;  // the source line as read (cut to 255 characters)
    // The instruction's line in AssemblyResult::listing (the second pass's); -1 when the listing
    // was not kept there.
    int listingLine = -1;
};

// An instruction label: its name (at most 15 characters, case kept) and the 1-based number of the
// instruction it names.
struct Label {
    std::string name;
    int16_t index = 0;
};

// Why an assembly failed.
struct AssemblyFailure {
    int line = 0;        // 1-based line of the source file or text; 0 when it is not a line's fault
    int column = 0;      // 1-based column in that line of the offending field; 0 when not known
    std::string reason;  // the listing's words, without "<== ", e.g. "bad expression"
    // The source's word at fault, as written: the label (a define names it, it exists already, the
    // table is full), the opcode, or the operand text; empty when no word of a line is at fault.
    std::string word;
    bool defineIsLabel = false;  // a define names an instruction label of the source
    // For a bad expression: the first name the operand still holds once the labels and EQU texts
    // are put in, which is therefore not defined there ("bmb"); empty when the expression is bad
    // for another reason.
    std::string undefinedName;
    // The define at fault, "NAME=VALUE" as given, when the failure comes from its value: the
    // undefined name stands in the define's text, or that text is no expression of its own.
    std::string define;
};

// Why the source file could not be had: the system's error number and what failed.
struct SourceError {
    int errnoValue = 0;     // 0: the source was read
    const char* what = "";  // "cannot open" or "cannot read"
};

// Something the Pmars dialect accepts but a player should know of (labels left pending, a line
// dropped as a redefinition inside a FOR block, a start outside the program). It does not fail the
// assembly.
struct AssemblyWarning {
    int line = 0;    // 1-based source line; 0 when it is not a line's
    int column = 0;  // 1-based column; 0 when not known
    std::string text;
};

struct AssemblyResult {
    bool ok = false;
    // The source file could not be opened or read: nothing was assembled and nothing listed.
    SourceError sourceError;
    // The instruction lines in order; after a failure, those assembled before it.
    std::vector<Instruction> instructions;
    int16_t start = 1;      // 1-based instruction where the warrior starts
    int16_t lineCount = 0;  // the statement slots as the last pass left them (END lines counted)
    std::vector<Label> labels;         // the instruction labels, in the order of the source
    std::vector<std::string> listing;  // the listing's lines, when listed without a sink
    AssemblyFailure failure;           // the first failure, when ok is false
    // The warnings, in the order found. The Korvex dialect gives one only, for a warrior of no
    // instructions, which the Pmars dialect gives too.
    std::vector<AssemblyWarning> warnings;
    // The names of the defines the assembly had no use for, as given, in the order given: the
    // source has no EQU of the name and no operand names it, not even through an EQU text (a
    // typo, as a rule). Known only of an assembly that succeeded; empty after a failure.
    std::vector<std::string> unusedDefines;
    // The text of the source's ";name" and ";author" lines (Pmars dialect), blanks around it
    // removed; empty when it has none.
    std::string name;
    std::string author;
};

// Assembles the source. A source file is read whole before anything is listed; one that cannot be
// opened or read gives a result with ok false and sourceError set.
AssemblyResult Assemble(const AssemblyInput& input);
// The source file of the assembly could not be opened or read.
inline bool SourceUnread(const AssemblyResult& result) {
    return result.sourceError.errnoValue != 0;
}
// When the source could not be had, ends the program with its run-time error, as the command line
// and the menu report it: "Runtime error 2: cannot open NAME: No such file or directory".
void EndIfSourceUnread(const std::string& sourceName, const AssemblyResult& result);

// The assembled file's bytes: one CR LF line per instruction ("code a b   --> n : source line"),
// then the closing line "255 start start". A failed assembly gives the lines assembled before the
// failure and its closing line.
std::string RecordText(const AssemblyResult& result);

// sourceName with its last character replaced by 'c'.
std::string AssembledName(const std::string& sourceName);

// --- The assembled file on disk ---

// The assembled file in the making: written beside the source as a replacement, renamed over the
// old file when complete, so that a failed write leaves the file as it was before.
struct AssembledFile {
    std::string name;  // AssembledName of the source
    platform::Replacement replacement;
};
// Opens the assembled file of `sourceName` for writing, before the source is read, so that a file
// that cannot be made is said first. A file that cannot be made, or that is the source itself by
// another name, ends the program with a run-time error.
AssembledFile CreateAssembledFile(const std::string& sourceName);
// Writes the result's bytes and puts the file in place; a failed write ends the program with a
// run-time error.
void WriteAssembledFile(AssembledFile& file, const AssemblyResult& result);
// CreateAssembledFile, Assemble and WriteAssembledFile: a failed assembly writes its partial file;
// a source that could not be had writes none.
AssemblyResult AssembleToFile(const AssemblyInput& input);

// Assembles without the listing (input.listing aside) and, when that fails, once more with the
// listing to input.sink, so that a failed warrior shows its report; the result is the last
// assembly's; a source that could not be had is not listed, the first result says why. toFile:
// the first assembly writes the assembled file (AssembleToFile).
// beforeListing, when given, runs between the two (the screen makes room for the listing).
AssemblyResult AssembleOrList(AssemblyInput input, bool toFile = false,
                              void (*beforeListing)() = nullptr);

}  // namespace assembler
