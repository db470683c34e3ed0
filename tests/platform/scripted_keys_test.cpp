/*
 * Scripts keys and callbacks, then consumes them through the same KeyWaiting, PeekKeyChar and
 * ReadKeyChar calls a program uses. Each queue entry carries a rule for when it is due: KeyWaiting
 * counts as a poll and says yes only for a key that is due, while ReadKeyChar takes the next key
 * whether due or not. The queue outlives a single test, so SetUp empties it with Use and TearDown
 * takes the scripted keyboard away again.
 */
#include "platform/scripted_keys/scripted_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace {

namespace keyscript = platform::keyscript;

struct ScriptedKeys : testing::Test {
    void SetUp() override { keyscript::Use(); }
    void TearDown() override { platform::UseKeyboard(nullptr); }
};

// The number of questions KeyWaiting answers no before it answers yes, up to `limit`.
int NoesBeforeYes(int limit = 100) {
    int noes = 0;
    // The poll that answers yes is not in the result, so finding a key costs one poll more than
    // the number returned. At the limit the loop ends without asking again.
    while (noes < limit && !platform::KeyWaiting())
        ++noes;
    return noes;
}

TEST_F(ScriptedKeys, TypedKeysAreWaitingAndToolkitCodesBecomeTwoBytes) {
    // 187 is 128 + 59: it is read as a zero byte and then 59, which is the character ';'.
    keyscript::Keys({'a', 187});
    keyscript::Bytes("b");
    // The length is given because the literal starts with a zero byte, which would otherwise end
    // it. 0x53 is 'S'.
    keyscript::Bytes(std::string("\0\x53", 2));
    EXPECT_TRUE(platform::KeyboardIsInteractive());
    std::string read;
    while (platform::KeyWaiting())
        read += static_cast<char>(platform::ReadKeyChar());
    EXPECT_EQ(read, std::string("a\0;b\0S", 6));
    EXPECT_EQ(keyscript::Reads(), 6);
    // Six polls found a byte and the seventh ended the loop.
    EXPECT_EQ(keyscript::Polls(), 7);
    EXPECT_EQ(keyscript::EntriesLeft(), 0u);
    EXPECT_FALSE(keyscript::RanOut());
}

TEST_F(ScriptedKeys, KeysOnlyForAReadAreNotWaiting) {
    keyscript::Keys({'a', 187}, keyscript::OnlyByRead);
    // The polls never report the key, yet the read below gets it at once.
    EXPECT_EQ(NoesBeforeYes(), 100);
    EXPECT_EQ(platform::ReadKeyChar(), 'a');
    EXPECT_EQ(platform::ReadKeyChar(), 0);
    EXPECT_FALSE(platform::KeyWaiting());  // the second byte too
    EXPECT_EQ(platform::ReadKeyChar(), 59);
}

TEST_F(ScriptedKeys, KeyPressedAfterPollsCountedFromTheLastRead) {
    // AfterPolls(3) means three polls answer no and the fourth yes. Each read starts the count
    // again, so 'y' is due at once and 187 after two more.
    keyscript::Key('x', keyscript::AfterPolls(3));
    keyscript::Key('y', keyscript::AfterPolls(0));
    keyscript::Key(187, keyscript::AfterPolls(2));
    EXPECT_EQ(NoesBeforeYes(), 3);
    EXPECT_TRUE(platform::KeyWaiting());  // and it stays until it is read
    EXPECT_EQ(platform::ReadKeyChar(), 'x');
    EXPECT_EQ(NoesBeforeYes(), 0);
    EXPECT_EQ(platform::ReadKeyChar(), 'y');
    EXPECT_EQ(NoesBeforeYes(), 2);
    EXPECT_EQ(platform::ReadKeyChar(), 0);
    EXPECT_EQ(NoesBeforeYes(), 0);  // the second byte of an extended key follows at once
    EXPECT_EQ(platform::ReadKeyChar(), 59);
}

TEST_F(ScriptedKeys, AReadTakesAKeyBeforeItIsDue) {
    keyscript::Key('x', keyscript::AfterPolls(1000));
    EXPECT_FALSE(platform::KeyWaiting());
    // The read does not wait for the 1000 polls, so code that reads without polling still gets its
    // key.
    EXPECT_EQ(platform::ReadKeyChar(), 'x');
    EXPECT_FALSE(keyscript::RanOut());
}

