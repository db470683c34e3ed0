/*
 * Sends a command's text to standard output or to a replacement that takes the named file's place
 * on commit. Begin chooses between them and has to succeed before Write, because open stays false
 * after a failed Begin and Write would then print to standard output. The destructor abandons a
 * replacement that was begun but not written.
 */
#include "sim/headless/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim/headless/command_files.h"
#include "sim/headless/messages.h"

namespace sim {

bool Output::Begin(const std::string& name, const std::vector<std::string>& inputs) {
    path = name;
    if (path.empty()) return CheckStandardOutputIsNoInput(inputs);
    struct stat target {};
    // A target that does not exist yet fails stat and skips the comparison, since it cannot be one
    // of the inputs.
    if (stat(path.c_str(), &target) == 0) {
        if (const std::string* input = InputThatIs(target, inputs)) {
            Complain("-o " + path + ": that is " + *input + ", which this run reads");
            return false;
        }
    }
    int error = 0;
    if (!platform::BeginReplacement(path, "", replacement, error)) {
        Complain("cannot create " + path + ": " + std::strerror(error));
        return false;
    }
    open = true;
    return true;
}
bool Output::Write(const std::string& text) {
    if (!open) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return StandardOutputWritten();
    }
    int error = 0;
    if (std::fwrite(text.data(), 1, text.size(), replacement.file) != text.size()) {
        // Taken before AbandonReplacement, whose own calls may change errno.
        error = errno;
        AbandonReplacement(replacement);
    } else if (!platform::CommitReplacement(replacement, error)) {
        // CommitReplacement leaves the old file as it was.
    } else {
        open = false;
        return true;
    }
    // Cleared on failure too, so that the destructor does not abandon the same replacement twice.
    open = false;
    Complain("cannot write " + path + ": " + std::strerror(error));
    return false;
}
Output::~Output() {
    if (open) platform::AbandonReplacement(replacement);
}

}  // namespace sim
