#pragma once
// Where a command's output goes: standard output, or a replacement of the -o file opened before
// the run (so that a bad name fails before any battle) and renamed into place once it is complete.
#include <string>
#include <vector>

#include "platform/replace_file.h"

namespace sim {

struct Output {
    std::string path;
    platform::Replacement replacement;
    bool open = false;

    // False after a message when the file (or standard output) cannot be made or is one of the
    // run's own files.
    bool Begin(const std::string& name, const std::vector<std::string>& inputs);
    // The whole text, then the file moved into place; false after a message when it fails.
    bool Write(const std::string& text);
    ~Output();
};

}  // namespace sim
