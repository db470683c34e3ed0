#include "sim/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "sim/number_text.h"
#include "sim/warrior_slot.h"

namespace sim {

Settings settings;
SettingsOrigin settingsOrigin;

namespace {

constexpr size_t ShortTextMax = 20;
constexpr size_t LongTextMax = 255;
constexpr size_t NumberTextMax = 64;  // a longer number is cut (leading zeros do not count)

// Reads the file as a sequence of fields. After the first field that does not read as a number
// every later read yields 0 or an empty text, as the file's readers always have.
struct FieldReader {
    std::FILE* file;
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
            fieldLine = settingsOrigin.badNumberLine;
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
            settingsOrigin.badNumberLine = fieldLine;
            settingsOrigin.badNumberText = token;
            settingsOrigin.badNumberTooLarge = value.has_value();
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

void ReadSettingsFrom(std::FILE* file) {
    settingsOrigin = SettingsOrigin{};
    FieldReader reader{file};
    settings.coreSize = reader.Integer(true, settingsOrigin.coreSizeLine);
    settings.cycleBudget = reader.Integer();
    settings.maxTasks = reader.Integer(true, settingsOrigin.maxTasksLine);
    settings.editorCommand = reader.Text(ShortTextMax);
    settings.warriorColor[0] = static_cast<int16_t>(reader.Integer());
    settings.warriorColor[1] = static_cast<int16_t>(reader.Integer());
    settings.beepAtEnd = static_cast<int16_t>(reader.Integer());
    settings.markWrites = static_cast<uint8_t>(reader.Integer(false));
    settings.markDecrements = static_cast<uint8_t>(reader.Integer(false));
    settings.markReads = static_cast<uint8_t>(reader.Integer());
    settings.macroCommand = reader.Text(ShortTextMax);
    settings.fileMask = reader.Text(ShortTextMax);
    settings.executeProgram = reader.Text(LongTextMax);
    settings.executeParameters = reader.Text(LongTextMax);
}

void ReadSettings(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    struct stat info {};
    if (file == nullptr) {
        settingsOrigin = SettingsOrigin{};
        if (errno == ENOENT) {
            settingsOrigin.fileMissing = true;
        } else {
            settingsOrigin.readError = errno;
        }
    } else if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        settingsOrigin = SettingsOrigin{};
        settingsOrigin.readError = EISDIR;
        std::fclose(file);
    } else {
        ReadSettingsFrom(file);
        if (std::ferror(file)) settingsOrigin.readError = errno != 0 ? errno : EIO;
        std::fclose(file);
    }
    for (WarriorSlot& slot : warriorSlots) {
        slot.sourceName.clear();
        slot.status = Ready;
    }
}

namespace {

std::string Where(const char* fileName, int line) {
    std::string where = fileName;
    if (line > 0) where += " line " + std::to_string(line);
    return where + ": ";
}

// Why a field that came out of the file as `value` reads as it does.
std::string Reading(const char* what, int32_t value, int line) {
    if (line == 0) return std::string("no ") + what + " (end of file), so it is 0";
    if (line == settingsOrigin.badNumberLine && settingsOrigin.badNumberTooLarge) {
        return "the number " + settingsOrigin.badNumberText +
               " is out of range (-2147483648 .. 2147483647), so the " + what + " is 0";
    }
    if (line == settingsOrigin.badNumberLine) {
        return "\"" + settingsOrigin.badNumberText + "\" is not a number, so the " + what + " is 0";
    }
    return std::string("the ") + what + " " + std::to_string(value);
}

}  // namespace

std::string SettingsLimitError(const char* fileName) {
    if (settingsOrigin.readError != 0) {
        return std::string(fileName) + ": cannot read: " + std::strerror(settingsOrigin.readError);
    }
    const int coreLine = settingsOrigin.fileMissing ? 0 : settingsOrigin.coreSizeLine;
    if (settings.coreSize < CoreSizeMin || settings.coreSize > CoreSizeMax) {
        return Where(fileName, coreLine) + Reading("core size", settings.coreSize, coreLine) +
               ", outside the allowed range " + std::to_string(CoreSizeMin) + " .. " +
               std::to_string(CoreSizeMax);
    }
    const int tasksLine = settingsOrigin.fileMissing ? 0 : settingsOrigin.maxTasksLine;
    if (settings.maxTasks > TaskLimitMax) {
        return Where(fileName, tasksLine) + Reading("task limit", settings.maxTasks, tasksLine) +
               ", above the allowed maximum " + std::to_string(TaskLimitMax);
    }
    return "";
}

}  // namespace sim
