/*
 * Feeds scripted key bytes to tui::GetKey and checks how a zero byte and the code after it are
 * turned into one key.
 */
#include "tui/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/scripted_keys/scripted_keys.h"

namespace {

struct GetKeyTest : testing::Test {
    void SetUp() override { platform::keyscript::Use(); }
    void TearDown() override {
        EXPECT_FALSE(platform::keyscript::RanOut());
        platform::UseKeyboard(nullptr);
    }
};

TEST_F(GetKeyTest, ExtendedKeysBecome128PlusSecondCode) {
    platform::keyscript::Bytes(std::string("\0\x3B\0\x53" "aA", 6));  // F1, Del, a, Shift+A
    EXPECT_EQ(tui::GetKey(), tui::KeyF1);
    EXPECT_EQ(tui::GetKey(), tui::KeyDel);
    EXPECT_EQ(tui::GetKey(), 'a');
    EXPECT_EQ(tui::GetKey(), 'A');
}

// 0x84 is 132, and 128 + 132 = 260 does not fit a byte, so the pair yields no key.
TEST_F(GetKeyTest, SecondCodeAbove127IsDropped) {
    platform::keyscript::Bytes(std::string("\0\x84x", 3));  // Ctrl+PgUp, then x
    EXPECT_EQ(tui::GetKey(), 'x');
}

}  // namespace
