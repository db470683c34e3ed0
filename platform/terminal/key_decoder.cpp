#include "platform/terminal/key_decoder.h"

#include <cstdint>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr char Esc = 0x1B;

// Second codes of the PC keyboard.
enum Scan : uint8_t {
    ScanShiftTab = 15,
    ScanF1 = 59,
    ScanHome = 71,
    ScanUp = 72,
    ScanPgUp = 73,
    ScanLeft = 75,
    ScanRight = 77,
    ScanEnd = 79,
    ScanDown = 80,
    ScanPgDn = 81,
    ScanIns = 82,
    ScanDel = 83,
    ScanShiftF1 = 84,
    ScanCtrlF1 = 94,
    ScanAltF1 = 104,
    ScanF11 = 133,
    ScanF12 = 134,
};

// What the modifier parameter of a sequence (2 Shift, 3 Alt, 5 Ctrl ...) makes of a key.
uint8_t Modified(uint8_t scan, int modifier) {
    int bits = modifier - 1;  // 1 Shift, 2 Alt, 4 Ctrl
    if (bits <= 0) return scan;
    if (scan >= ScanF1 && scan < ScanF1 + 10) {
        int f = scan - ScanF1;
        if (bits & 4) return static_cast<uint8_t>(ScanCtrlF1 + f);
        if (bits & 2) return static_cast<uint8_t>(ScanAltF1 + f);
        return static_cast<uint8_t>(ScanShiftF1 + f);
    }
    if ((bits & 4) == 0) return scan;
    switch (scan) {
        case ScanLeft:
            return 115;
        case ScanRight:
            return 116;
        case ScanEnd:
            return 117;
        case ScanPgDn:
            return 118;
        case ScanHome:
            return 119;
        case ScanPgUp:
            return 132;
        case ScanUp:
            return 141;
        case ScanDown:
            return 145;
        default:
            return scan;
    }
}

uint8_t LetterKey(char final) {
    switch (final) {
        case 'A':
            return ScanUp;
        case 'B':
            return ScanDown;
        case 'C':
            return ScanRight;
        case 'D':
            return ScanLeft;
        case 'H':
            return ScanHome;
        case 'F':
            return ScanEnd;
        case 'P':
            return ScanF1;
        case 'Q':
            return ScanF1 + 1;
        case 'R':
            return ScanF1 + 2;
        case 'S':
            return ScanF1 + 3;
        case 'Z':
            return ScanShiftTab;
        default:
            return 0;
    }
}

uint8_t TildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return ScanHome;
        case 2:
            return ScanIns;
        case 3:
            return ScanDel;
        case 4:
        case 8:
            return ScanEnd;
        case 5:
            return ScanPgUp;
        case 6:
            return ScanPgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return static_cast<uint8_t>(ScanF1 + number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return static_cast<uint8_t>(ScanF1 + 5 + number - 17);
        case 23:
            return ScanF11;
        case 24:
            return ScanF12;
        default:
            return 0;
    }
}

void Extended(std::string& keys, uint8_t scan) {
    if (scan == 0) return;  // a sequence with no PC key: dropped
    keys += '\0';
    keys += static_cast<char>(scan);
}

// Decodes one key from the front of `in`. Returns the bytes used, or 0 when `in` holds only the
// start of a key and more bytes may follow.
size_t DecodeOne(std::string_view in, std::string& keys) {
    uint8_t c = static_cast<uint8_t>(in[0]);
    if (c == Esc) {
        if (in.size() == 1) return 0;
        if (in[1] == 'O') {
            if (in.size() < 3) return 0;
            if (in[2] == 'M')
                keys += '\r';  // Enter of the keypad in application mode
            else
                Extended(keys, LetterKey(in[2]));
            return 3;
        }
        if (in[1] != '[') {
            keys += Esc;  // Esc, then whatever came right after it on its own
            return 1;
        }
        if (in.size() >= 3 && in[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A..E
            if (in.size() < 4) return 0;
            if (in[3] >= 'A' && in[3] <= 'E')
                Extended(keys, static_cast<uint8_t>(ScanF1 + in[3] - 'A'));
            return 4;
        }
        // A control sequence: parameters, intermediates, one final byte.
        size_t i = 2;
        int params[2] = {0, 0};
        int count = 0;
        while (i < in.size() && static_cast<uint8_t>(in[i]) >= 0x20 &&
               static_cast<uint8_t>(in[i]) <= 0x3F) {
            if (in[i] >= '0' && in[i] <= '9') {
                if (count < 2 && params[count] < 1000)
                    params[count] = params[count] * 10 + (in[i] - '0');
            } else if (in[i] == ';') {
                ++count;
            }
            ++i;
        }
        if (i == in.size()) return 0;
        char final = in[i];
        int modifier = count >= 1 ? params[1] : 1;
        if (final == '~')
            Extended(keys, Modified(TildeKey(params[0]), modifier));
        else
            Extended(keys, Modified(LetterKey(final), modifier));
        return i + 1;
    }
    if (c == 0x7F || c == 0x08) {
        keys += '\b';
    } else if (c == '\n') {
        keys += '\r';
    } else if (c == 0) {
        Extended(keys, 3);  // Ctrl+Space, as the PC's Ctrl+2
    } else if (c < 0x80) {
        keys += static_cast<char>(c);
    } else if (c >= 0xC2 && c <= 0xF4) {
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t u = c & (0x3F >> (length - 1));
        for (size_t k = 1; k < length; ++k) {
            if (k >= in.size()) return 0;
            uint8_t next = static_cast<uint8_t>(in[k]);
            if ((next & 0xC0) != 0x80) return k;  // broken: drop what came so far
            u = (u << 6) | (next & 0x3F);
        }
        int pc = UnicodeToCp437(u);
        if (pc >= 0) keys += static_cast<char>(pc);
        return length;
    }
    return 1;  // a stray byte: dropped
}

void DecodeAll(KeyDecoder& decoder, std::string& keys) {
    std::string_view in = decoder.pending;
    size_t used = 0;
    while (used < in.size()) {
        size_t n = DecodeOne(in.substr(used), keys);
        if (n == 0) break;
        used += n;
    }
    decoder.pending.erase(0, used);
}

}  // namespace

void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, int elapsedMs, std::string& keys) {
    if (!decoder.pending.empty()) {
        decoder.waitedMs += elapsedMs;
        // Nothing more came in time: what waits is keys of its own (a lone Esc above all).
        while (!decoder.pending.empty() && decoder.waitedMs >= EscapeDelayMs) {
            if (decoder.pending[0] == Esc) {
                keys += Esc;
                decoder.pending.erase(0, 1);
            } else {
                decoder.pending.erase(0, 1);  // the start of a character that never ended
            }
            DecodeAll(decoder, keys);
        }
    }
    if (bytes.empty()) return;
    decoder.pending.append(bytes);
    decoder.waitedMs = 0;  // the wait runs from the last byte that came
    DecodeAll(decoder, keys);
}

int DecoderTimeout(const KeyDecoder& decoder) {
    if (decoder.pending.empty()) return -1;
    return decoder.waitedMs >= EscapeDelayMs ? 0 : EscapeDelayMs - decoder.waitedMs;
}

}  // namespace platform
