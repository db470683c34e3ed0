// Arbitrary bytes as the settings file: the reader must never fail and keeps every text within
// its width; the limit check always answers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/interactive/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::FILE* file = fmemopen(text.data(), text.size() + 1, "rb");  // +1: room for an empty file
    if (file == nullptr) return 0;
    sim::Settings s;
    const sim::SettingsOrigin origin = sim::ReadSettingsFrom(file, s);
    std::fclose(file);
    if (s.editorCommand.size() > 20 || s.macroCommand.size() > 20 || s.fileMask.size() > 20 ||
        s.executeProgram.size() > 255 || s.executeParameters.size() > 255) {
        std::abort();
    }
    const std::string error = sim::SettingsLimitError(sim::SettingsFileName, s, origin);
    const bool usable = s.coreSize >= 1 && s.coreSize <= 10000 && s.maxTasks <= 9001;
    if (error.empty() != usable) std::abort();
    return 0;
}
