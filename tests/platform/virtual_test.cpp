/*
 * Plays scripted keys through the virtual text platform: keys and bytes are read until none waits,
 * then one further read returns Esc and raises a flag, which a fresh UseVirtualText lowers.
 */
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/virtual/text.h"

namespace {

TEST(VirtualKeyboard, ScriptThenEscWithAFlagWhenItRunsOut) {
    platform::UseVirtualText();
    platform::keyscript::Keys({'a', 187, 211});
    platform::keyscript::Bytes("bc");
    EXPECT_TRUE(platform::KeyboardIsInteractive());
    std::string read;
    while (platform::KeyWaiting())
        read += static_cast<char>(platform::ReadKeyChar());
    // Codes 187 and 211 each arrive as a 0 and then the code less 128, 59 (';') and 83 ('S').
    EXPECT_EQ(read, std::string("a\0;\0Sbc", 7));
    EXPECT_FALSE(platform::keyscript::RanOut());
    EXPECT_EQ(platform::ReadKeyChar(), 27);
    EXPECT_TRUE(platform::keyscript::RanOut());
    platform::UseVirtualText();
    EXPECT_FALSE(platform::keyscript::RanOut());
    platform::StopVirtualText();
}

TEST(VirtualKeyboard, AProgramStuckAfterTheScriptEndsIsStopped) {
    EXPECT_DEATH(
        {
            platform::UseVirtualText();
            for (;;)
                platform::ReadKeyChar();
        },
        "still reading keys after the script ran out");
}

}  // namespace
