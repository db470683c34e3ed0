/*
 * Draws the toolkit's coloured text, frames and status row, and runs the key loops for menu
 * choices and line editing. The drawing functions work on the platform's current text attribute,
 * so ShowStatus, MenuBar and EditLine remember it on entry and put it back before returning.
 * ShowStatus and MenuBar share BeginStatusLine for the centred row, and AskNumber places an
 * EditLine field behind its prompt there. Colours, status row and insert mode come from the global
 * menus state, and insert mode carries over from one edit to the next.
 */
#include "tui/menus.h"

#include <charconv>

#include "platform/screen.h"
#include "tui/keys.h"

namespace tui {

MenusState menus;

// Each row holds horizontal, vertical, top left, top right, bottom left and bottom right, the
// order DrawFrame indexes; the first row is the single line, the second the double.
const uint8_t FrameStyles[2][6] = {
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
    {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
};

namespace {

constexpr uint8_t Bright = 0x08;

// The mask 0x8F keeps the blink bit and the foreground, so only the three background bits change.
void SetBackground(uint8_t bg) {
    platform::SetTextAttr(static_cast<uint8_t>((platform::TextAttr() & 0x8F) | ((bg & 7) << 4)));
}

void SetBright(bool bright) {
    uint8_t attr = platform::TextAttr();
    platform::SetTextAttr(static_cast<uint8_t>(bright ? attr | Bright : attr & ~Bright));
}

// Starts a status line: column 1 of the status row in the status background, the row cleared,
// and the blanks that centre n shown characters.
void BeginStatusLine(int shown) {
    platform::GotoXY(1, menus.statusRow);
    SetBackground(menus.statusBackground);
    platform::ClearToEndOfRow();
    // A text wider than 80 makes this negative, hence the test before the size conversion.
    int blanks = (80 - shown) / 2;
    if (blanks > 0) platform::WriteText(std::string(static_cast<size_t>(blanks), ' '));
}

void WriteField(const std::string& s, int16_t width) {
    platform::WriteText(s);
    if (static_cast<int>(s.size()) < width)
        platform::WriteText(std::string(static_cast<size_t>(width) - s.size(), ' '));
}

}  // namespace

// The cast keeps characters above 127 from becoming negative and so huge as bit positions.
CharSet CharSetOf(std::string_view characters) {
    CharSet set;
    for (char c : characters)
        set.set(static_cast<uint8_t>(c));
    return set;
}

// A foreground above 15 means blinking: 20 on background 1 with intensity 1 becomes colour 4 plus
// 0x80, then 0x94, then 0x9C. An intensity other than 0 or 1 leaves the bright bit as the
// foreground set it.
void SetColors(uint8_t fg, uint8_t bg, uint8_t intensity) {
    uint8_t attr = platform::TextAttr();
    if (fg <= 15)
        attr = static_cast<uint8_t>((attr & 0x70) | fg);
    else
        attr = static_cast<uint8_t>((attr & 0x70) | (fg % 16) | 0x80);
    attr = static_cast<uint8_t>((attr & 0x8F) | ((bg % 8) << 4));
    if (intensity == 0) attr = static_cast<uint8_t>(attr & ~Bright);
    if (intensity == 1) attr = static_cast<uint8_t>(attr | Bright);
    platform::SetTextAttr(attr);
}

void WriteAt(uint8_t x, uint8_t y, std::string_view s) {
    platform::GotoXY(x, y);
    platform::WriteText(s);
}

void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t style) {
    const uint8_t* chars = FrameStyles[style == 2 ? 1 : 0];
    // Columns between the corners; frames two columns wide or narrower have no horizontal edge to
    // draw.
    int h = x2 - x1 - 1;
    if (h > 0) {
        std::string edge(static_cast<size_t>(h), static_cast<char>(chars[0]));
        WriteAt(static_cast<uint8_t>(x1 + 1), y1, edge);
        WriteAt(static_cast<uint8_t>(x1 + 1), y2, edge);
    }
    std::string vertical(1, static_cast<char>(chars[1]));
    for (int r = y1 + 1; r <= y2 - 1; ++r) {
        WriteAt(x1, static_cast<uint8_t>(r), vertical);
        WriteAt(x2, static_cast<uint8_t>(r), vertical);
    }
    WriteAt(x1, y1, std::string(1, static_cast<char>(chars[2])));
    WriteAt(x2, y1, std::string(1, static_cast<char>(chars[3])));
    WriteAt(x1, y2, std::string(1, static_cast<char>(chars[4])));
    WriteAt(x2, y2, std::string(1, static_cast<char>(chars[5])));
}

void SetCursorShape(uint16_t shape) {
    platform::SetCursorShape(shape);
}

void ShowStatus(std::string_view s) {
    int shown = 0;
    for (char c : s)
        if (c != '!') ++shown;
    uint8_t remembered = platform::TextAttr();
    BeginStatusLine(shown);
    for (size_t i = 0; i < s.size(); ++i) {
        // Brightness is decided anew for each character, so a '!' lights up just the one after it:
        // in "!F1" the F is bright and the 1 is not.
        SetBright(i > 0 && s[i - 1] == '!');
        if (s[i] != '!') platform::WriteChar(static_cast<uint8_t>(s[i]));
    }
    platform::SetTextAttr(remembered);
}

uint8_t MenuBar(std::string_view s) {
    uint8_t remembered = platform::TextAttr();
    SetCursorShape(platform::CursorHidden);
    int shown = 0;
    for (char c : s)
        if (c != '!' && c != '@') ++shown;
    CharSet accepted;
    for (uint8_t k :
         {KeyEnter, KeyEsc, KeyHome, KeyUp, KeyPgUp, KeyLeft, KeyRight, KeyEnd, KeyDown, KeyPgDn})
        accepted.set(k);
    for (int k = KeyF1; k <= KeyF10; ++k)
        accepted.set(static_cast<size_t>(k));
    BeginStatusLine(shown);
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        char p = i > 0 ? s[i - 1] : '\0';
        // A capital, or any character after '!', becomes a bright accepted key. An '@' before a
        // capital shows it as plain text and does not accept it.
        if ((c >= 'A' && c <= 'Z') || p == '!') {
            if (p != '@') {
                accepted.set(static_cast<uint8_t>(c));
                SetBright(true);
            }
        } else {
            SetBright(false);
        }
        if (c != '!' && c != '@') platform::WriteChar(static_cast<uint8_t>(c));
    }
    uint8_t k;
    do {
        k = GetKey();
    } while (!accepted.test(static_cast<uint8_t>(k >= 'a' && k <= 'z' ? k - 32 : k)));
    SetCursorShape(platform::CursorNormal);
    platform::SetTextAttr(remembered);
    return k;
}

