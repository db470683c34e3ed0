#include "platform/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/terminal/key_decoder.h"

namespace platform {

namespace {

constexpr int64_t DrawIntervalNs = 16'000'000;        // at most about 60 pictures a second
constexpr std::chrono::milliseconds LookInterval{2};  // how often KeyWaiting looks at the terminal

SCREEN* screen = nullptr;
volatile sig_atomic_t active = 0;
struct termios originalTermios;
char restoreSequence[256];  // what the signal handler writes to give the terminal back
size_t restoreLength = 0;
volatile sig_atomic_t resized = 0;

enum class ColourKind { None, Eight, Sixteen };
ColourKind colours = ColourKind::None;
bool utf8 = false;

uint16_t shown[ScreenColumns * ScreenRows];  // what the terminal shows now
bool redrawAll = true;
bool dirty = true;
int shownCursor = -1;  // curs_set value in effect
int64_t lastDraw = 0;

KeyDecoder decoder;
std::string keys;  // decoded key bytes, oldest first
int64_t lastDecode = 0;
// Raises the keyboard layer's look flag every LookInterval: between looks a battle cycle's key
// test is one load of that flag.
std::thread ticker;
std::mutex tickerMutex;
std::condition_variable tickerWake;
bool tickerStop = false;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// PC colour numbers to the terminal's: blue is 1 on the PC and 4 on the terminal, and so on.
constexpr short pcToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair 0 cannot be set: it is light grey on black, the PC's usual attribute, and the pair number
// of a colour pair is arranged so that this one falls on 0.
short PairOf(int fg, int bg, int foregrounds) {
    return static_cast<short>(bg * foregrounds + (fg ^ 7));
}

void InitColours() {
    colours = ColourKind::None;
    if (!has_colors() || start_color() == ERR) return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 128) {
        colours = ColourKind::Sixteen;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                if (PairOf(fg, bg, 16) != 0)
                    init_pair(PairOf(fg, bg, 16), static_cast<short>(pcToAnsi[fg & 7] + (fg & 8)),
                              pcToAnsi[bg]);
    } else if (COLOR_PAIRS >= 64) {
        colours = ColourKind::Eight;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg)
                if (PairOf(fg, bg, 8) != 0)
                    init_pair(PairOf(fg, bg, 8), pcToAnsi[fg], pcToAnsi[bg]);
    }
}

void Style(uint8_t attribute, attr_t& attrs, short& pair) {
    int fg = attribute & 0x0F, bg = (attribute >> 4) & 7;
    attrs = (attribute & 0x80) ? A_BLINK : A_NORMAL;
    pair = 0;
    switch (colours) {
        case ColourKind::Sixteen:
            pair = PairOf(fg, bg, 16);
            break;
        case ColourKind::Eight:
            pair = PairOf(fg & 7, bg, 8);
            if (fg & 8) attrs |= A_BOLD;
            break;
        case ColourKind::None:
            if (bg != 0) attrs |= A_REVERSE;
            if (fg & 8) attrs |= A_BOLD;
            break;
    }
}

// Without a UTF-8 locale the terminal gets plain ASCII: lines and corners as "-", "|" and "+".
wchar_t AsciiGlyph(uint8_t c) {
    if (c >= 0x20 && c < 0x7F) return c;
    if (c == 0xB3 || c == 0xBA) return '|';
    if (c == 0xC4 || c == 0xCD) return '-';
    if (c >= 0xB4 && c <= 0xDA) return '+';
    if (c >= 0xB0 && c <= 0xB2) return '#';
    if (c >= 0xDB && c <= 0xDF) return '#';
    return c == 0 ? ' ' : '?';
}

