/*
 * Feeds terminal byte sequences to the key decoder and compares the keys it appends: one character
 * for a plain key, a zero byte and a second code for an extended one. The table gives each
 * sequence a fresh decoder, while the later tests keep one across calls, because an unfinished
 * escape sequence and its waiting time live in it. The third argument of DecodeKeys is the
 * milliseconds since the previous call, not a clock reading.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

namespace {

using platform::DecodeKeys;
using platform::KeyDecoder;

std::string Decode(std::string_view bytes) {
    KeyDecoder decoder;
    std::string keys;
    DecodeKeys(decoder, bytes, 0, keys);
    return keys;
}

// The zero byte is made by count, since a plain "\0" literal would convert to an empty string.
std::string Ext(int second) {
    return std::string(1, '\0') + static_cast<char>(second);
}

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
    struct Case {
        const char* bytes;
        std::string keys;
    } cases[] = {
        {"\x1bOP", Ext(59)},
        {"\x1bOS", Ext(62)},
        {"\x1b[11~", Ext(59)},
        {"\x1b[15~", Ext(63)},
        {"\x1b[17~", Ext(64)},
        {"\x1b[21~", Ext(68)},
        {"\x1b[[A", Ext(59)},
        {"\x1b[A", Ext(72)},
        {"\x1bOB", Ext(80)},
        {"\x1b[C", Ext(77)},
        {"\x1b[D", Ext(75)},
        {"\x1b[H", Ext(71)},
        {"\x1b[F", Ext(79)},
        {"\x1b[1~", Ext(71)},
        {"\x1b[4~", Ext(79)},
        {"\x1b[5~", Ext(73)},
        {"\x1b[6~", Ext(81)},
        {"\x1b[2~", Ext(82)},
        {"\x1b[3~", Ext(83)},
        {"\x1b[5;5~", Ext(132)},
        {"\x1b[1;5D", Ext(115)},
        {"\x1b[1;2A", Ext(72)},
        {"\x1b[1;2P", Ext(84)},
        {"\x7f", "\b"},
        {"\b", "\b"},
        {"\r", "\r"},
        {"\n", "\r"},
        {"aZ9 ~", "aZ9 ~"},
        {"\x1b[99~x", "x"},
        {"\xc3\xa9", "\x82"},
        {"\xe2\x94\x80", "\xc4"},
        {"\xe2\x82\xac", ""},
        {"\x1b[<0;3;4M", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
    KeyDecoder decoder;
    std::string keys;
    DecodeKeys(decoder, "\x1b", 0, keys);
    EXPECT_EQ(keys, "");
    EXPECT_EQ(platform::DecoderTimeout(decoder), platform::EscapeDelayMs);
    // Empty input only lets time pass: after the delay less 1 ms, 1 ms is left, and the next call
    // uses it up and releases the Esc. A timeout of -1 means nothing is pending.
    DecodeKeys(decoder, "", platform::EscapeDelayMs - 1, keys);
    EXPECT_EQ(keys, "");
    EXPECT_EQ(platform::DecoderTimeout(decoder), 1);
    DecodeKeys(decoder, "", 1, keys);
    EXPECT_EQ(keys, "\x1b");
    EXPECT_EQ(platform::DecoderTimeout(decoder), -1);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsStaysOneKey) {
    KeyDecoder decoder;
    std::string keys;
    DecodeKeys(decoder, "\x1b[", 0, keys);
    DecodeKeys(decoder, "2", 10, keys);
    DecodeKeys(decoder, "1~", 10, keys);  // the wait restarts with every byte that comes
    EXPECT_EQ(keys, Ext(68));
}

TEST(KeyDecoder, CutOffSequenceAfterTheDelayIsEscAndItsCharacters) {
    KeyDecoder decoder;
    std::string keys;
    DecodeKeys(decoder, "\x1b[", 0, keys);
    // The elapsed time counts before the new byte is looked at, so the pending Esc and [ come out
    // as keys first and x follows as a key of its own.
    DecodeKeys(decoder, "x", platform::EscapeDelayMs, keys);
    EXPECT_EQ(keys, "\x1b[x");
}

TEST(KeyDecoder, EscFollowedByAnotherKeyAndTwoEscs) {
    EXPECT_EQ(Decode("\x1bq"), "\x1bq");
    // The second Esc shows that the first was a key by itself, and then starts the sequence for
    // the up arrow.
    EXPECT_EQ(Decode("\x1b\x1b[A"), "\x1b" + Ext(72));
    KeyDecoder decoder;
    std::string keys;
    DecodeKeys(decoder, "\x1b\x1b", 0, keys);
    EXPECT_EQ(keys, "\x1b");
    DecodeKeys(decoder, "", platform::EscapeDelayMs, keys);
    EXPECT_EQ(keys, "\x1b\x1b");
}

}  // namespace
