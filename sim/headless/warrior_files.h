#pragma once
// The warriors named on the command line of a benchmark, tournament or hill: files and folders
// expanded, the names the tables show, and each build taken into memory with its messages.
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/assemble_image.h"
#include "sim/loader.h"

namespace sim {

bool IsFolder(const std::string& name);

// Files as they stand and folders expanded (every .red and .rec directly in the folder, by name,
// a .rec beside its .red passed over); false after a message for a name that is neither a
// readable warrior file nor a folder.
bool ExpandNames(const std::vector<std::string>& names, std::vector<std::string>& paths);

// The name of one warrior on its own: its title (the Pmars dialect's ";name") when it has one,
// else its file name. A hill's members are named so.
std::string WarriorName(const std::string& path, const std::string& title = {});

// The file name alone, or the path as given where two warriors share a file name. With `titles`
// (the Pmars dialect's ";name" of each warrior, empty for none) a warrior that has one shows it
// instead of its file name, and the paths are shown where two warriors would show the same name.
std::vector<std::string> DisplayNames(const std::vector<std::string>& paths,
                                      const std::vector<std::string>& titles = {});

// One warrior's build taken into memory: its warnings said, and a failure said in one line naming
// the file, the line (and under the Pmars dialect the column) and what is wrong.
// defineLabel: set when the defines named a label (said, but not as a warrior left out).
bool TakeWarrior(const std::string& path, WarriorBuild& build, assembler::Dialect dialect,
                 WarriorImage& image, bool& defineLabel);

}  // namespace sim
