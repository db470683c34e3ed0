/*
 * Fills the two warrior slots for a run, assembling sources from copies in a temporary folder so
 * that the assembled files do not land beside the originals. The folder is made when the first
 * source needs it and shared by both warriors. Its name and those of its files are kept in static
 * arrays, which RemoveTemporaryFiles empties at exit or on a signal. Each path has to be
 * remembered before its file is created, or an early end would leave it behind.
 */
#include "sim/headless_warriors.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asm/assembler.h"
#include "platform/runtime_error.h"
#include "sim/command_files.h"
#include "sim/warrior_slot.h"

namespace sim {

namespace {

// The temporary folder and the files in it, as fixed C strings so that a signal handler can
// remove them.
char tempFolder[4096] = "";
// Two warriors with two files each, the copy and its assembled file, fill the four places.
char tempFiles[4][4096] = {};
int tempFileCount = 0;
pid_t ownerPid = 0;

// May run more than once, since it is registered in several places: the count and the folder name
// are cleared, so a second call finds nothing to do. The files go first because rmdir removes only
// an empty folder.
void RemoveTemporaryFiles() {
    if (getpid() != ownerPid) return;  // a worker leaves the folder to the run that made it
    for (int i = 0; i < tempFileCount; ++i)
        unlink(tempFiles[i]);
    tempFileCount = 0;
    if (tempFolder[0] != '\0') rmdir(tempFolder);
    tempFolder[0] = '\0';
}

void RemoveOnSignal(int signal) {
    RemoveTemporaryFiles();
    ::signal(signal, SIG_DFL);
    // With the default action restored, the raised signal ends the process as that signal would
    // have, and the parent sees the true cause.
    raise(signal);
}

void RememberTemporary(const std::string& path) {
    // The strict comparison leaves room for the closing null that strcpy adds.
    if (tempFileCount < 4 && path.size() < sizeof tempFiles[0]) {
        std::strcpy(tempFiles[tempFileCount++], path.c_str());
    }
}

bool MakeTemporaryFolder() {
    // A name already set means the folder exists and the handlers are in place.
    if (tempFolder[0] != '\0') return true;
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvex-XXXXXX";
    // A TMPDIR too long for the array falls back to /tmp, which keeps the strcpy below within
    // bounds.
    if (pattern.size() >= sizeof tempFolder) pattern = "/tmp/korvex-XXXXXX";
    // mkdtemp replaces the six X's in place, so it works on the array itself, which then holds the
    // real name.
    std::strcpy(tempFolder, pattern.c_str());
    if (mkdtemp(tempFolder) == nullptr) {
        std::fprintf(stderr, "korvex: cannot make a temporary folder in %s: %s\n", pattern.c_str(),
                     std::strerror(errno));
        // Emptied so that a later call tries again instead of taking the unmade folder as present.
        tempFolder[0] = '\0';
        return false;
    }
    // Set before the cleanup is registered, because RemoveTemporaryFiles does nothing in a process
    // whose id differs.
    ownerPid = getpid();
    platform::AddExitCleanup(RemoveTemporaryFiles);
    std::atexit(RemoveTemporaryFiles);
    signal(SIGINT, RemoveOnSignal);
    signal(SIGTERM, RemoveOnSignal);
    signal(SIGHUP, RemoveOnSignal);
    return true;
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    size_t got = 0;
    bool ok = true;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        ok = std::fwrite(buffer, 1, got, out) == got;
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    // Closing writes out what is still buffered, so its result counts too. It stands before `&&
    // ok` so that the file is closed even after a failed copy.
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

// Assembles `source` from a copy in the temporary folder; the assembled file lands beside the copy.
int Assemble(int w, const std::string& source) {
    if (!MakeTemporaryFolder()) return 1;
    // The number keeps sources of the same file name apart: one/x.red and two/x.red become 1-x.red
    // and 2-x.red.
    const std::string copy =
        std::string(tempFolder) + "/" + std::to_string(w + 1) + "-" +
        source.substr(source.find_last_of('/') == std::string::npos ? 0
                                                                    : source.find_last_of('/') + 1);
    RememberTemporary(copy);
    RememberTemporary(assembler::AssembledName(copy));
    if (!CopyFile(source, copy)) {
        std::fprintf(stderr, "korvex: cannot copy %s to %s: %s\n", source.c_str(), copy.c_str(),
                     std::strerror(errno));
        return 1;
    }
    int16_t lineCount = 0;
    assembler::ListingEnabled = false;
    assembler::AssembleWarrior(copy, lineCount);
    if (!assembler::AssemblyOk) {
        // As the interactive program does: the same assembly once more, with its listing.
        assembler::ListingEnabled = true;
        assembler::AssembleWarrior(copy, lineCount);
        // The switch is global, so it is put back after the listing.
        assembler::ListingEnabled = false;
        std::fflush(stdout);
        std::fprintf(stderr, "korvex: %s: assembly failed, see the listing\n", source.c_str());
        return 1;
    }
    // Reached after a successful assembly; on a failure these two fields of the slot stay as they
    // were.
    warriorSlots[w].lineCount = lineCount;
    warriorSlots[w].assembledName = assembler::AssembledName(copy);
    return 0;
}

}  // namespace

// Returns 0 when both slots are filled, 2 for a name with the wrong ending or an unreadable file,
// and 1 when the folder, the copy or the assembly fails.
int PrepareHeadlessWarriors(const std::string (&names)[2]) {
    for (int w = 0; w < 2; ++w) {
        const std::string& name = names[w];
        if (!EndsWith(name, ".red") && !EndsWith(name, ".rec")) {
            std::fprintf(stderr,
                         "korvex: %s: a warrior must be a source (.red) or an assembled "
                         "file (.rec)\n",
                         name.c_str());
            return 2;
        }
        if (!CheckReadable(name)) return 2;
    }
    for (int w = 0; w < 2; ++w) {
        warriorSlots[w].sourceName = names[w];
        warriorSlots[w].status = Ready;
        if (EndsWith(names[w], ".rec")) {
            // An assembled file is used where it lies, so a run of two .rec files makes no
            // temporary folder.
            warriorSlots[w].assembledName = names[w];
            continue;
        }
        const int status = Assemble(w, names[w]);
        if (status != 0) return status;
    }
    return 0;
}

}  // namespace sim
