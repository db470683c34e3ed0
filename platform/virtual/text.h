#pragma once
// The virtual text backend, for tests: the screen memory read back as text and attributes, keys
// from the scripted keyboard (platform/scripted_keys/scripted_keys.h), the speaker's calls
// recorded.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripted_keys/scripted_keys.h"

namespace platform {

// Installs the virtual screen, keyboard and speaker; blanks the screen and empties the script.
void UseVirtualText();
// The same, but the key script and the snapshots stay.
void RefreshVirtualText();
// Puts back the defaults (no screen, no keyboard, the terminal bell).
void StopVirtualText();

// The keys come from the scripted keyboard (platform::keyscript). Marks the place in the script
// where the screen is to be taken: when the script comes to the mark (keyscript::Call, `seen` as
// there), the screen as DumpScreen gives it is added to Snapshots().
void ScriptSnapshot(keyscript::Seen seen = keyscript::AtOnce);
const std::vector<std::string>& Snapshots();

// The characters of a row (1 to 25) as UTF-8, code page 437 glyphs as Unicode, 80 columns.
std::string RowText(int row);
// The same without trailing blanks.
std::string RowTextTrimmed(int row);
uint8_t AttributeAt(int column, int row);
// The whole screen: 25 lines of text, then 25 lines of attributes as two hex digits a cell.
std::string DumpScreen();
// Row (1 to 25) of a dump, as RowText, and the attribute of one of its cells.
std::string DumpRowText(const std::string& dump, int row);
uint8_t DumpAttributeAt(const std::string& dump, int column, int row);

// The speaker's calls since UseVirtualText (or UseSpeakerLog), as "sound 300;delay 100;nosound;",
// with the screen's bell as "bell;". The tests' one speaker: RecordedBeeps reads the same log.
const std::string& SpeakerLog();
// Installs the speaker that keeps SpeakerLog, the log emptied; delays return at once.
void UseSpeakerLog();

}  // namespace platform
