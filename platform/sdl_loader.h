#pragma once
// The window module: the SDL backend (platform/sdl/) as korvex-sdl.so, loaded by the interactive
// program when it starts, so that the headless command line never loads SDL or the libraries
// under it.
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

// The module's file name, and the name of its entry: extern "C" void
// korvex_sdl_use(const KeyboardBackend* previousKeyboard), which does what UseSdlPlatform does.
inline constexpr const char* SdlModuleName = "korvex-sdl.so";
inline constexpr const char* SdlModuleEntry = "korvex_sdl_use";

// Where the module is looked for, in this order, for a program in the folder `programDir` (an
// absolute path without links, as ProgramDir gives it): beside it (the build folder), then in
// ../lib/korvex (the installed layout: PREFIX/bin/korvex, PREFIX/lib/korvex/korvex-sdl.so). Only
// these absolute paths: never the library path or the current folder. None for a relative folder.
std::vector<std::string> SdlModulePaths(const std::string& programDir);

// The folder of the running program (from /proc/self/exe); "" when it cannot be read.
std::string ProgramDir();

// Loads the module from the first of SdlModulePaths(programDir) that exists and installs its
// backends over `previousKeyboard`, as UseSdlPlatform does. When there is none, or it (or SDL)
// cannot be loaded, the graphics backend installed instead never opens and gives the reason as the
// graphics error (the loader's message, or "the window module korvex-sdl.so is not installed");
// keys, mouse and speaker stay as they are. The interactive program calls it once, at its start.
bool UseSdlModule(const std::string& programDir, const KeyboardBackend* previousKeyboard);

}  // namespace platform