// Edits s in place. Trailing blanks go on entry and the text is padded to width on return, also
// after Esc, so callers tell a cancel only by the returned key. Up and Down end the edit too.
uint8_t EditLine(std::string& s, const CharSet& allowed, uint8_t x, uint8_t y, int16_t width) {
    uint8_t remembered = platform::TextAttr();
    SetColors(menus.editForeground, menus.editBackground, menus.editIntensity);
    s = TrimRight(s);
    // Cursor position counted from 1; it ranges up to s.size() + 1, the place after the last
    // character.
    size_t p = 1;
    uint8_t k;
    do {
        SetCursorShape(menus.insertMode ? platform::CursorInsert : platform::CursorNormal);
        platform::GotoXY(x, y);
        // Writing the full width each round wipes the character left at the end by a deletion.
        WriteField(s, width);
        platform::GotoXY(static_cast<int>(x + p - 1), y);
        k = GetKey();
        switch (k) {
            case KeyHome:
                p = 1;
                break;
            case KeyEnd:
                p = s.size() + 1;
                break;
            case KeyIns:
                menus.insertMode = !menus.insertMode;
                break;
            case KeyLeft:
                if (p > 1) --p;
                break;
            case KeyRight:
                if (p <= s.size()) ++p;
                break;
            case KeyBackspace:
                // The position moves first: with p = 3 in "abc", p becomes 2 and index 1, the b,
                // is erased.
                if (p > 1) s.erase(--p - 1, 1);
                break;
            case KeyDel:
                if (p <= s.size()) s.erase(p - 1, 1);
                break;
            case KeyEnter:
            case KeyEsc:
                break;
            default:
                // An empty set allows every printable ASCII character.
                if (allowed.any() && !allowed.test(k)) break;
                if (k < 32 || k > 126) break;
                if (static_cast<int>(s.size()) >= width) break;
                // Past the last character there is nothing to overwrite, so typing appends in
                // either mode.
                if (menus.insertMode || p == s.size() + 1)
                    s.insert(p - 1, 1, static_cast<char>(k));
                else
                    s[p - 1] = static_cast<char>(k);
                ++p;
                break;
        }
    } while (k != KeyEnter && k != KeyEsc && k != KeyUp && k != KeyDown);
    // Shows the final text once more in the caller's colours, brightened, in place of the edit
    // colours.
    platform::GotoXY(x, y);
    platform::SetTextAttr(static_cast<uint8_t>(remembered | Bright));
    WriteField(s, width);
    platform::SetTextAttr(remembered);
    PadRight(s, width);
    SetCursorShape(platform::CursorNormal);
    return k;
}

int32_t AskNumber(std::string_view prompt, int32_t initial) {
    platform::GotoXY(1, menus.statusRow);
    platform::ClearToEndOfRow();
    platform::WriteText(prompt);
    // An initial 0 gives an empty field, and an empty field reads back as 0.
    std::string text = initial != 0 ? std::to_string(initial) : "";
    EditLine(text, CharSetOf("-0123456789"), static_cast<uint8_t>(prompt.size() + 1),
             menus.statusRow, 10);
    // Cuts off the padding EditLine added; without this the full-length check below would fail for
    // shorter numbers.
    std::string_view field = text;
    field = field.substr(0, field.find(' '));
    int32_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be a number: "12-" stops at the minus and gives 0, as does a value too
    // large for 32 bits.
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) return 0;
    // Keeps the low 16 bits as a signed number, so 40000 comes back as -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}

}  // namespace tui
