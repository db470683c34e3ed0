#pragma once
// The Redcode assembler: a warrior source (".red") in, an assembled warrior file (".rec") out, in
// two passes over the source with a label table. All state is module-wide and lives for one
// assembly; the passes report through AssemblyOk and the listing, never by throwing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `asm` is a C++ keyword, so the assembler's folder asm/ has the namespace `assembler`.
namespace assembler {

constexpr int MaxLineLength = 255;          // longer source lines are cut here
constexpr int LabelCapacity = 100;          // instruction labels and EQU names together
constexpr int MaxLabelLength = 15;          // a longer label is stored cut
constexpr int MaxEquTextLength = 50;        // a longer EQU text is stored cut
constexpr int MaxSubstitutedLength = 254;   // leaves room for the evaluator's terminator
constexpr int MaxSubstitutionSweeps = 256;  // more than any text of 254 characters can need

// --- Source line scanner ---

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
extern SourceLineParts ParsedLine;

// The source file that ReadSourceLine opens.
extern std::string SourceName;
// The 1-based number of the line ReadSourceLine returned last in this reading of the source; 0
// before the first.
extern int SourceLineNumber;

// Read the source from this text instead of the file SourceName (which still names it, e.g. for
// OutputName); nullptr: back to reading the file. The text must outlive the assemblies that read
// it. Setting it closes a source left open.
void SetSourceText(const std::string* text);
// The next line of SourceName (or of the source text), at most 255 characters, CR LF or LF
// removed; a line shorter than 4 characters gets 6 blanks appended. The empty text means end of
// file, after which the file is closed and the next call reads it again from the start. A file
// that cannot be opened or read ends the program with a run-time error.
std::string ReadSourceLine();
// Closes the source file (or ends the reading of the text) if a stopped pass left it open.
void CloseSourceFile();

// The characters of `line` from the 1-based `position` up to the first one in `stopSet` or ";";
// `position` is left on the character that stopped the scan.
std::string ScanUntil(const std::string& line, int16_t& position, std::string_view stopSet);
// Fills ParsedLine from one line.
void ParseSourceLine(const std::string& line);
// The opcode number 0..10 of an upper-case name, -1 for any other text.
int OpcodeIndex(std::string_view name);

// --- Label table and first pass ---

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
extern LabelTableState LabelTable;

extern int16_t InstructionCounter;  // the current statement slot, counted from 1
extern bool AssemblyOk;             // false from the first error on
extern bool ListingEnabled;         // set by the caller: write the listing

// Why the last assembly failed (valid after AssemblyOk is false; cleared by the next assembly).
struct AssemblyFailure {
    int line = 0;        // 1-based line of the source file or text; 0 when it is not a line's fault
    int column = 0;      // 1-based column in that line of the offending field; 0 when not known
    std::string reason;  // the listing's words, without "<== ", e.g. "bad expression"
    bool defineIsLabel = false;  // a define names an instruction label of the source
};
const AssemblyFailure& LastFailure();
// The one way an assembly fails: lists `message` (the report as the listing shows it, e.g.
// "  <== bad opcode"), sets AssemblyOk false and, when it is the assembly's first failure, keeps
// the line, the column and the words after "<== " for LastFailure. The caller ends the listing's
// line where the report does.
void FailAssembly(std::string_view message, int line, int column, bool defineIsLabel = false);
// Forgets the last failure (an assembly starts).
void ClearFailure();

// The 1-based entry number whose name equals `name` exactly, searching from the last; 0: none.
int FindLabel(std::string_view name);
// Enters a label; false (and AssemblyOk false, a listing message) when it exists already or the
// table is full. line and column: where the name stands in the source, for LastFailure; 0 for a
// name that does not come from a source line.
bool AddLabel(std::string_view name, int16_t value, std::string_view text, bool isEqu, int line = 0,
              int column = 0);
void FirstPass();

// --- Defines ---

// One -D NAME=VALUE. `value` is operand text, as it would stand after EQU.
struct Define {
    std::string name;
    std::string value;
};
// The defines of the following assemblies: an EQU of that name in the source gets `value` as its
// text instead of its own; a name the source has no EQU of is entered as if "NAME EQU value"
// stood as the source's first line (without changing the line numbers of the source's lines). A
// define whose name is an instruction label of the source fails the assembly with
// AssemblyFailure::defineIsLabel set. Empty vector: none (today's behaviour, byte for byte).
// Names compare as the label table compares them: case kept, the first 15 characters; of two
// defines of one name the later counts; one without a name is left out. `value` is read as the
// operand of an EQU line is, so "2 * 3" gives the text "2", as in the source.
void SetDefines(std::vector<Define> defines);
// The EQU text a define gives the name, nullptr when no define names it.
const std::string* DefineText(std::string_view name);
// The first pass has seen an EQU of `name` in the source. ForgetSourceEqus: a first pass starts.
void NoteSourceEqu(std::string_view name);
void ForgetSourceEqus();
// Enters the defines the source has no EQU of, in the order given, as the first EQUs of the
// second pass; false (the assembly failed) when the table is full.
bool EnterDefines();

// --- Second pass and operand encoding ---

extern int16_t StartIndex;  // 1-based instruction where the warrior starts
extern int16_t AValue;
extern int16_t BValue;
extern int32_t RecordCount;  // instruction lines written to the output file

// Starts an assembly of SourceName: empties the label table and the last failure, creates the
// output file.
void BeginAssembly();
void SecondPass();
// Replaces label and EQU names in `text` until nothing changes. False when the text would grow
// beyond MaxSubstitutedLength or the sweeps do not settle (an EQU that refers to itself); the
// text is then left as far as it got.
bool SubstituteLabels(std::string& text);
// The value of an operand text as a 16-bit signed number; on a bad expression, 0 with AssemblyOk
// false and the report in the listing. column: where the text starts in the current source line,
// to place the failure (0: not known).
int16_t EvaluateOperand(const std::string& text, int column = 0);
// '$' 0, '#' 1, '@' 2, '<' 3.
uint8_t ModeCode(char mode);
// Rounds to the nearest integer, halves to even.
double RoundHalfEven(double x);

// Assembles sourceName (which ends in ".red") into the same name ending in ".rec". lineCount
// receives InstructionCounter as the last pass left it. Set ListingEnabled before, read
// AssemblyOk after.
void AssembleWarrior(const std::string& sourceName, int16_t& lineCount);
// The same assembly with the assembled file's text in recordText instead of on disk; OutputName
// still names the file it would be, for messages.
void AssembleWarriorToText(const std::string& sourceName, int16_t& lineCount,
                           std::string& recordText);
// Assembles without the listing and, when that fails, once more with it, so that a failed
// warrior shows its report. Returns whether the first assembly succeeded; ListingEnabled is false
// after. recordText nullptr: the assembled file is written; else its text goes there and nothing
// is written. beforeListing, when given, runs between the two (the screen makes room for it).
bool AssembleOrList(const std::string& sourceName, int16_t& lineCount,
                    std::string* recordText = nullptr, void (*beforeListing)() = nullptr);
// sourceName with its last character replaced by 'c'.
std::string AssembledName(const std::string& sourceName);

// --- Assembled warrior file ---

extern std::string OutputName;
// Where the assembled warrior goes: nullptr (the default) the file OutputName, else the text given,
// and nothing is written to disk. The text receives exactly the bytes the file would.
void SetOutputText(std::string* text);
// Opens OutputName for writing, or empties the output text.
void CreateOutputFile();
// One instruction line from ParsedLine's opcode and modes, AValue, BValue, InstructionCounter and
// the source line as read.
void WriteRecord(const std::string& sourceLine);
// "255 StartIndex StartIndex", then closes the file.
void WriteClosingLine();

// --- Listing ---

// Where the listing goes: the program's text screen, or standard output by default.
struct ListingSink {
    void (*writeText)(std::string_view text);
    void (*endLine)();
    // Called when a listed assembly has failed, after its error report and before the closing
    // "<==end of assemble", so that a screen can hold the report until it is read. nullptr: none.
    void (*pauseAfterError)() = nullptr;
};
// nullptr: back to standard output.
void SetListingSink(const ListingSink* sink);
// Each writes only while ListingEnabled is set.
void ListText(std::string_view text);
void ListRight(std::string_view text, int width);  // right-aligned in at least `width` columns
void ListNumber(int value, int width);
void ListEndLine();
void ListHeading(std::string_view text);  // the text, its line end and an empty line
// The sink's pause, when the listing is on and it has one.
void ListPauseAfterError();

}  // namespace assembler
