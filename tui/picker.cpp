/*
 * Lets the user type a name or wildcard pattern and then walk through directories until a file is
 * chosen or Esc is pressed. PickFile drives it: each pass rebuilds picker.entries, shows the list
 * and, when a directory was chosen, changes picker.dir and goes round again. picker.dir outlives
 * the call, and names are appended to it directly, so it must end in "/" or be empty.
 */
#include "tui/picker.h"

#include "platform/directory.h"
#include "platform/screen.h"
#include "tui/keys.h"
#include "tui/menus.h"
#include "tui/windows.h"

namespace tui {

PickerState picker;

namespace {

constexpr int Columns = 5;
constexpr int Rows = 16;
constexpr int Places = Columns * Rows;
constexpr size_t ItemWidth = 13;
constexpr uint16_t Directory = platform::AttrDirectory;

// A folder is a folder whatever else its attribute says (0x11: one without write permission).
bool IsDirectory(const FileEntry& entry) {
    return (entry.attribute & Directory) != 0;
}

void FreeEntries() {
    std::vector<FileEntry>().swap(picker.entries);
}

struct NameParts {
    std::string dir;   // up to and including the last "/"
    std::string name;  // from there up to the first "."
    std::string ext;   // from that "." on, dot included
};

// The dot is sought after the last slash, so dots in directory names do not count:
// "../src/a.tar.gz" gives "../src/", "a" and ".tar.gz".
NameParts SplitName(const std::string& path) {
    NameParts parts;
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    parts.dir = path.substr(0, start);
    size_t dot = path.find('.', start);
    if (dot == std::string::npos) dot = path.size();
    parts.name = path.substr(start, dot - start);
    parts.ext = path.substr(dot);
    return parts;
}

// Going up: ".." leaves the last directory of picker.dir, unless that is itself ".." (or there is
// none), where it adds one more "../".
void EnterDirectory(const std::string& name) {
    // Works on the text alone: "/usr/lib/" becomes "/usr/" and "src/" becomes empty. "../" grows
    // to "../../", because cutting its last part would lead down instead of up; "/" has nothing to
    // cut and becomes "/../".
    if (name == ".." && !picker.dir.empty() && picker.dir.back() == '/') {
        std::string dir = picker.dir.substr(0, picker.dir.size() - 1);
        size_t slash = dir.rfind('/');
        std::string last = slash == std::string::npos ? dir : dir.substr(slash + 1);
        if (last != ".." && last != "." && !dir.empty()) {
            picker.dir = slash == std::string::npos ? "" : dir.substr(0, slash + 1);
            return;
        }
    }
    picker.dir += name + "/";
}

void ReadDirectoryGroup() {
    platform::SearchRec rec;
    for (bool found = platform::FindFirst(picker.dir + "*", platform::AttrDirectory, rec); found;
         found = platform::FindNext(rec))
        if (rec.name != ".") picker.entries.push_back({rec.name, rec.attr, false});
}

// The files after the directory group, in order of their lower-cased names.
void ReadFileGroup(const std::string& pattern) {
    // An index rather than an iterator, since an insertion may move the vector's storage.
    // Searching from here keeps the files behind the directories; ChooseEntry's letter jump relies
    // on their order.
    size_t groupStart = picker.entries.size();
    platform::SearchRec rec;
    for (bool found = platform::FindFirst(picker.dir + pattern, platform::AttrArchive, rec); found;
         found = platform::FindNext(rec)) {
        std::string key = LowerStr(rec.name);
        auto at = picker.entries.begin() + static_cast<std::ptrdiff_t>(groupStart);
        while (at != picker.entries.end() && LowerStr(at->name) < key)
            ++at;
        picker.entries.insert(at, {rec.name, rec.attr, true});
    }
}

}  // namespace

void InitPickDir() {
    picker.dir = platform::CurrentDirectory();
    if (picker.dir.empty() || picker.dir.back() != '/') picker.dir += '/';
}

std::string LowerStr(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(LowerChar(static_cast<uint8_t>(c)));
    return out;
}

std::string DisplayText(const FileEntry& entry) {
    NameParts parts = SplitName(entry.name);
    std::string item = parts.name;
    if (IsDirectory(entry)) item += '/';
    // A name of the PC's 8 + 3 shape shows as there; a longer one shows as far as it fits.
    if (parts.name.size() <= 8 && parts.ext.size() <= 4) {
        // The slash counts among the 8 columns, so a folder "programs" shows without it, while
        // "src.old" shows as "src/.old".
        if (item.size() > 8) item.resize(8);
        item += parts.ext;
    } else {
        item += parts.ext;
        if (item.size() > ItemWidth) item.resize(ItemWidth);
    }
    // A control character in a name would move the cursor or ring the bell in the list; it is
    // shown as "?" (the name itself is returned unchanged).
    for (char& c : item)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return item;
}

void AskFileName(std::string& name) {
    windows.background = 1;
    windows.title = "File name";
    int y = platform::WhereY() + 1;
    OpenWindow(5, static_cast<uint8_t>(y), 40, 3, 1);
    // 38 columns fit between the borders of the 40-column window. EditLine pads the text to that
    // width, hence the trim; an emptied field ends up the same as Esc.
    uint8_t k = EditLine(name, CharSet(), 6, static_cast<uint8_t>(y + 1), 38);
    name = TrimRight(name);
    if (k == KeyEsc) name.clear();
    windows.background = 1;
    if (!picker.keepNameWindow) PopWindow();
}

const FileEntry* ChooseEntry(const std::vector<FileEntry>& list, int16_t count) {
    windows.background = 1;
    OpenWindow(1, 1, 79, 18, 1);
    int top = 1, bottom = Places, sel = 1;
    const FileEntry* chosen = nullptr;
    uint8_t windowAttr = platform::TextAttr();
    uint8_t k;
    do {
        for (int c = 0; c < Columns; ++c) {
            for (int r = 0; r < Rows; ++r) {
                // The grid fills column by column, which is why Left and Right move by 16: with
                // top 1, the third column's fourth row holds entry 1 + 32 + 3 = 36.
                int number = top + Rows * c + r;
                std::string item;
                platform::SetTextAttr(windowAttr);
                if (number <= count) {
                    item = DisplayText(list[static_cast<size_t>(number - 1)]);
                    if (number == sel) {
                        // Clears the background bits but keeps the text colour and blink: 0x17
                        // becomes 0x07. Noting the entry while drawing makes Enter return the one
                        // highlighted when the key was read.
                        platform::SetTextAttr(static_cast<uint8_t>(windowAttr & 0x8F));
                        chosen = &list[static_cast<size_t>(number - 1)];
                    }
                }
                item.resize(ItemWidth, ' ');
                WriteAt(static_cast<uint8_t>(16 * c + 2), static_cast<uint8_t>(r + 2), item);
            }
        }
        platform::SetTextAttr(windowAttr);
        SetCursorShape(platform::CursorHidden);
        k = GetKey();
        if (k == KeyUp) --sel;
        if (k == KeyDown) ++sel;
        if (k == KeyRight) sel += Rows;
        if (k == KeyLeft) sel -= Rows;
        if (k >= 'a' && k <= 'z') {
            sel = count + 1;
            for (int i = 0; i < count; ++i) {
                const FileEntry& entry = list[static_cast<size_t>(i)];
                if (entry.fileGroup && !entry.name.empty() &&
                    LowerChar(static_cast<uint8_t>(entry.name[0])) >= k) {
                    sel = i + 1;
                    break;
                }
            }
        }
        // The upper clamp must precede the scroll down, or a jump past the end would scroll too
        // far. With 100 entries, Right from 70 gives 86 and the view becomes 7 to 86. An empty
        // list leaves sel at 0, which matches no cell, so chosen stays null.
        if (sel < 1) sel = 1;
        if (sel < top) {
            top = sel;
            bottom = sel + Places - 1;
        }
        if (sel > count) sel = count;
        if (sel > bottom) {
            bottom = sel;
            top = sel - Places + 1;
        }
    } while (k != KeyEnter && k != KeyEsc);
    if (k == KeyEsc) chosen = nullptr;
    SetCursorShape(platform::CursorNormal);
    PopWindow();
    return chosen;
}

void PickFile(std::string& result, const std::string& pattern) {
    std::string name = pattern;
    // Keeps the name window up while the first directory is read; PickFile must then pop it
    // itself, on the cancel path too.
    picker.keepNameWindow = true;
    AskFileName(name);
    if (name.empty()) {
        picker.keepNameWindow = false;
        result.clear();
        PopWindow();
        return;
    }
    NameParts parts = SplitName(name);
    // A typed directory replaces the remembered one and is not added to it.
    if (!parts.dir.empty()) picker.dir = parts.dir;
    if (parts.name.empty()) parts.name = "*";
    // No dot here, so a typed "readme" becomes the pattern "readme*".
    if (parts.ext.empty()) parts.ext = "*";
    bool firstPass = true;
    FileEntry chosen;
    bool escaped;
    do {
        picker.keepNameWindow = false;
        FreeEntries();
        ReadDirectoryGroup();
        ReadFileGroup(parts.name + parts.ext);
        // Must come before ChooseEntry pushes its window, as PopWindow takes the topmost one.
        // Later passes have no name window to remove.
        if (firstPass) PopWindow();
        firstPass = false;
        windows.title = " " + picker.dir + parts.name + parts.ext + " ";
        const FileEntry* entry =
            ChooseEntry(picker.entries, static_cast<int16_t>(picker.entries.size()));
        escaped = entry == nullptr;
        if (!escaped) chosen = *entry;
        if (!escaped && IsDirectory(chosen)) EnterDirectory(chosen.name);
    } while (!escaped && IsDirectory(chosen));
    SetCursorShape(platform::CursorNormal);
    result = escaped ? "" : picker.dir + chosen.name;
    FreeEntries();
}

}  // namespace tui
