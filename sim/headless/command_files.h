#pragma once
// Checks the command line makes of the files it is given, before anything is written.
#include <string>
#include <vector>

namespace sim {

bool EndsWith(const std::string& text, const std::string& end);

// True when `name` is a file that can be opened for reading; otherwise says why on standard
// error ("korvex: cannot read NAME: reason") and returns false. A folder is no file.
bool CheckReadable(const std::string& name);

// True unless standard output is a file that is (by device and inode, so under any name) one of
// `inputs`, which writing to it would spoil; then says so and returns false.
bool CheckStandardOutputIsNoInput(const std::vector<std::string>& inputs);

}  // namespace sim