void Draw() {
    if (!active) return;
    if (resized) {
        resized = 0;
        struct winsize size;
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) resizeterm(size.ws_row, size.ws_col);
        clearok(curscr, TRUE);
        redrawAll = true;
    }
    const uint16_t* memory = ScreenMemory();
    for (int i = 0; i < ScreenColumns * ScreenRows; ++i) {
        if (!redrawAll && memory[i] == shown[i]) continue;
        shown[i] = memory[i];
        attr_t attrs;
        short pair;
        Style(CellAttribute(memory[i]), attrs, pair);
        uint8_t c = CellCharacter(memory[i]);
        wchar_t glyph[2] = {utf8 ? static_cast<wchar_t>(Cp437ToUnicode(c)) : AsciiGlyph(c), 0};
        cchar_t cell;
        setcchar(&cell, glyph, attrs, pair, nullptr);
        mvadd_wch(i / ScreenColumns, i % ScreenColumns, &cell);
    }
    redrawAll = false;
    uint16_t shape = CursorShape();
    int visibility = (shape & 0x2000) ? 0 : (shape >> 8) < 6 ? 2 : 1;
    if (visibility != shownCursor && curs_set(visibility) != ERR) shownCursor = visibility;
    move(WhereY() - 1, WhereX() - 1);
    refresh();
    dirty = false;
    lastDraw = Now();
}

[[noreturn]] void TerminalGone() {
    StopTerminal();
    std::fprintf(stderr, "%s: the terminal has gone away\n", program_invocation_short_name);
    RunExitCleanups();
    std::exit(1);
}

// Reads what the terminal has sent, waiting at most `timeoutMs` (-1: until something comes),
// and decodes it.
void ReadInput(int timeoutMs) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, timeoutMs);
    char bytes[256];
    ssize_t count = 0;
    if (ready > 0) {
        count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) TerminalGone();
        if (count < 0) count = 0;
    } else if (ready < 0 && errno != EINTR) {
        TerminalGone();
    }
    int64_t now = Now();
    int elapsedMs = static_cast<int>((now - lastDecode) / 1'000'000);
    if (count > 0 || elapsedMs > 0) {
        DecodeKeys(decoder, std::string_view(bytes, static_cast<size_t>(count)), elapsedMs, keys);
        lastDecode = now;
    }
    if (!keys.empty()) KeyLookDue();  // a buffered key must be seen at the next question
}

void Tick() {
    std::unique_lock<std::mutex> lock(tickerMutex);
    while (!tickerStop) {
        tickerWake.wait_for(lock, LookInterval);
        KeyLookDue();
    }
}

void StartTicker() {
    tickerStop = false;
    ticker = std::thread(Tick);
}

void StopTicker() {
    if (!ticker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(tickerMutex);
        tickerStop = true;
    }
    tickerWake.notify_one();
    ticker.join();
}

// Asked while the look flag is up: a buffered key, or the ticker says it is time to look. The
// flag goes down before the look, so a tick during the look is not lost; ReadInput raises it
// again when the look found a key.
bool TerminalKeyWaiting() {
    if (!keys.empty()) return true;
    KeyLookDone();
    ReadInput(0);
    if (dirty && Now() - lastDraw >= DrawIntervalNs) Draw();
    return !keys.empty();
}

uint8_t TerminalReadChar() {
    while (keys.empty()) {
        if (dirty || resized) Draw();
        ReadInput(DecoderTimeout(decoder));
    }
    uint8_t c = static_cast<uint8_t>(keys[0]);
    keys.erase(0, 1);
    return c;
}

const KeyboardBackend terminalKeyboard = {TerminalKeyWaiting, TerminalReadChar, true};

void ScreenChangedHook() {
    dirty = true;
    if (Now() - lastDraw >= DrawIntervalNs) Draw();
}
void PresentHook() {
    if (dirty) Draw();
}
void SuspendHook() {
    if (!active) return;
    Draw();
    def_prog_mode();
    endwin();
}
void ResumeHook() {
    if (!active) return;
    reset_prog_mode();
    clearok(curscr, TRUE);
    redrawAll = true;
    shownCursor = -1;
    decoder = KeyDecoder{};
    keys.clear();
    Draw();
}
void BellHook() {
    if (active) beep();
}

