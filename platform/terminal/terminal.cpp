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

enum class ColourKind { None, Eight, Sixteen };

// The terminal, one for the program: what was taken over and must be given back, what it shows,
// the keys it sent, and the ticker thread. Besides the program's thread, the signal handlers use
// the first group (with async-signal-safe calls only), the ticker its own members.
struct {
    SCREEN* screen = nullptr;          // ncurses' screen while the terminal is taken
    volatile sig_atomic_t active = 0;  // taken; the signal handler gives it back and clears this
    struct termios originalTermios;    // the settings found at start
    char restoreSequence[256];         // what the signal handler writes to give the terminal back
    size_t restoreLength = 0;
    struct sigaction previous[NSIG];    // the handlers before ours, which a signal goes on to
    volatile sig_atomic_t resized = 0;  // set by SIGWINCH: the size is asked before the next draw

    ColourKind colours = ColourKind::None;       // what the terminal can show
    bool utf8 = false;                           // the locale's characters are UTF-8
    uint16_t shown[ScreenColumns * ScreenRows];  // what the terminal shows now
    bool redrawAll = true;  // every cell is drawn next time, not only those that changed
    bool dirty = true;      // the screen memory changed since the last draw
    int shownCursor = -1;   // curs_set value in effect
    int64_t lastDraw = 0;   // when the last draw was, in steady nanoseconds

    KeyDecoder decoder;
    std::string keys;        // decoded key bytes, oldest first
    int64_t lastDecode = 0;  // when the decoder was last given the time, in steady nanoseconds

    // Raises the keyboard layer's look flag every LookInterval: between looks a battle cycle's
    // key test is one load of that flag.
    std::thread ticker;
    std::mutex tickerMutex;
    std::condition_variable tickerWake;
    bool tickerStop = false;
} terminal;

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
    terminal.colours = ColourKind::None;
    if (!has_colors() || start_color() == ERR) return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 128) {
        terminal.colours = ColourKind::Sixteen;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                if (PairOf(fg, bg, 16) != 0)
                    init_pair(PairOf(fg, bg, 16), static_cast<short>(pcToAnsi[fg & 7] + (fg & 8)),
                              pcToAnsi[bg]);
    } else if (COLOR_PAIRS >= 64) {
        terminal.colours = ColourKind::Eight;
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
    switch (terminal.colours) {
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
    if (!terminal.active) return;
    if (terminal.resized) {
        terminal.resized = 0;
        struct winsize size;
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) resizeterm(size.ws_row, size.ws_col);
        clearok(curscr, TRUE);
        terminal.redrawAll = true;
    }
    const uint16_t* memory = ScreenMemory();
    for (int i = 0; i < ScreenColumns * ScreenRows; ++i) {
        if (!terminal.redrawAll && memory[i] == terminal.shown[i]) continue;
        terminal.shown[i] = memory[i];
        attr_t attrs;
        short pair;
        Style(CellAttribute(memory[i]), attrs, pair);
        uint8_t c = CellCharacter(memory[i]);
        wchar_t glyph[2] = {terminal.utf8 ? static_cast<wchar_t>(Cp437ToUnicode(c)) : AsciiGlyph(c),
                            0};
        cchar_t cell;
        setcchar(&cell, glyph, attrs, pair, nullptr);
        mvadd_wch(i / ScreenColumns, i % ScreenColumns, &cell);
    }
    terminal.redrawAll = false;
    uint16_t shape = CursorShape();
    int visibility = (shape & 0x2000) ? 0 : (shape >> 8) < 6 ? 2 : 1;
    if (visibility != terminal.shownCursor && curs_set(visibility) != ERR)
        terminal.shownCursor = visibility;
    move(WhereY() - 1, WhereX() - 1);
    refresh();
    terminal.dirty = false;
    terminal.lastDraw = Now();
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
    int elapsedMs = static_cast<int>((now - terminal.lastDecode) / 1'000'000);
    if (count > 0 || elapsedMs > 0) {
        DecodeKeys(terminal.decoder, std::string_view(bytes, static_cast<size_t>(count)), elapsedMs,
                   terminal.keys);
        terminal.lastDecode = now;
    }
    if (!terminal.keys.empty()) KeyLookDue();  // a buffered key must be seen at the next question
}

void Tick() {
    std::unique_lock<std::mutex> lock(terminal.tickerMutex);
    while (!terminal.tickerStop) {
        terminal.tickerWake.wait_for(lock, LookInterval);
        KeyLookDue();
    }
}

void StartTicker() {
    terminal.tickerStop = false;
    terminal.ticker = std::thread(Tick);
}

void StopTicker() {
    if (!terminal.ticker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(terminal.tickerMutex);
        terminal.tickerStop = true;
    }
    terminal.tickerWake.notify_one();
    terminal.ticker.join();
}

