#include "sim/headless/warrior_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "sim/headless/command_files.h"
#include "sim/headless/messages.h"
#include "sim/headless/warriors.h"

namespace sim {

namespace {

bool IsWarriorName(const std::string& name) {
    return EndsWith(name, ".red") || EndsWith(name, ".rec");
}

// Every .red and .rec directly in the folder (files, or links to files), sorted by name. A .rec
// beside a .red of the same name is that source's assembled copy (what -A leaves), and is passed
// over so that the warrior plays once.
bool ListFolder(const std::string& folder, std::vector<std::string>& paths) {
    std::error_code error;
    std::vector<std::string> names;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (IsWarriorName(name) && it->is_regular_file(typeError)) names.push_back(name);
    }
    if (error) {
        Complain("cannot read the folder " + folder + ": " + error.message());
        return false;
    }
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        if (EndsWith(name, ".rec") &&
            std::binary_search(names.begin(), names.end(), name.substr(0, name.size() - 1) + "d"))
            continue;
        paths.push_back(prefix + name);
    }
    return true;
}

}  // namespace

bool IsFolder(const std::string& name) {
    struct stat info {};
    return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Files as they stand and folders expanded; false after a message for a name that is neither a
// readable warrior file nor a folder.
bool ExpandNames(const std::vector<std::string>& names, std::vector<std::string>& paths) {
    for (const std::string& name : names) {
        if (IsFolder(name)) {
            if (!ListFolder(name, paths)) return false;
            continue;
        }
        if (!IsWarriorName(name)) {
            struct stat info {};
            // A name that is not there at all is reported as such, whatever its ending.
            if (stat(name.c_str(), &info) != 0) return CheckReadable(name);
            Complain(name +
                     ": a warrior must be a source (.red), an assembled file (.rec) or a "
                     "folder of them");
            return false;
        }
        if (!CheckReadable(name)) return false;
        paths.push_back(name);
    }
    return true;
}

// The file name alone, or the path as given where two warriors share a file name. With `titles`
// (the Pmars dialect's ";name" of each warrior, empty for none) a warrior that has one shows it
// instead of its file name, and the paths are shown where two warriors would show the same name.
std::string WarriorName(const std::string& path, const std::string& title) {
    if (!title.empty()) return title;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> DisplayNames(const std::vector<std::string>& paths,
                                      const std::vector<std::string>& titles) {
    const auto shown = [&](size_t w) {
        return WarriorName(paths[w], w < titles.size() ? titles[w] : std::string());
    };
    std::map<std::string, int> uses;
    for (size_t w = 0; w < paths.size(); ++w)
        ++uses[shown(w)];
    std::vector<std::string> names;
    for (size_t w = 0; w < paths.size(); ++w)
        names.push_back(uses[shown(w)] > 1 ? paths[w] : shown(w));
    return names;
}

// One warrior's build taken into memory: its warnings said, and a failure said in one line naming
// the file, the line (and under the Pmars dialect the column) and what is wrong.
// defineLabel: set when the defines named a label (said, but not as a warrior left out).
bool TakeWarrior(const std::string& path, WarriorBuild& build, assembler::Dialect dialect,
                 WarriorImage& image, bool& defineLabel) {
    if (assembler::SourceUnread(build.assembly)) {
        // A folder's source that cannot be read (named ones are checked before the run) is left
        // out as an unassemblable one is, in the words an assembled file's failure has.
        const assembler::SourceError& error = build.assembly.sourceError;
        build.error = path + ": " + error.what + ": " + std::strerror(error.errnoValue);
    }
    ComplainOfWarnings(path, build.assembly);
    if (!build.ok && build.error.empty()) {
        // The source did not assemble.
        const std::string labelMessage = DefineLabelMessage(path, build.assembly);
        if (!labelMessage.empty()) {
            Complain(labelMessage);
            defineLabel = true;
            return false;
        }
        build.error = FailureMessage(path, build.assembly, dialect);
    }
    if (!build.ok) {
        Complain(build.error + "; the warrior is left out");
        return false;
    }
    if (EndsWith(path, ".rec")) ComplainIfEmpty(path, build.image);
    image = std::move(build.image);
    return true;
}

}  // namespace sim
