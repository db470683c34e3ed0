#pragma once
// Reads an assembled warrior file: per line three whitespace-separated 16-bit numbers, then text
// for people only. Hand-made files are checked: a line with fewer than three numbers, a number
// outside 16 bits or a missing closing line is an error naming the file and the line.
#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

struct RecordLine {
    int16_t first;   // instruction byte, or 255 in its low 8 bits on the closing line
    int16_t second;  // A value, or StartIndex on the closing line
    int16_t third;   // B value
};

struct RecordReader {
    std::FILE* file;
    std::string fileName;  // for messages
    int line = 0;          // number of the line read last
    int pendingBlank = 0;  // a blank line that is an error unless only blank lines follow
};

enum class RecordStatus { Line, End, Error };

// The next line. End: the file is over (trailing blank lines are allowed). Error: `error` says why.
RecordStatus ReadRecordLine(RecordReader& reader, RecordLine& line, std::string& error);

// A number reduced into 0 .. coreSize - 1, for negative numbers too.
inline int16_t ReduceIntoCore(int value, int coreSize) {
    const int r = value % coreSize;
    return static_cast<int16_t>(r < 0 ? r + coreSize : r);
}

}  // namespace sim
