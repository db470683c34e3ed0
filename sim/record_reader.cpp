/*
 * Reads one record per call and carries the line number and the first unexplained blank line in
 * the reader from call to call. A blank line cannot be judged when it is met: it is harmless at
 * the end of the file and an error once another record follows, so the verdict waits in
 * pendingBlank.
 */
#include "sim/record_reader.h"

#include <optional>

#include "sim/number_text.h"

namespace sim {

namespace {

// Even when cut, such a number keeps at least 15 digits and so still fails the 16-bit check.
constexpr size_t NumberTextMax = 16;  // a longer number is cut (leading zeros do not count)

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}

std::string At(const RecordReader& reader, int line) {
    return reader.fileName + " line " + std::to_string(line) + ": ";
}

}  // namespace

RecordStatus ReadRecordLine(RecordReader& reader, RecordLine& line, std::string& error) {
    for (;;) {
        int c = GetTextChar(reader.file);
        if (c == EOF) return RecordStatus::End;
        // Counted after the end test, so the line end that closes the file does not begin another
        // line.
        ++reader.line;
        int32_t numbers[3] = {0, 0, 0};
        int found = 0;
        while (found < 3) {
            while (IsBlank(c))
                c = GetTextChar(reader.file);
            if (c == '\n' || c == EOF) break;
            const std::string token =
                ReadNumberToken(c, NumberTextMax, [&reader] { return GetTextChar(reader.file); });
            const std::optional<int64_t> value = ParseSignedDecimal(token);
            if (!value) {
                error = At(reader, reader.line) + "\"" + token + "\" is not a number";
                return RecordStatus::Error;
            }
            if (*value < INT16_MIN || *value > INT16_MAX) {
                error = At(reader, reader.line) + "the number " + token +
                        " is outside the 16-bit range -32768 .. 32767";
                return RecordStatus::Error;
            }
            numbers[found++] = static_cast<int32_t>(*value);
        }
        // Skips the text after the third number; with fewer numbers, c already holds the line end
        // and nothing is read.
        while (c != '\n' && c != EOF)
            c = GetTextChar(reader.file);
        if (found == 0) {
            if (reader.pendingBlank == 0) reader.pendingBlank = reader.line;
            if (c == EOF) return RecordStatus::End;
            continue;
        }
        if (reader.pendingBlank != 0 || found < 3) {
            const int bad = reader.pendingBlank != 0 ? reader.pendingBlank : reader.line;
            error = At(reader, bad) + "expected three numbers, found " +
                    std::to_string(bad == reader.line ? found : 0);
            return RecordStatus::Error;
        }
        line = {static_cast<int16_t>(numbers[0]), static_cast<int16_t>(numbers[1]),
                static_cast<int16_t>(numbers[2])};
        return RecordStatus::Line;
    }
}

}  // namespace sim
