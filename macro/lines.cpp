/*
 * Buffers text between file descriptors and lines. ReadLine scans the reader's buffer and calls
 * Refill when position reaches its end; WriteLine appends and calls FlushLines once a chunk has
 * gathered. What is still buffered after the last WriteLine reaches the file only through a final
 * FlushLines.
 */
#include "macro/lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace macro {

namespace {

constexpr size_t ChunkSize = 1 << 16;

// Replaces the consumed part of the buffer by the next chunk of the file; false at its end.
bool Refill(LineReader& reader) {
    // Returning before the resize preserves the text of a reader that has no file.
    if (reader.fd < 0) return false;
    reader.buffer.resize(ChunkSize);
    ssize_t got;
    do {
        got = read(reader.fd, reader.buffer.data(), ChunkSize);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && reader.onReadError != nullptr) reader.onReadError(errno);
    reader.buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
    reader.position = 0;
    return got > 0;
}

}  // namespace

bool ReadLine(LineReader& reader, std::string& line, size_t maxLength) {
    line.clear();
    // One character beyond the limit is kept so that a CR just before the line end can be told
    // from line content.
    const size_t keep = maxLength + 1;
    size_t contentLength = 0;
    char last = 0;
    for (;;) {
        if (reader.position >= reader.buffer.size() && !Refill(reader)) {
            // Text without a final line end still counts as a line; an empty line leaves the loop
            // at its newline instead.
            if (contentLength == 0) return false;
            break;
        }
        const char* start = reader.buffer.data() + reader.position;
        size_t available = reader.buffer.size() - reader.position;
        const void* newline = std::memchr(start, '\n', available);
        size_t taken = newline != nullptr ? static_cast<const char*>(newline) - start : available;
        if (line.size() < keep) line.append(start, std::min(taken, keep - line.size()));
        if (taken > 0) last = start[taken - 1];
        // Counts the cut part too: with maxLength 3, "abcdef\r\n" stores "abcd", counts 7, then 6
        // without the CR, and yields "abc".
        contentLength += taken;
        reader.position += taken;
        if (newline != nullptr) {
            reader.position += 1;
            break;
        }
    }
    if (last == '\r') --contentLength;
    line.resize(std::min({line.size(), contentLength, maxLength}));
    return true;
}

void WriteLine(LineWriter& writer, std::string_view line) {
    writer.buffer.append(line);
    writer.buffer.append("\r\n");
    if (writer.buffer.size() >= ChunkSize) FlushLines(writer);
}

void FlushLines(LineWriter& writer) {
    if (writer.fd < 0) return;
    size_t done = 0;
    while (done < writer.buffer.size()) {
        ssize_t put = write(writer.fd, writer.buffer.data() + done, writer.buffer.size() - done);
        if (put < 0 && errno == EINTR) continue;
        // A write that returns zero sets no errno, so ENOSPC is reported and the loop ends instead
        // of spinning.
        if (put <= 0) {
            if (writer.onWriteError != nullptr) writer.onWriteError(put < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(put);
    }
    writer.buffer.clear();
}

}  // namespace macro
