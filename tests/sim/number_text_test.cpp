/*
 * Follows number text through three stages: bytes to characters with line ends unified, characters
 * to a token without needless zeros, token to a value. Character tests read a stream over a string
 * in memory, most token tests a lambda over a string, and one test joins the two stages to show
 * that no half of a line end is left behind.
 */
#include "sim/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The stream reads straight from the string's own buffer, so the caller must keep `text` alive and
// unchanged until it closes the file. That is why it comes by reference.
std::FILE* OpenText(std::string& text) {
    // An empty buffer cannot be opened everywhere; one byte more, never read, keeps it open.
    text.push_back('\0');
    std::FILE* file = fmemopen(text.data(), text.size() - 1, "rb");
    text.pop_back();
    return file;
}

// Everything GetTextChar gives for `bytes`, up to the end.
std::string TextChars(std::string bytes) {
    std::FILE* file = OpenText(bytes);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return "";
    std::string chars;
    // `c` stays an int: as a char, the byte 0xff could pass for EOF and end the loop early.
    for (int c = sim::GetTextChar(file); c != EOF; c = sim::GetTextChar(file))
        chars.push_back(static_cast<char>(c));
    EXPECT_EQ(sim::GetTextChar(file), EOF) << "the end is read again as the end";
    std::fclose(file);
    return chars;
}

TEST(GetTextChar, EveryLineEndReadsAsOneLineFeed) {
    // A CR joins only an LF directly after it, so CR CR LF gives two line feeds and LF CR gives
    // two as well. The `s` suffix keeps the embedded zero byte, which would otherwise end the
    // literal's text.
    const struct {
        std::string bytes;
        std::string chars;
    } cases[] = {
        {"", ""},
        {"ab", "ab"},
        {"a\nb", "a\nb"},
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\nb"},
        {"\r", "\n"},
        {"\r\n", "\n"},
        {"\n\r", "\n\n"},
        {"\r\r", "\n\n"},
        {"\r\r\n", "\n\n"},
        {"\r\n\n", "\n\n"},
        {"\r\n\r\n", "\n\n"},
        {"x\r\r\ry", "x\n\n\ny"},
        {"1\r\r\n2\r", "1\n\n2\n"},
        {"\t \r\t", "\t \n\t"},
        {"a\0b\r\xff"s, "a\0b\n\xff"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextChars(c.bytes), c.chars) << testing::PrintToString(c.bytes);
}

struct TokenRead {
    std::string token;
    int end;           // the character that ended it
    std::string rest;  // what was left unread after that
};

// ReadNumberToken over `text`, the first character given, the others read on demand.
TokenRead ReadToken(const std::string& text, size_t maxLength) {
    size_t next = 0;
    auto get = [&] { return next < text.size() ? static_cast<unsigned char>(text[next++]) : EOF; };
    int c = get();
    TokenRead read;
    // `c` goes in as the first character and comes back as the one that ended the token, so that
    // character is already consumed: for `123 x` the end is a blank and `x` is left.
    read.token = sim::ReadNumberToken(c, maxLength, get);
    read.end = c;
    read.rest = text.substr(next);
    return read;
}

TEST(ReadNumberToken, RunsToABlankOrLineEndDroppingLeadingZerosAndCutting) {
    const std::string zeros(70, '0');
    // Zeros go only where a digit follows and at most one sign precedes: 00x00 keeps one leading
    // zero, --001 keeps both. The length limit counts the sign but not dropped zeros, so -123456
    // cut to 4 gives -123. What is cut is still read, up to the blank or line end.
    const struct {
        std::string text;
        size_t maxLength;
        std::string token;
        int end;
        std::string rest;
    } cases[] = {
        {"123 x", 16, "123", ' ', "x"},
        {"123\tx", 16, "123", '\t', "x"},
        {"123\nx", 16, "123", '\n', "x"},
        {"123", 16, "123", EOF, ""},
        {" 1", 16, "", ' ', "1"},
        {"\n", 16, "", '\n', ""},
        {"", 16, "", EOF, ""},
        {"12\v3\f45 6", 16, "12\v3\f45", ' ', "6"},
        {"0", 16, "0", EOF, ""},
        {"000", 16, "0", EOF, ""},
        {"0001", 16, "1", EOF, ""},
        {"+0001", 16, "+1", EOF, ""},
        {"-0000", 16, "-0", EOF, ""},
        {"-", 16, "-", EOF, ""},
        {"1000", 16, "1000", EOF, ""},
        {"10001", 16, "10001", EOF, ""},
        {"0000000000000000000000001", 16, "1", EOF, ""},
        {zeros + "12 z", 4, "12", ' ', "z"},
        {"-" + zeros + "5", 2, "-5", EOF, ""},
        {"+" + zeros + "42", 3, "+42", EOF, ""},
        {"123456 z", 4, "1234", ' ', "z"},
        {"-" + zeros + "123456", 4, "-123", EOF, ""},
        {"1234x", 4, "1234", EOF, ""},
        {zeros + "x", 16, "0x", EOF, ""},
        {"00x00", 16, "0x00", EOF, ""},
        {"0x01", 16, "0x01", EOF, ""},
        {"x0001", 16, "x0001", EOF, ""},
        {"0a0", 16, "0a0", EOF, ""},
        {"--001", 16, "--001", EOF, ""},
        {"+-001", 16, "+-001", EOF, ""},
        {"1-0001", 16, "1-0001", EOF, ""},
    };
    for (const auto& c : cases) {
        const TokenRead read = ReadToken(c.text, c.maxLength);
        const std::string where =
            testing::PrintToString(c.text) + " cut to " + std::to_string(c.maxLength);
        EXPECT_EQ(read.token, c.token) << where;
        EXPECT_EQ(read.end, c.end) << where;
        EXPECT_EQ(read.rest, c.rest) << where;
    }
}

TEST(ReadNumberToken, EndsAtAnyLineEndOfAFile) {
    for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
        std::string text = "0012" + lineEnd + "34";
        std::FILE* file = OpenText(text);
        ASSERT_NE(file, nullptr);
        int c = sim::GetTextChar(file);
        EXPECT_EQ(sim::ReadNumberToken(c, 16, [file] { return sim::GetTextChar(file); }), "12");
        EXPECT_EQ(c, '\n');
        // An LF left over from CR LF would show up in this read in place of the 3.
        EXPECT_EQ(sim::GetTextChar(file), '3') << "after " << testing::PrintToString(lineEnd);
        std::fclose(file);
    }
}

TEST(ParseSignedDecimal, ASignThenDigitsOnly) {
    const int64_t max = sim::DecimalMagnitudeMax;
    // Values are exact up to 4294967295; from 4294967296 on the result stays at the maximum, with
    // its sign, so a caller can still see that the number is too large. Later characters are
    // checked even then, which is why the long run of nines ending in x gives no value.
    const struct {
        std::string token;
        std::optional<int64_t> value;
    } cases[] = {
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"0", 0},
        {"+0", 0},
        {"-0", 0},
        {"7", 7},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"-0032768", -32768},
        {"32767", 32767},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"2147483648", 2147483648LL},
        {"4294967295", 4294967295LL},
        {"4294967296", max},
        {"4294967297", max},
        {"99999999999999999999999999999999", max},
        {"-99999999999999999999999999999999", -max},
        {"12x", std::nullopt},
        {"x12", std::nullopt},
        {"1-2", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1\0"s, std::nullopt},
        {"99999999999999999999x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::ParseSignedDecimal(c.token), c.value) << testing::PrintToString(c.token);
}

}  // namespace
