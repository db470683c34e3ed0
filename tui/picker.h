#pragma once
// The file picker: a name window for a name or wildcard pattern, then a framed list of the
// directory (sub-directories first, matching files after them in order) to choose from.
#include <cstdint>
#include <string>
#include <vector>

namespace tui {

struct FileEntry {
    std::string name;        // as the file system has it
    uint16_t attribute = 0;  // a directory when 0x10 is set (0x11: one not writable)
    bool fileGroup = false;  // listed by the file search: the entries the letter jump looks at
};

// The picker's state, one for the program.
struct PickerState {
    // The remembered directory, ending in "/" (or empty: the current directory); the next
    // PickFile starts there.
    std::string dir;
    // When true, AskFileName leaves its window open for its caller to close.
    bool keepNameWindow = false;
    // The list of the PickFile under way, empty between calls.
    std::vector<FileEntry> entries;
};
extern PickerState picker;

// Sets picker.dir to the current directory with a final "/".
void InitPickDir();

// Asks for a file with `pattern` as the starting text; result is picker.dir followed by the chosen
// name, or empty when the user cancelled. Expects no open window and leaves none.
void PickFile(std::string& result, const std::string& pattern);
// The name window: edits name in place; empty when the user pressed Esc.
void AskFileName(std::string& name);
// The list window: the chosen entry, or nullptr on Esc or an empty list. A lower-case letter
// jumps to the first file whose lower-cased name starts with it or a later character, or to the
// last entry when there is none.
const FileEntry* ChooseEntry(const std::vector<FileEntry>& list, int16_t count);
// A..Z to a..z.
std::string LowerStr(const std::string& s);
// The text an entry shows in the list: 13 columns at most.
std::string DisplayText(const FileEntry& entry);

}  // namespace tui
