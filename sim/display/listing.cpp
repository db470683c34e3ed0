// The three listing windows below the core map: instructions around an address, or a warrior's
// task list.
#include <string>

#include "asm/redcode.h"
#include "platform/graphics.h"
#include "sim/core.h"
#include "sim/display/display.h"
#include "sim/display/display_text.h"
#include "sim/display/stepping.h"
#include "sim/interactive/settings.h"
#include "tui/keys.h"

namespace sim {

namespace {

// Both layouts fill the same fifteen rows: a listing runs from 320 to 320 + 14 * 10 = 460, a task
// list from 370 - 5 * 10 = 320 to 370 + 9 * 10 = 460. Switching window 2 between them therefore
// leaves no old line behind.
constexpr int16_t WindowLines = 15;
constexpr int16_t ListingTop = 320;
constexpr int16_t LineSpacing = 10;
constexpr int16_t TaskListZero = 370;  // the line of the task that runs next
constexpr int ForwardTasks = 10;
constexpr int BackwardTasks = 5;
// Fields above this are listed as negative, whatever the core size.
constexpr int NegativeAbove = 4000;

// n counts from 1, so the windows start at 0, 200 and 400; the 184-pixel band leaves a gap of 16
// before the next one.
int16_t WindowX(int n) {
    return static_cast<int16_t>((n - 1) * 200);
}

// The line's band in `background`, then its text in white.
void DrawLine(int16_t x, int16_t y, uint8_t background, const std::string& text) {
    // The band has to come first: it erases the line's previous text and would cover the new one
    // if drawn after it.
    platform::SetColor(background);
    platform::OutTextXY(x, y, BlankBar());
    platform::SetColor(platform::White);
    platform::OutTextXY(x, y, text);
}

// The mask keeps the index inside the table, and both characters of a marker are always written,
// so operands line up whatever their mode.
const char* ModeMarker(uint8_t mode) {
    static constexpr const char* markers[4] = {"  ", " #", " @", " <"};
    return markers[mode & 3];
}

// In a core of 8000 cells, 7999 is listed as -1 and 4001 as -3999, while 4000 stays 4000.
std::string FieldText(int16_t v, int coreSize) {
    return std::to_string(v > NegativeAbove ? v - coreSize : v);
}

}  // namespace

// Builds fixed columns: the address takes four characters and a space, and the B operand starts at
// column 16. The address indexes the core directly, so the caller must have wrapped it already.
std::string ListingText(const Battle& battle, int16_t address) {
    const int coreSize = battle.coreSize;
    const CoreCell& cell = battle.core[address];
    const uint8_t opcode = redcode::CodeOpcode(cell.code);
    std::string text = std::to_string(address);
    tui::PadRight(text, 4);
    text += ' ';
    // No instruction has a number above 10; such a cell comes only from a foreign file.
    text += opcode < redcode::OpcodeCount ? redcode::OpcodeNames[opcode] : "???";
    text += ModeMarker(redcode::CodeAMode(cell.code));
    text += FieldText(cell.a, coreSize);
    tui::PadRight(text, 16);
    text += ModeMarker(redcode::CodeBMode(cell.code));
    text += FieldText(cell.b, coreSize);
    return text;
}

void DrawListing(const Battle& battle, int16_t centre, int w, int n) {
    if (!settings.displayOn) return;
    const TaskQueue& queue = battle.queues[w - 1];
    const int coreSize = battle.coreSize;
    // w counts from 1 here, while the queues and colours are indexed from 0.
    const int c = centre == -1 ? queue.entries[queue.current].address : centre;
    const uint8_t highlight = static_cast<uint8_t>(settings.warriorColor[w - 1] & 15);
    for (int i = 0; i < WindowLines; ++i) {
        // The centre is the sixth line, with five cells above it and nine below. The second
        // remainder handles a negative first one: around cell 2 of 8000, the top line is -3, which
        // becomes 7997.
        const int a = ((c - 5 + i) % coreSize + coreSize) % coreSize;
        uint8_t background = platform::Black;
        if (a == c) background = highlight;
        // Tested last, so blue wins when the breakpoint is also the centre; the value -1 matches
        // no line, as a is never negative.
        if (a == display.breakpoint) background = platform::Blue;
        DrawLine(WindowX(n), static_cast<int16_t>(ListingTop + LineSpacing * i), background,
                 ListingText(battle, static_cast<int16_t>(a)));
    }
}

void DrawTaskList(const Battle& battle, int w, int n) {
    const TaskQueue& queue = battle.queues[w - 1];
    const int16_t x = WindowX(n);
    auto line = [x](int j, const std::string& text) {
        DrawLine(x, static_cast<int16_t>(TaskListZero + LineSpacing * j), platform::Black, text);
    };
    auto taskLine = [](int number, int16_t address) {
        std::string text = std::to_string(number);
        tui::PadRight(text, 8);
        return text + std::to_string(address);
    };
    // Counts the tasks listed by both loops together, so that a short queue is not listed twice.
    int shown = 0;
    int j = 0;
    for (int16_t t = queue.current; shown < queue.count && shown < ForwardTasks;
         t = queue.entries[t].next, ++j) {
        line(j, taskLine(++shown, queue.entries[t].address));
    }
    for (; j < ForwardTasks; ++j)
        line(j, "");
    j = -1;
    // Walks backwards from the task before the current one, numbering from the end. With 12 tasks
    // the first loop lists 1 to 10, this one puts 12 and then 11 above them and stops, leaving
    // three rows to blank.
    for (int16_t t = queue.entries[queue.current].prev; shown < queue.count && j >= -BackwardTasks;
         t = queue.entries[t].prev, --j) {
        line(j, taskLine(queue.count + 1 + j, queue.entries[t].address));
        ++shown;
    }
    for (; j >= -BackwardTasks; --j)
        line(j, "");
}

void DrawWindows(const Battle& battle) {
    DrawListing(battle, -1, 1, 1);
    if (display.showTaskList) {
        DrawTaskList(battle, 1, 2);
    } else {
        DrawListing(battle, -1, 2, 2);
    }
    // With a cursor address given as the centre, warrior 1 only supplies the highlight colour.
    DrawListing(battle, display.cursor, 1, 3);
}

}  // namespace sim
