#include "platform/sdl_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::TempDir;

namespace fs = std::filesystem;

bool NoKey() {
    return false;
}
uint8_t Enter() {
    return 13;
}
const platform::KeyboardBackend terminalKeys = {NoKey, Enter, true};

// A program folder `bin` inside `root`, and the installed module's folder lib/korvex beside it.
struct Layout {
    TempDir root;
    std::string bin = root.File("bin");
    std::string lib = root.File("lib/korvex");
    Layout() {
        fs::create_directories(bin);
        fs::create_directories(lib);
    }
};

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Whether InitGraph fails, and the error it leaves.
std::string GraphicsFailure() {
    if (platform::InitGraph() == platform::GrOk) return "(graphics opened)";
    return platform::GraphicsError();
}

struct SdlLoader : ::testing::Test {
    void TearDown() override {
        platform::UseGraphics(nullptr);
        platform::UseKeyboard(nullptr);
    }
};

TEST_F(SdlLoader, LooksBesideTheProgramThenInTheInstalledLibraryFolderOnly) {
    EXPECT_EQ(platform::SdlModulePaths("/opt/korvex/bin"),
              (std::vector<std::string>{"/opt/korvex/bin/korvex-sdl.so",
                                        "/opt/korvex/lib/korvex/korvex-sdl.so"}));
    EXPECT_EQ(
        platform::SdlModulePaths("/usr/bin/"),
        (std::vector<std::string>{"/usr/bin/korvex-sdl.so", "/usr/lib/korvex/korvex-sdl.so"}));
    EXPECT_EQ(platform::SdlModulePaths("/bin"),
              (std::vector<std::string>{"/bin/korvex-sdl.so", "/lib/korvex/korvex-sdl.so"}));
    EXPECT_EQ(platform::SdlModulePaths("/"),
              (std::vector<std::string>{"/korvex-sdl.so", "/lib/korvex/korvex-sdl.so"}));
    // No folder, or one relative to wherever the program was started: nothing to look at.
    EXPECT_TRUE(platform::SdlModulePaths("").empty());
    EXPECT_TRUE(platform::SdlModulePaths("build").empty());
    EXPECT_TRUE(platform::SdlModulePaths(".").empty());
    // The test program's own folder, absolute.
    const std::string dir = platform::ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(
        fs::exists(dir + "/" + fs::path(::testing::internal::GetArgvs()[0]).filename().string()))
        << dir;
}

TEST_F(SdlLoader, WithoutTheModuleTheGraphicsNeverOpenAndSayWhy) {
    Layout layout;
    // A module in the current folder does not count.
    const fs::path before = fs::current_path();
    TempDir work;
    fs::copy_file(STAND_IN_WINDOW_MODULE, work.File("korvex-sdl.so"));
    fs::current_path(work.path);
    platform::UseKeyboard(nullptr);
    const platform::KeyboardBackend* keyboard = platform::CurrentKeyboard();
    const bool loaded = platform::UseSdlModule(layout.bin, &terminalKeys);
    fs::current_path(before);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(platform::CurrentKeyboard(), keyboard);
    EXPECT_EQ(GraphicsFailure(), "the window module korvex-sdl.so is not installed");
    EXPECT_FALSE(platform::GraphicsActive());
    // And it keeps saying so at every try.
    EXPECT_EQ(GraphicsFailure(), "the window module korvex-sdl.so is not installed");
}

TEST_F(SdlLoader, TheModuleBesideTheProgramIsLoadedAndGetsThePreviousKeyboard) {
    Layout layout;
    fs::copy_file(STAND_IN_WINDOW_MODULE, layout.bin + "/korvex-sdl.so");
    // The installed one is not looked at while one lies beside the program.
    WriteText(layout.lib + "/korvex-sdl.so", "not a shared object\n");
    platform::UseKeyboard(nullptr);
    EXPECT_TRUE(platform::UseSdlModule(layout.bin, &terminalKeys));
    EXPECT_EQ(platform::CurrentKeyboard(), &terminalKeys);
    EXPECT_EQ(platform::GraphicsError(), "stand-in module");
}

TEST_F(SdlLoader, TheInstalledModuleIsFoundFromTheProgramsFolder) {
    Layout layout;
    fs::copy_file(STAND_IN_WINDOW_MODULE, layout.lib + "/korvex-sdl.so");
    platform::UseKeyboard(nullptr);
    EXPECT_TRUE(platform::UseSdlModule(layout.bin, &terminalKeys));
    EXPECT_EQ(platform::CurrentKeyboard(), &terminalKeys);
}

TEST_F(SdlLoader, AModuleThatCannotBeLoadedGivesTheLoadersReason) {
    Layout layout;
    const std::string path = layout.root.File("lib/korvex/korvex-sdl.so");
    WriteText(path, "not a shared object\n");
    EXPECT_FALSE(platform::UseSdlModule(layout.bin, &terminalKeys));
    const std::string why = GraphicsFailure();
    // The dynamic loader's words, naming the file: "...: invalid ELF header" or "file too short".
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why, "the window module korvex-sdl.so is not installed");

    // A shared object without the entry.
    fs::remove(path);
    fs::copy_file(WINDOW_MODULE_WITHOUT_ENTRY, path);
    EXPECT_FALSE(platform::UseSdlModule(layout.bin, &terminalKeys));
    const std::string missing = GraphicsFailure();
    EXPECT_NE(missing.find("korvex_sdl_use"), std::string::npos) << missing;
}

}  // namespace
