#include "sim/headless/command_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim/headless/messages.h"

namespace sim {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool CheckReadable(const std::string& name) {
    struct stat info {};
    int error = 0;
    if (stat(name.c_str(), &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (faccessat(AT_FDCWD, name.c_str(), R_OK, AT_EACCESS) != 0) {
        // Asked, not opened: a FIFO or a device opened here could not be read again (a FIFO's
        // writer is gone once it is closed), so the file is opened once, by its reader.
        error = errno;
    }
    if (error == 0) return true;
    Complain("cannot read " + name + ": " + std::strerror(error));
    return false;
}

const std::string* InputThatIs(const struct stat& file, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        struct stat info {};
        if (stat(input.c_str(), &info) == 0 && info.st_dev == file.st_dev &&
            info.st_ino == file.st_ino)
            return &input;
    }
    return nullptr;
}

bool CheckStandardOutputIsNoInput(const std::vector<std::string>& inputs) {
    struct stat out {};
    if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) return true;
    if (const std::string* input = InputThatIs(out, inputs)) {
        Complain("the standard output is " + *input + ", which this run reads");
        return false;
    }
    return true;
}

}  // namespace sim
