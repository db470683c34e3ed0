// korvex without the window system linked in: the program needs no SDL, X or sound library, the
// window module korvex-sdl.so beside it links SDL and uses the program's own platform layer, and a
// korvex without the module runs its battles with the display off, saying why.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/e2e/virtual_x.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramPath;
using testsupport::ProgramResult;
using testsupport::RunProgram;
using testsupport::TempDir;

namespace fs = std::filesystem;

std::string ModulePath() {
    return (fs::path(ProgramPath("korvex")).parent_path() / "korvex-sdl.so").string();
}

// The libraries of the window system, the sound servers and SDL, by their file names.
const std::regex windowSystemLibrary(
    R"((SDL|libX|libxcb|wayland|pulse|asound|libdecor|libgbm|libdrm|libGL|libEGL|libvulkan|libsndfile|libpipewire))",
    std::regex::icase);

// The names in the "Shared library: [NAME]" lines of readelf -d.
std::vector<std::string> NeededLibraries(const std::string& readelf, const std::string& file,
                                         std::string& error) {
    const ProgramResult r = RunProgram(readelf, {"-d", "-W", file});
    error = r.err;
    std::vector<std::string> names;
    if (r.exitCode != 0) return names;
    const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, needed)) names.push_back(match[1]);
    }
    return names;
}

// The dynamic symbols of `file` that it defines (`defined`) or takes from elsewhere, from nm -D.
std::set<std::string> DynamicSymbols(const std::string& nm, const std::string& file, bool defined) {
    const ProgramResult r =
        RunProgram(nm, {"-D", defined ? "--defined-only" : "--undefined-only", file});
    std::set<std::string> names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t name = line.find_last_of(' ');
        if (name == std::string::npos) continue;
        std::string symbol = line.substr(name + 1);
        symbol = symbol.substr(0, symbol.find('@'));  // a versioned name: without its version
        if (!symbol.empty()) names.insert(symbol);
    }
    return names;
}

TEST(WindowModule, KorvexNeedsNoWindowSystemLibrary) {
    const std::string readelf = e2e::FindProgram("readelf");
    if (readelf.empty()) GTEST_SKIP() << "readelf is not installed: skipped";
    std::string error;
    const std::vector<std::string> needed = NeededLibraries(readelf, ProgramPath("korvex"), error);
    ASSERT_FALSE(needed.empty()) << error;
    bool libc = false;
    for (const std::string& name : needed) {
        EXPECT_FALSE(std::regex_search(name, windowSystemLibrary)) << "korvex needs " << name;
        libc |= name.rfind("libc.so", 0) == 0;
    }
    EXPECT_TRUE(libc) << "no libc among the needed libraries: readelf's output not understood";
}

