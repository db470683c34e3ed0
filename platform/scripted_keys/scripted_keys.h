#pragma once
// The scripted keyboard, for tests: the keys a user presses, written down before the program runs.
//
// The script is a queue, read from the front. Each entry is one key byte or one call (a test
// looking at the screen, say), and says when KeyWaiting first reports it: after this many of its
// questions, counted from the last key read (or from Clear), have answered no.
//   - AtOnce: a key already typed; KeyWaiting reports it at once.
//   - AfterPolls(n): a key pressed while the program runs without waiting, as a battle does; the
//     first n questions answer no, the next one yes. Several keys scripted so each count their
//     own questions, from the read of the key before.
//   - OnlyByRead: a key typed when the program waits for one; KeyWaiting never reports it.
// A read always takes the next key of the script, whenever it is due: the program waits for it.
// Calls at the front run when they are due (at the question that would report them) or at the
// next read, whichever comes first.
//
// Apart from the queue, a key may be pressed when a condition holds (PressWhen): the condition is
// asked whenever the program asks for a key, and once it holds the key joins the end of the queue
// as a key already typed.
//
// A read that finds the queue empty first runs the hook set with OnReadPastEnd, which may script
// more keys; if it did not, the read returns Esc and RanOut says so. A program that goes on
// reading long after that is stuck, and the test ends with a message.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace platform::keyscript {

// When KeyWaiting first reports an entry: after `polls` questions answered no since the last key
// read; a negative count never.
struct Seen {
    int polls;
};
inline constexpr Seen AtOnce{0};
inline constexpr Seen OnlyByRead{-1};
constexpr Seen AfterPolls(int polls) {
    return {polls};
}

// Installs the scripted keyboard, with an empty script (as Clear leaves it) unless `keepScript`.
void Use(bool keepScript = false);
// Empties the queue, the keys waiting for their condition, the counters, RanOut and the hook.
void Clear();

// Key bytes, each an entry: text, one key a character, and an extended key as 0 followed by its
// second code.
void Bytes(std::string_view bytes, Seen seen = AtOnce);
// Key codes as the toolkit names them: a code above 127 is the extended key 0, code - 128, whose
// second byte is due as soon as the first is read (to a read only, for OnlyByRead).
void Key(uint8_t code, Seen seen = AtOnce);
void Keys(std::initializer_list<uint8_t> codes, Seen seen = AtOnce);
// A call in the script, run when the script comes to it (see above).
void Call(std::function<void()> call, Seen seen = AtOnce);
// The key `code` (a toolkit code) is pressed the first time `condition` holds when the program
// asks for a key.
void PressWhen(std::function<bool()> condition, uint8_t code);
// Run when a read finds the queue empty: the program waits, and the test may answer.
void OnReadPastEnd(std::function<void()> hook);

// Counted at the backend: a byte taken by PeekKeyChar is read there, and KeyWaiting does not ask
// the backend while that byte waits.
int Reads();  // key bytes the program read since Clear, past the end of the script too
int Polls();  // questions of KeyWaiting since Clear
// Entries of the queue not yet taken, key bytes and calls (keys waiting for their condition are not
// in the queue yet).
size_t EntriesLeft();
// A read found the script empty and returned Esc.
bool RanOut();

}  // namespace platform::keyscript
