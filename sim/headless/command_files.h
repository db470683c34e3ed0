#pragma once
// Checks the command line makes of the files it is given, before anything is written.
#include <sys/stat.h>

#include <string>
#include <vector>

namespace sim {

bool EndsWith(const std::string& text, const std::string& end);

// True when `name` is a file that this process may open for reading; otherwise says why on
// standard error ("korvex: cannot read NAME: reason") and returns false. A folder is no file.
// The file is not opened, so that a FIFO's one stream is left to the reader.
bool CheckReadable(const std::string& name);

// The first of `inputs` that is the file `file` describes (by device and inode, so under any
// name), or nullptr when none is.
const std::string* InputThatIs(const struct stat& file, const std::vector<std::string>& inputs);

// True unless standard output is a file that is (by device and inode, so under any name) one of
// `inputs`, which writing to it would spoil; then says so and returns false.
bool CheckStandardOutputIsNoInput(const std::vector<std::string>& inputs);

}  // namespace sim
