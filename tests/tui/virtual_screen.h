#pragma once
// A fixture for toolkit tests: the virtual screen and key script, the toolkit settings at their
// start values, and a check that no test read more keys than it scripted.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/scripted_keys/scripted_keys.h"
#include "platform/virtual/text.h"
#include "tui/menus.h"
#include "tui/picker.h"
#include "tui/windows.h"

struct VirtualScreenTest : testing::Test {
    void SetUp() override {
        platform::UseVirtualText();
        tui::menus = tui::MenusState{};
        tui::windows = tui::WindowState{};
        tui::picker.keepNameWindow = false;
        tui::InitWindows();
    }
    void TearDown() override {
        EXPECT_FALSE(platform::keyscript::RanOut()) << "the test read more keys than it scripted";
        EXPECT_EQ(platform::keyscript::EntriesLeft(), 0u) << "keys of the script were left unread";
        while (tui::windows.level > 0)
            tui::PopWindow();
        platform::StopVirtualText();
    }
};
