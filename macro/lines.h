#pragma once
// Line-by-line text files: lines are read up to LF or CR LF and cut to a maximum length, and
// written with CR LF. A reader or writer without a file descriptor works on its buffer alone, so
// the expansion can run on texts in memory as well as on files.
#include <cstddef>
#include <string>
#include <string_view>

namespace macro {

struct LineReader {
    int fd = -1;  // -1: no file, `buffer` holds the whole text
    std::string buffer;
    size_t position = 0;
    // Called with errno when reading fails; the text read so far counts as the end otherwise.
    void (*onReadError)(int errorNumber) = nullptr;
};

struct LineWriter {
    int fd = -1;  // -1: no file, everything written stays in `buffer`
    std::string buffer;
    void (*onWriteError)(int errorNumber) = nullptr;
};

// Reads the next line into `line`, keeping its first `maxLength` characters and dropping the
// rest; the line end (LF, or CR LF) is not part of the line. False at the end of the input.
bool ReadLine(LineReader& reader, std::string& line, size_t maxLength);

// Writes `line` followed by CR LF.
void WriteLine(LineWriter& writer, std::string_view line);

// Hands everything buffered to the file (nothing happens without one).
void FlushLines(LineWriter& writer);

}  // namespace macro