// Asked while the look flag is up: a buffered key, or the ticker says it is time to look. The
// flag goes down before the look, so a tick during the look is not lost; ReadInput raises it
// again when the look found a key.
bool TerminalKeyWaiting() {
    if (!terminal.keys.empty()) return true;
    KeyLookDone();
    ReadInput(0);
    if (terminal.dirty && Now() - terminal.lastDraw >= DrawIntervalNs) Draw();
    return !terminal.keys.empty();
}

uint8_t TerminalReadChar() {
    while (terminal.keys.empty()) {
        if (terminal.dirty || terminal.resized) Draw();
        ReadInput(DecoderTimeout(terminal.decoder));
    }
    uint8_t c = static_cast<uint8_t>(terminal.keys[0]);
    terminal.keys.erase(0, 1);
    return c;
}

const KeyboardBackend terminalKeyboard = {TerminalKeyWaiting, TerminalReadChar, true};

void ScreenChangedHook() {
    terminal.dirty = true;
    if (Now() - terminal.lastDraw >= DrawIntervalNs) Draw();
}
void PresentHook() {
    if (terminal.dirty) Draw();
}
void SuspendHook() {
    if (!terminal.active) return;
    Draw();
    def_prog_mode();
    endwin();
}
void ResumeHook() {
    if (!terminal.active) return;
    reset_prog_mode();
    clearok(curscr, TRUE);
    terminal.redrawAll = true;
    terminal.shownCursor = -1;
    terminal.decoder = KeyDecoder{};
    terminal.keys.clear();
    Draw();
}
void BellHook() {
    if (terminal.active) beep();
}

// The terminal is in the shell's mode here: one key is read raw, and what else that key sent (the
// rest of an escape sequence) is swallowed, so that nothing leaks into the program's keys.
bool PauseHook(std::string_view prompt) {
    if (!terminal.active) return false;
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
    if (terminal.active) beep();
}
void TerminalNoSound() {}
void TerminalDelay(int16_t ms) {
    PresentHook();
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const SpeakerBackend terminalSpeaker = {TerminalSound, TerminalNoSound, TerminalDelay};

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};

// Only async-signal-safe calls: the sequence that leaves the full-screen mode, then the saved
// terminal settings; then the signal goes on to what handled it before.
void OnSignal(int sig) {
    if (terminal.active) {
        terminal.active = 0;
        [[maybe_unused]] ssize_t ignored =
            write(STDOUT_FILENO, terminal.restoreSequence, terminal.restoreLength);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal.originalTermios);
    }
    sigaction(sig, &terminal.previous[sig], nullptr);
    raise(sig);
}

void OnResize(int) {
    terminal.resized = 1;
}

void AppendCapability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
    size_t length = std::strlen(value);
    if (terminal.restoreLength + length >= sizeof terminal.restoreSequence) return;
    std::memcpy(terminal.restoreSequence + terminal.restoreLength, value, length);
    terminal.restoreLength += length;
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
        sigaction(sig, nullptr, &terminal.previous[sig]);
}

void RestoreSignals() {
    for (int sig : handledSignals)
        sigaction(sig, &terminal.previous[sig], nullptr);
}

[[noreturn]] void Refuse(const char* why) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why);
    std::exit(1);
}

}  // namespace

void StartTerminal() {
    if (terminal.active) return;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        Refuse("needs a terminal: standard input and output must be a terminal");
    std::setlocale(LC_ALL, "");
    terminal.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    tcgetattr(STDIN_FILENO, &terminal.originalTermios);
    SaveSignals();
    terminal.screen = newterm(nullptr, stdout, stdin);
    if (terminal.screen == nullptr) {
        const char* term = std::getenv("TERM");
        std::string why =
            std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
        Refuse(why.c_str());
    }
    if (COLS < ScreenColumns || LINES < ScreenRows) {
        int width = COLS, height = LINES;
        endwin();
        delscreen(terminal.screen);
        terminal.screen = nullptr;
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
    terminal.restoreLength = 0;
    AppendCapability("sgr0");
    AppendCapability("cnorm");
    AppendCapability("rmcup");
    SetVideoMode(terminal.colours == ColourKind::None ? 7 : 3);
    terminal.active = 1;
    terminal.redrawAll = true;
    terminal.dirty = true;
    terminal.shownCursor = -1;
    terminal.lastDecode = Now();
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
    if (!terminal.active || terminal.screen == nullptr) return;
    terminal.active = 0;
    StopTicker();
    UseScreen(nullptr);
    UseKeyboard(nullptr);
    UseSpeaker(nullptr);
    UseChildPause(nullptr);
    curs_set(1);
    endwin();
    delscreen(terminal.screen);
    terminal.screen = nullptr;
    RestoreSignals();
}

}  // namespace platform
