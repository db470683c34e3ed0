#include "sim/interactive/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "sim/number_text.h"

namespace sim {

Settings settings;

namespace {

constexpr size_t ShortTextMax = 20;
constexpr size_t LongTextMax = 255;
constexpr size_t NumberTextMax = 64;  // a longer number is cut (leading zeros do not count)

// Reads the file as a sequence of fields. After the first field that does not read as a number
// every later read yields 0 or an empty text, as the file's readers always have; that field is
// noted in `origin`.
struct FieldReader {
    std::FILE* file;
    SettingsOrigin& origin;
    int line = 1;  // the line the next character belongs to
    bool failed = false;

    // One character, with CR LF and a lone CR read as one line end '\n'.
    int Get() {
        const int c = GetTextChar(file);
        if (c == '\n') ++line;
        return c;
    }

    void SkipRestOfLine() {
        int c;
        do
            c = Get();
        while (c != '\n' && c != EOF);
    }

    // An optionally signed decimal number that runs up to the next blank, tab or line end.
    // `fieldLine` receives the line the number stood on.
    int32_t Integer(bool skipRestOfLine, int& fieldLine) {
        if (failed) {
            fieldLine = origin.badNumberLine;
            return 0;
        }
        int c = Get();
        while (c == ' ' || c == '\t' || c == '\n')
            c = Get();
        fieldLine = line;
        if (c == EOF) {
            fieldLine = 0;
            return 0;
        }
        const std::string token = ReadNumberToken(c, NumberTextMax, [this] { return Get(); });
        const std::optional<int64_t> value = ParseSignedDecimal(token);
        if (!value || *value < INT32_MIN || *value > INT32_MAX) {
            failed = true;
            origin.badNumberLine = fieldLine;
            origin.badNumberText = token;
            origin.badNumberTooLarge = value.has_value();
            return 0;
        }
        // The character that ended the number is gone; the next number skips line ends anyway.
        if (skipRestOfLine && c != '\n' && c != EOF) SkipRestOfLine();
        return static_cast<int32_t>(*value);
    }
    int32_t Integer(bool skipRestOfLine = true) {
        int unused;
        return Integer(skipRestOfLine, unused);
    }

    // The line from the current position to its end, cut to `maxLength` characters.
    std::string Text(size_t maxLength) {
        std::string text;
        if (failed) return text;
        int c = Get();
        while (c != '\n' && c != EOF) {
            if (text.size() < maxLength) text.push_back(static_cast<char>(c));
            c = Get();
        }
        return text;
    }
};

}  // namespace

SettingsOrigin ReadSettingsFrom(std::FILE* file, Settings& values) {
    SettingsOrigin origin;
    FieldReader reader{file, origin};
    values.coreSize = reader.Integer(true, origin.coreSizeLine);
    values.cycleBudget = reader.Integer();
    values.maxTasks = reader.Integer(true, origin.maxTasksLine);
    values.editorCommand = reader.Text(ShortTextMax);
    values.warriorColor[0] = static_cast<int16_t>(reader.Integer());
    values.warriorColor[1] = static_cast<int16_t>(reader.Integer());
    values.beepAtEnd = static_cast<int16_t>(reader.Integer());
    values.markWrites = static_cast<uint8_t>(reader.Integer(false));
    values.markDecrements = static_cast<uint8_t>(reader.Integer(false));
    values.markReads = static_cast<uint8_t>(reader.Integer());
    values.macroCommand = reader.Text(ShortTextMax);
    values.fileMask = reader.Text(ShortTextMax);
    values.executeProgram = reader.Text(LongTextMax);
    values.executeParameters = reader.Text(LongTextMax);
    return origin;
}

SettingsOrigin ReadSettings(const char* fileName, Settings& values) {
    std::FILE* file = std::fopen(fileName, "rb");
    struct stat info {};
    SettingsOrigin origin;
    if (file == nullptr) {
        if (errno == ENOENT) {
            origin.fileMissing = true;
        } else {
            origin.readError = errno;
        }
    } else if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        origin.readError = EISDIR;
        std::fclose(file);
    } else {
        origin = ReadSettingsFrom(file, values);
        if (std::ferror(file)) origin.readError = errno != 0 ? errno : EIO;
        std::fclose(file);
    }
    return origin;
}

namespace {

std::string Where(const char* fileName, int line) {
    std::string where = fileName;
    if (line > 0) where += " line " + std::to_string(line);
    return where + ": ";
}

// Why a field that came out of the file as `value` reads as it does.
std::string Reading(const char* what, int32_t value, int line, const SettingsOrigin& origin) {
    if (line == 0) return std::string("no ") + what + " (end of file), so it is 0";
    if (line == origin.badNumberLine && origin.badNumberTooLarge) {
        return "the number " + origin.badNumberText +
               " is out of range (-2147483648 .. 2147483647), so the " + what + " is 0";
    }
    if (line == origin.badNumberLine) {
        return "\"" + origin.badNumberText + "\" is not a number, so the " + what + " is 0";
    }
    return std::string("the ") + what + " " + std::to_string(value);
}

}  // namespace

std::string SettingsLimitError(const char* fileName, const Settings& values,
                               const SettingsOrigin& origin) {
    if (origin.readError != 0) {
        return std::string(fileName) + ": cannot read: " + std::strerror(origin.readError);
    }
    const int coreLine = origin.fileMissing ? 0 : origin.coreSizeLine;
    if (values.coreSize < CoreSizeMin || values.coreSize > CoreSizeMax) {
        return Where(fileName, coreLine) + Reading("core size", values.coreSize, coreLine, origin) +
               ", outside the allowed range " + std::to_string(CoreSizeMin) + " .. " +
               std::to_string(CoreSizeMax);
    }
    const int tasksLine = origin.fileMissing ? 0 : origin.maxTasksLine;
    if (values.maxTasks > TaskLimitMax) {
        return Where(fileName, tasksLine) +
               Reading("task limit", values.maxTasks, tasksLine, origin) +
               ", above the allowed maximum " + std::to_string(TaskLimitMax);
    }
    return "";
}

}  // namespace sim
