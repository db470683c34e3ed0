#pragma once
// The short name of a warrior that the status screen and the battle display show.
#include <string>

namespace sim {

// The file name and extension of warrior w's (1 or 2) source, without its directory, cut to 20
// characters and then made exactly 15 characters long (blanks added or characters cut).
std::string WarriorDisplayName(int w);

}  // namespace sim
