/*
 * Claims the first free numbered name by creating an empty file, then has the frame saved under
 * that name.
 */
#include "sim/display/picture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/png/png_writer.h"

namespace sim {

namespace {
constexpr int MostPictures = 100000;
}

std::string SaveBattlePicture() {
    for (int n = 1; n <= MostPictures; ++n) {
        const std::string name = "korvex-" + std::to_string(n) + ".png";
        // Creating the file exclusively claims the name, even against another program's picture.
        const int claimed = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (claimed < 0) {
            if (errno == EEXIST) continue;
            // Any other error ends the search instead of trying further numbers.
            return {};
        }
        ::close(claimed);
        if (platform::SaveFramePng(name)) return name;
        // Removes the claimed file, so a failed save does not use up its number.
        std::remove(name.c_str());
        return {};
    }
    return {};
}

}  // namespace sim