// The terminal is in the shell's mode here: one key is read raw, and what else that key sent (the
// rest of an escape sequence) is swallowed, so that nothing leaks into the program's keys.
bool PauseHook(std::string_view prompt) {
    if (!active) return false;
    std::fprintf(stdout, "\n%.*s", static_cast<int>(prompt.size()), prompt.data());
    std::fflush(stdout);
    struct termios shell;
    if (tcgetattr(STDIN_FILENO, &shell) != 0) return false;
    struct termios raw = shell;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char bytes[64];
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    while (poll(&input, 1, -1) < 0 && errno == EINTR) {
    }
    if (read(STDIN_FILENO, bytes, sizeof bytes) > 0) {
        while (poll(&input, 1, 30) > 0 && read(STDIN_FILENO, bytes, sizeof bytes) > 0) {
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &shell);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return true;
}

const ScreenBackend terminalScreen = {ScreenChangedHook, PresentHook, SuspendHook, ResumeHook,
                                      BellHook};

void TerminalSound(int16_t) {
    if (active) beep();
}
void TerminalNoSound() {}
void TerminalDelay(int16_t ms) {
    PresentHook();
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const SpeakerBackend terminalSpeaker = {TerminalSound, TerminalNoSound, TerminalDelay};

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};
struct sigaction previous[NSIG];

// Only async-signal-safe calls: the sequence that leaves the full-screen mode, then the saved
// terminal settings; then the signal goes on to what handled it before.
void OnSignal(int sig) {
    if (active) {
        active = 0;
        [[maybe_unused]] ssize_t ignored = write(STDOUT_FILENO, restoreSequence, restoreLength);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &originalTermios);
    }
    sigaction(sig, &previous[sig], nullptr);
    raise(sig);
}

void OnResize(int) {
    resized = 1;
}

void AppendCapability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
    size_t length = std::strlen(value);
    if (restoreLength + length >= sizeof restoreSequence) return;
    std::memcpy(restoreSequence + restoreLength, value, length);
    restoreLength += length;
}

void InstallSignals() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : handledSignals)
        sigaction(sig, &action, nullptr);
    struct sigaction resize = {};
    resize.sa_handler = OnResize;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
}

// Taken before ncurses puts in handlers of its own (which would end with status 1), so that a
// signal ends the program the way it would without the terminal.
void SaveSignals() {
    for (int sig : handledSignals)
        sigaction(sig, nullptr, &previous[sig]);
}

void RestoreSignals() {
    for (int sig : handledSignals)
        sigaction(sig, &previous[sig], nullptr);
}

[[noreturn]] void Refuse(const char* why) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why);
    std::exit(1);
}

}  // namespace

void StartTerminal() {
    if (active) return;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        Refuse("needs a terminal: standard input and output must be a terminal");
    std::setlocale(LC_ALL, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    tcgetattr(STDIN_FILENO, &originalTermios);
    SaveSignals();
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        const char* term = std::getenv("TERM");
        std::string why =
            std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
        Refuse(why.c_str());
    }
    if (COLS < ScreenColumns || LINES < ScreenRows) {
        int width = COLS, height = LINES;
        endwin();
        delscreen(screen);
        screen = nullptr;
        char why[160];
        std::snprintf(why, sizeof why,
                      "needs a terminal of at least 80 x 25 characters; this one is %d x %d", width,
                      height);
        Refuse(why);
    }
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // the sequences are decoded here, into PC keys
    InitColours();
    restoreLength = 0;
    AppendCapability("sgr0");
    AppendCapability("cnorm");
    AppendCapability("rmcup");
    SetVideoMode(colours == ColourKind::None ? 7 : 3);
    active = 1;
    redrawAll = true;
    dirty = true;
    shownCursor = -1;
    lastDecode = Now();
    InstallSignals();
    StartTicker();
    AddExitCleanup(StopTerminal);
    std::atexit(StopTerminal);
    UseScreen(&terminalScreen);
    UseKeyboard(&terminalKeyboard);
    UseSpeaker(&terminalSpeaker);
    UseChildPause(PauseHook);
    Draw();
}

void StopTerminal() {
    if (!active || screen == nullptr) return;
    active = 0;
    StopTicker();
    UseScreen(nullptr);
    UseKeyboard(nullptr);
    UseSpeaker(nullptr);
    UseChildPause(nullptr);
    curs_set(1);
    endwin();
    delscreen(screen);
    screen = nullptr;
    RestoreSignals();
}

}  // namespace platform