TEST_F(ScriptedKeys, CallsRunWhenDueOrAtTheNextRead) {
    std::vector<std::string> log;
    keyscript::Call([&] { log.push_back("typed"); });
    keyscript::Key('a');
    keyscript::Call([&] { log.push_back("read"); }, keyscript::OnlyByRead);
    keyscript::Key('b', keyscript::OnlyByRead);
    keyscript::Call([&] { log.push_back("third poll"); }, keyscript::AfterPolls(2));
    keyscript::Key('c', keyscript::AfterPolls(4));

    EXPECT_TRUE(platform::KeyWaiting());
    EXPECT_EQ(log, (std::vector<std::string>{"typed"}));
    EXPECT_EQ(platform::ReadKeyChar(), 'a');
    EXPECT_FALSE(platform::KeyWaiting());
    EXPECT_EQ(log.size(), 1u);
    // The read runs the call in front of 'b' on its way to that key.
    EXPECT_EQ(platform::ReadKeyChar(), 'b');
    EXPECT_EQ(log.back(), "read");
    // Running a call does not restart the count. Of the polls since 'b' was read, the third runs
    // the call but still answers no, the fourth answers no, and the fifth finds 'c' due after its
    // four.
    EXPECT_FALSE(platform::KeyWaiting());
    EXPECT_FALSE(platform::KeyWaiting());
    EXPECT_EQ(log.back(), "read");
    EXPECT_FALSE(platform::KeyWaiting());
    EXPECT_EQ(log.back(), "third poll");
    EXPECT_FALSE(platform::KeyWaiting());
    EXPECT_TRUE(platform::KeyWaiting());
    EXPECT_EQ(platform::ReadKeyChar(), 'c');
    EXPECT_EQ(keyscript::EntriesLeft(), 0u);
}

TEST_F(ScriptedKeys, ACallMayScriptMoreKeys) {
    // The call is the last entry, so the read has to look at the queue again after running it
    // before it may decide that the script has run out.
    keyscript::Call([] { keyscript::Key('z'); });
    EXPECT_EQ(platform::ReadKeyChar(), 'z');
    EXPECT_FALSE(keyscript::RanOut());
}

TEST_F(ScriptedKeys, KeysPressedWhenAConditionHolds) {
    int cycle = 0;
    keyscript::Key('a', keyscript::OnlyByRead);
    // Keys with a condition stay outside the queue, so EntriesLeft counts only 'a' at first. They
    // join in the order their conditions come true: 'b' at cycle 2, then 187 at cycle 3, although
    // 187 was registered first.
    keyscript::PressWhen([&] { return cycle == 3; }, 187);
    keyscript::PressWhen([&] { return cycle == 2; }, 'b');
    // The queue is not in the way: the key joins its end once its condition holds.
    for (; cycle < 2; ++cycle)
        EXPECT_FALSE(platform::KeyWaiting());
    EXPECT_EQ(keyscript::EntriesLeft(), 1u);
    EXPECT_FALSE(platform::KeyWaiting());  // 'a' is at the front, for a read only
    EXPECT_EQ(keyscript::EntriesLeft(), 2u);
    EXPECT_EQ(platform::ReadKeyChar(), 'a');
    EXPECT_TRUE(platform::KeyWaiting());
    EXPECT_EQ(platform::ReadKeyChar(), 'b');
    ++cycle;
    EXPECT_EQ(platform::ReadKeyChar(), 0);  // a read asks the condition too
    EXPECT_EQ(platform::ReadKeyChar(), 59);
    ++cycle;
    EXPECT_FALSE(platform::KeyWaiting());  // pressed once only
}

TEST_F(ScriptedKeys, PastTheEndTheHookMayAnswerOtherwiseEscAndAFlag) {
    int hookCalls = 0;
    // The hook runs when a read finds nothing left. The first time it queues 'h', which answers
    // that same read; the second time it adds nothing, so the read gives Esc (27) and RanOut is
    // set.
    keyscript::OnReadPastEnd([&] {
        if (++hookCalls == 1) keyscript::Key('h');
    });
    EXPECT_EQ(platform::ReadKeyChar(), 'h');
    EXPECT_FALSE(keyscript::RanOut());
    EXPECT_EQ(platform::ReadKeyChar(), 27);
    EXPECT_TRUE(keyscript::RanOut());
    EXPECT_EQ(hookCalls, 2);
    EXPECT_EQ(keyscript::Reads(), 2);
    keyscript::Clear();
    EXPECT_FALSE(keyscript::RanOut());
    EXPECT_EQ(keyscript::Reads(), 0);
    EXPECT_EQ(platform::ReadKeyChar(), 27);  // the hook went with Clear
    EXPECT_EQ(hookCalls, 2);
}

TEST_F(ScriptedKeys, PeekedKeysAreReadOnce) {
    keyscript::Bytes("pq");
    EXPECT_EQ(platform::PeekKeyChar(), 'p');
    EXPECT_EQ(platform::PeekKeyChar(), 'p');
    EXPECT_EQ(platform::ReadKeyChar(), 'p');
    EXPECT_EQ(platform::ReadKeyChar(), 'q');
    // Two peeks and two reads were made, but only the reads count.
    EXPECT_EQ(keyscript::Reads(), 2);
}

TEST_F(ScriptedKeys, UseKeepsTheScriptWhenAsked) {
    keyscript::Bytes("k");
    // Use(true) leaves the queued key in place; Use without an argument, as in SetUp, drops it.
    keyscript::Use(true);
    EXPECT_EQ(keyscript::EntriesLeft(), 1u);
    keyscript::Use();
    EXPECT_EQ(keyscript::EntriesLeft(), 0u);
}

}  // namespace
