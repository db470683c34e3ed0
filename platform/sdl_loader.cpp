#include "platform/sdl_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/graphics.h"

namespace platform {

namespace {

// Why the module is not there, for the graphics backend that stands in for it.
std::string failure;

// The graphics backend without the module: the window never opens, and the reason is given.
bool OpenNothing() {
    SetGraphicsError(failure);
    return false;
}
void Nothing() {}
void NoTitle(const char*) {}
const GraphicsBackend missingGraphics = {OpenNothing, Nothing, Nothing, Nothing, NoTitle, Nothing};

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

bool Load(const std::string& programDir, const KeyboardBackend* previousKeyboard) {
    std::string path;
    for (const std::string& candidate : SdlModulePaths(programDir)) {
        if (Exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) {
        failure = std::string("the window module ") + SdlModuleName + " is not installed";
        return false;
    }
    // Bound at once, so that a missing library or symbol shows here and not in the middle of a
    // battle. Never closed: its backends stay installed for the program's life.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        failure = why != nullptr ? why : "cannot load " + path;
        return false;
    }
    using Entry = void (*)(const KeyboardBackend*);
    auto entry = reinterpret_cast<Entry>(dlsym(module, SdlModuleEntry));
    if (entry == nullptr) {
        const char* why = dlerror();
        failure = why != nullptr ? why : path + ": no " + SdlModuleEntry;
        return false;
    }
    entry(previousKeyboard);
    return true;
}

}  // namespace

std::vector<std::string> SdlModulePaths(const std::string& programDir) {
    if (programDir.empty() || programDir.front() != '/') return {};
    std::string dir = programDir;
    while (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    // The folder has no links in it, so its parent is the path without its last name.
    const std::string parent = dir.substr(0, dir.rfind('/'));
    return {dir + "/" + SdlModuleName, parent + "/lib/korvex/" + SdlModuleName};
}

std::string ProgramDir() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return "";
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool UseSdlModule(const std::string& programDir, const KeyboardBackend* previousKeyboard) {
    failure.clear();
    if (Load(programDir, previousKeyboard)) return true;
    UseGraphics(&missingGraphics);
    return false;
}

}  // namespace platform
