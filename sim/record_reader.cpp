#include "sim/record_reader.h"

namespace sim {

namespace {

// One character with CR LF and a lone CR read as one line end '\n'.
int Get(std::FILE* file) {
    int c = std::getc(file);
    if (c == '\r') {
        const int next = std::getc(file);
        if (next != '\n' && next != EOF) std::ungetc(next, file);
        c = '\n';
    }
    return c;
}

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}

// "0", "+0" or "-0": a zero that a further digit makes a leading one.
bool LoneZero(const std::string& token) {
    const size_t sign = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    return token.size() == sign + 1 && token.back() == '0';
}

std::string At(const RecordReader& reader, int line) {
    return reader.fileName + " line " + std::to_string(line) + ": ";
}

}  // namespace

RecordStatus ReadRecordLine(RecordReader& reader, RecordLine& line, std::string& error) {
    for (;;) {
        int c = Get(reader.file);
        if (c == EOF) return RecordStatus::End;
        ++reader.line;
        int32_t numbers[3] = {0, 0, 0};
        int found = 0;
        while (found < 3) {
            while (IsBlank(c))
                c = Get(reader.file);
            if (c == '\n' || c == EOF) break;
            std::string token;
            while (!IsBlank(c) && c != '\n' && c != EOF) {
                // Leading zeros are dropped as they come, so that the length cap never cuts a
                // number.
                if (c >= '0' && c <= '9' && LoneZero(token)) token.pop_back();
                if (token.size() < 16) token.push_back(static_cast<char>(c));
                c = Get(reader.file);
            }
            size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
            int32_t magnitude = 0;
            bool digits = i < token.size();
            for (; digits && i < token.size(); ++i) {
                if (token[i] < '0' || token[i] > '9')
                    digits = false;
                else if (magnitude < 100000)
                    magnitude = magnitude * 10 + (token[i] - '0');
            }
            if (!digits) {
                error = At(reader, reader.line) + "\"" + token + "\" is not a number";
                return RecordStatus::Error;
            }
            const int32_t value = token[0] == '-' ? -magnitude : magnitude;
            if (value < INT16_MIN || value > INT16_MAX) {
                error = At(reader, reader.line) + "the number " + token +
                        " is outside the 16-bit range -32768 .. 32767";
                return RecordStatus::Error;
            }
            numbers[found++] = value;
        }
        while (c != '\n' && c != EOF)
            c = Get(reader.file);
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
