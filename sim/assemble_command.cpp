/*
 * Refuses a name without the .red ending or a source that cannot be read, then assembles it
 * through the assembler's global state: ListingEnabled goes in, and AssemblyOk, RecordCount and
 * OutputName come out. The first run makes no listing; a failure repeats it with one. The result
 * is 0 for an assembled warrior and 1 otherwise, with the reason on stderr.
 */
#include "sim/assemble_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "asm/assembler.h"

namespace sim {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Checked before anything is written, so that a bad name never leaves a ".rec" behind.
bool SourceIsReadable(const std::string& sourceName) {
    struct stat info {};
    int error = 0;
    // stat comes first because opening a directory for reading can succeed on Linux, so fopen
    // alone would let one through.
    if (stat(sourceName.c_str(), &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (std::FILE* file = std::fopen(sourceName.c_str(), "rb")) {
        std::fclose(file);
    } else {
        error = errno;
    }
    if (error == 0) return true;
    std::fprintf(stderr, "korvex: cannot read %s: %s\n", sourceName.c_str(), std::strerror(error));
    return false;
}

}  // namespace

int RunAssembleCommand(const std::string& sourceName) {
    if (!EndsWith(sourceName, ".red")) {
        std::fprintf(stderr, "korvex: %s: a warrior source name must end in .red\n",
                     sourceName.c_str());
        return 1;
    }
    if (!SourceIsReadable(sourceName)) return 1;

    int16_t lineCount = 0;
    assembler::ListingEnabled = false;
    assembler::AssembleWarrior(sourceName, lineCount);
    if (assembler::AssemblyOk) {
        int count = assembler::RecordCount;
        std::printf("%s: %d instruction%s written to %s\n", sourceName.c_str(), count,
                    count == 1 ? "" : "s", assembler::OutputName.c_str());
        return 0;
    }
    // As the interactive program does: the same assembly once more, with its listing.
    assembler::ListingEnabled = true;
    assembler::AssembleWarrior(sourceName, lineCount);
    assembler::ListingEnabled = false;
    // Pushes out what stdout still buffers, so that it comes before the stderr message when both
    // go to one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "korvex: %s: assembly failed, see the listing\n", sourceName.c_str());
    return 1;
}

}  // namespace sim
