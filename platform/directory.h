#pragma once
// Directory search by a wildcard path and an attribute, as the PC's file services gave it, over
// Linux directories with "/" as the separator.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Attribute bits of a found entry and of a search.
constexpr uint8_t AttrReadOnly = 0x01;
constexpr uint8_t AttrDirectory = 0x10;
constexpr uint8_t AttrArchive = 0x20;  // an ordinary file

struct SearchRec {
    std::string name;  // as the file system has it
    uint8_t attr = 0;  // 0x10 for a directory, 0x20 for a file, plus 0x01 when not writable
    // The matches still to come, found all at once by FindFirst.
    std::vector<std::pair<std::string, uint8_t>> pending;
};

// Finds the first entry that matches `path`: a directory part up to the last "/" (none: the
// current directory) and a pattern of name and extension. Directories are found only when
// `attr` has 0x10; ordinary files always. Names starting with "." are hidden, except ".." (which a
// root directory does not have). Matches come in order of their lower-cased names. False when
// there is none, or the directory cannot be read.
bool FindFirst(std::string_view path, uint8_t attr, SearchRec& rec);
bool FindNext(SearchRec& rec);

// DOS-style matching, ignoring case: name and pattern each split at their last "." into a name
// part and an extension part (".." has no extension); in each part "*" matches any run of
// characters and "?" any one character, or nothing at the end of the part. A pattern without a
// "." matches only names without an extension.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The current directory, without a final "/" (except for the root itself).
std::string CurrentDirectory();

// Splits a path: directory up to and including the last "/", base name, extension from the last
// "." of the rest (dot included; empty when none).
struct PathParts {
    std::string dir;
    std::string name;
    std::string ext;
};
PathParts SplitPath(std::string_view path);

}  // namespace platform
