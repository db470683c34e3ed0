#include "tui/keys.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/keyboard.h"

namespace {

std::deque<uint8_t> scripted;
bool ScriptWaiting() {
    return !scripted.empty();
}
uint8_t ScriptRead() {
    uint8_t c = scripted.front();
    scripted.pop_front();
    return c;
}
const platform::KeyboardBackend scriptKeyboard = {ScriptWaiting, ScriptRead, true};

struct GetKeyTest : testing::Test {
    void SetUp() override { platform::UseKeyboard(&scriptKeyboard); }
    void TearDown() override { platform::UseKeyboard(nullptr); }
};

TEST_F(GetKeyTest, ExtendedKeysBecome128PlusSecondCode) {
    scripted = {0, 59, 0, 83, 'a', 'A'};  // F1, Del, a, Shift+A
    EXPECT_EQ(tui::GetKey(), tui::KeyF1);
    EXPECT_EQ(tui::GetKey(), tui::KeyDel);
    EXPECT_EQ(tui::GetKey(), 'a');
    EXPECT_EQ(tui::GetKey(), 'A');
}

TEST_F(GetKeyTest, SecondCodeAbove127IsDropped) {
    scripted = {0, 132, 'x'};  // Ctrl+PgUp, then x
    EXPECT_EQ(tui::GetKey(), 'x');
}

}  // namespace