// The libraries the dynamic loader would map, those the needed ones need included.
TEST(WindowModule, NothingKorvexLoadsAtStartBelongsToTheWindowSystem) {
    const std::string ldd = e2e::FindProgram("ldd");
    if (ldd.empty()) GTEST_SKIP() << "ldd is not installed: skipped";
    const ProgramResult r = RunProgram(ldd, {ProgramPath("korvex")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(std::regex_search(line, windowSystemLibrary)) << line;
}

TEST(WindowModule, TheModuleLinksSdlAndUsesTheProgramsPlatformLayer) {
    const std::string readelf = e2e::FindProgram("readelf");
    const std::string nm = e2e::FindProgram("nm");
    if (readelf.empty() || nm.empty()) GTEST_SKIP() << "readelf or nm is not installed: skipped";
    const std::string module = ModulePath();
    ASSERT_TRUE(fs::exists(module)) << module;
    std::string error;
    const std::vector<std::string> needed = NeededLibraries(readelf, module, error);
    bool sdl = false;
    for (const std::string& name : needed)
        sdl |= name.rfind("libSDL2", 0) == 0;
    EXPECT_TRUE(sdl) << error;

    // It offers its entry alone, and holds no platform code of its own: what it uses of the
    // platform layer (namespace platform, outside platform::sdl) it takes from korvex, which
    // exports all of it.
    EXPECT_EQ(DynamicSymbols(nm, module, true), std::set<std::string>{"korvex_sdl_use"});
    const std::set<std::string> exported = DynamicSymbols(nm, ProgramPath("korvex"), true);
    int platformSymbols = 0;
    for (const std::string& symbol : DynamicSymbols(nm, module, false)) {
        if (symbol.rfind("_ZN8platform", 0) != 0 && symbol.rfind("_ZNK8platform", 0) != 0) {
            continue;
        }
        ++platformSymbols;
        EXPECT_TRUE(exported.count(symbol)) << symbol << " is not exported by korvex";
    }
    // The graphics frame, the keyboard layer, the exit clean-ups, the PNG writer and more.
    EXPECT_GE(platformSymbols, 10);
    for (const char* symbol : {"_ZN8platform11FramePixelsEv", "_ZN8platform14AddExitCleanupEPFvvE",
                               "_ZN8platform15RunExitCleanupsEv"}) {
        EXPECT_TRUE(DynamicSymbols(nm, module, false).count(symbol)) << symbol;
    }
}

// The dynamic loader's account of every object it opens (LD_DEBUG=files, on standard error): the
// command line never opens the window module, nor SDL.
TEST(WindowModule, TheCommandLineNeverLoadsTheModule) {
    TempDir dir;
    std::filesystem::copy_file(std::string(KORVEX_SOURCE_DIR) + "/examples/imp.red",
                               dir.File("imp.red"));
    const std::vector<std::vector<std::string>> commands = {
        {"--version"},
        {"--help"},
        {"-A", dir.File("imp.red")},
        {"-r", "2", "-c", "100", dir.File("imp.red"), dir.File("imp.red")},
    };
    for (const std::vector<std::string>& args : commands) {
        const ProgramResult r =
            RunProgram(ProgramPath("korvex"), args, dir.path, "", {"LD_DEBUG=files"});
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        // The loader did report: the C library at least.
        EXPECT_NE(r.err.find("libc.so"), std::string::npos) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err.find("korvex-sdl"), std::string::npos) << args[0];
        EXPECT_EQ(r.err.find("libSDL2"), std::string::npos) << args[0];
    }
}

// korvex copied alone into a folder of its own, without the module, in tmux; its window system,
// when Xvfb is there, a private X server (it must not matter: the display goes off either way).
TEST(WindowModule, WithoutTheModuleARunSwitchesTheDisplayOffAndSaysWhy) {
    if (e2e::FindTmux().empty()) GTEST_SKIP() << "tmux is not installed: skipped";
    TempDir bin;
    TempDir dir;
    fs::copy_file(ProgramPath("korvex"), bin.File("korvex"));
    fs::copy(std::string(KORVEX_SOURCE_DIR) + "/examples", dir.path, fs::copy_options::recursive);
    // Two imps and a budget they cannot use up: the battle runs until the test ends it.
    {
        std::ifstream in(dir.File("korvex.int"));
        std::ostringstream settings;
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            settings << (n == 2 ? "2000000000" : line) << "\n";
        std::ofstream(dir.File("korvex.int")) << settings.str();
    }
    e2e::VirtualX server;
    std::string error;
    std::string environment = "unset DISPLAY WAYLAND_DISPLAY; ";
    const std::string xvfb = e2e::FindProgram("Xvfb");
    if (!xvfb.empty()) {
        ASSERT_TRUE(server.Start(xvfb, bin.File("xvfb.log"), error)) << error;
        environment = "unset WAYLAND_DISPLAY; DISPLAY=" + server.display + " ";
    }
    const std::string command = environment + "ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 '" +
                                bin.File("korvex") + "'; echo \"rc=$?\"; sleep 600";
    e2e::Tmux t;
    ASSERT_TRUE(t.Start(80, 25, dir.path, command, error)) << error;
    ASSERT_TRUE(t.WaitFor("loCation Execute Quit")) << t.Screen();
    EXPECT_NE(t.Screen().find("Cycles     : 2000000000"), std::string::npos) << t.Screen();
    EXPECT_NE(t.Screen().find("Display:yes"), std::string::npos) << t.Screen();
    e2e::LoadTwoWarriors(t, "i", "imp.red", "i", "imp.red");
    if (HasFatalFailure()) return;

    t.Keys({"r"});
    // The status line's 80 columns; the rest of the message runs on into the row below.
    ASSERT_TRUE(t.WaitFor(
        "No graphics (the window module korvex-sdl.so is not installed): display switched"))
        << t.Screen();
    EXPECT_NE(t.Screen().find(" off   working.."), std::string::npos) << t.Screen();
    // The counters: both imps alive, the cycles left going down.
    const std::regex counters(R"(Task1 Task2 Cycles :\s+1\s+1\s+(\d+))");
    auto cyclesLeft = [&] {
        const std::string screen = t.Screen();
        std::smatch match;
        return std::regex_search(screen, match, counters) ? std::stoll(match[1]) : -1LL;
    };
    long long first = -1;
    ASSERT_TRUE(t.WaitFor("Task1 Task2 Cycles :")) << t.Screen();
    for (int i = 0; i < 400 && (first = cyclesLeft()) < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(first, 0) << t.Screen();
    EXPECT_LT(first, 2000000000) << t.Screen();
    long long later = first;
    for (int i = 0; i < 2000 && later == first; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        later = cyclesLeft();
    }
    EXPECT_GT(later, 0) << t.Screen();
    EXPECT_LT(later, first) << t.Screen();
    // Nothing tried the window system: no window on the server.
    if (!xvfb.empty()) {
        const std::string xdotool = e2e::FindProgram("xdotool");
        if (!xdotool.empty()) {
            const ProgramResult found = RunProgram(xdotool, {"search", "--class", "korvex"}, "", "",
                                                   {"DISPLAY=" + server.display});
            EXPECT_EQ(found.out, "") << found.out;
        }
    }
}

}  // namespace
