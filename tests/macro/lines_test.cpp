/*
 * Checks how lines are read from a preset buffer or a file descriptor, and how they are written
 * with CR LF. The reading tests drain a reader until ReadLine returns false and compare the
 * collected lines. The writing tests call FlushLines before looking at the buffer or at the
 * reported error.
 */
#include "macro/lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// An empty line still counts as a successful read, so "\n" yields one empty string and empty input
// yields none.
std::vector<std::string> ReadAll(macro::LineReader& reader, size_t maxLength) {
    std::vector<std::string> lines;
    std::string line;
    while (macro::ReadLine(reader, line, maxLength))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> ReadAllFromText(const std::string& text, size_t maxLength) {
    macro::LineReader reader;
    reader.buffer = text;
    return ReadAll(reader, maxLength);
}

struct ReadCase {
    const char* name;
    std::string text;
    size_t maxLength;
    std::vector<std::string> lines;
};

// A cut line loses everything up to its line end: with a limit of 3, "abcdef" gives "abc" and the
// next read starts at "xy". A CR is dropped before an LF or at the end of the input, and kept
// elsewhere.
TEST(ReadLine, LineEndsAndCutting) {
    const ReadCase cases[] = {
        {"empty input has no line", "", 255, {}},
        {"lf", "a\nb\n", 255, {"a", "b"}},
        {"cr lf", "a\r\nb\r\n", 255, {"a", "b"}},
        {"last line without line end", "a\r\nb", 255, {"a", "b"}},
        {"cr at the very end", "a\r", 255, {"a"}},
        {"empty lines", "\n\r\n\n", 255, {"", "", ""}},
        {"cr inside a line stays", "a\rb\n", 255, {"a\rb"}},
        {"long line cut", "abcdef\r\nxy\r\n", 3, {"abc", "xy"}},
        {"line of the limit", "abc\r\n", 3, {"abc"}},
        {"cr just past the limit", "abcd\r\n", 3, {"abc"}},
        {"cr within the limit", "ab\r\n", 3, {"ab"}},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(ReadAllFromText(c.text, c.maxLength), c.lines) << c.name;
}

TEST(ReadLine, CrLfSplitAcrossFileChunks) {
    // The reader takes the file in 64 KiB pieces; put the CR at the end of the first one.
    std::string longLine(65535, 'x');
    // 65535 characters and the CR make exactly 65536 bytes, so the LF opens the second piece.
    std::string text = longLine + "\r\nsecond\r\n";
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    // The reader works on the descriptor, so bytes still in the stdio buffer would be invisible to
    // it.
    std::fflush(file);
    macro::LineReader reader;
    reader.fd = fileno(file);
    // Writing left the shared file offset at the end; without this the reader would find no data.
    lseek(reader.fd, 0, SEEK_SET);
    // The limit is above 65535, so the long line is not cut.
    std::vector<std::string> lines = ReadAll(reader, 70000);
    std::fclose(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], "second");
}

TEST(WriteLine, EndsLinesWithCrLf) {
    macro::LineWriter writer;
    macro::WriteLine(writer, "mov 0, 1");
    macro::WriteLine(writer, "");
    macro::FlushLines(writer);
    EXPECT_EQ(writer.buffer, "mov 0, 1\r\n\r\n");
}

int reportedWriteError = 0;

// /dev/full can be opened but fails writes with ENOSPC. The flush pushes out any text still
// buffered, so it has to come before the close.
TEST(WriteLine, ReportsAFailedWrite) {
    macro::LineWriter writer;
    writer.fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(writer.fd, 0);
    writer.onWriteError = [](int errorNumber) { reportedWriteError = errorNumber; };
    macro::WriteLine(writer, "dat #0");
    macro::FlushLines(writer);
    close(writer.fd);
    EXPECT_EQ(reportedWriteError, ENOSPC);
}

}  // namespace
