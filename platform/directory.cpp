/*
 * Searches directories with DOS-style patterns and takes paths apart. FindFirst reads the whole
 * directory at once, filters the entries through WildcardMatch, sorts them into the record's
 * pending list and lets FindNext hand out the first. Later FindNext calls use only that list, so
 * changes made to the directory in between are not seen.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

// Changes ASCII letters only; the bytes of UTF-8 sequences pass through unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

// Matches one part (name or extension) with "*" and "?".
bool MatchPart(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0;
    size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and where its run starts, first trying it as an empty run.
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // For "a*b" and "acbb" the run grows from "" to "c" to "cb", after which the final "b"
            // matches.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?'))
        ++p;
    return p == pattern.size();
}

void SplitAtLastDot(std::string_view s, std::string_view& name, std::string_view& ext,
                    bool& hasDot) {
    size_t dot = s.rfind('.');
    hasDot = dot != std::string_view::npos;
    name = hasDot ? s.substr(0, dot) : s;
    ext = hasDot ? s.substr(dot + 1) : std::string_view{};
}

// Resolving the path first also recognises spellings such as "/usr/.." and a current directory
// that is the root.
bool IsRoot(const std::string& dir) {
    char resolved[PATH_MAX];
    return realpath(dir.c_str(), resolved) != nullptr && std::string_view(resolved) == "/";
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    std::string_view pName, pExt, nName, nExt;
    bool pDot, nDot;
    SplitAtLastDot(pattern, pName, pExt, pDot);
    if (name == "." || name == "..") {
        nName = name;
        nExt = {};
    } else {
        SplitAtLastDot(name, nName, nExt, nDot);
    }
    if (!pDot) pExt = {};  // no dot in the pattern: the extension must be empty
    return MatchPart(pName, nName) && MatchPart(pExt, nExt);
}

bool FindFirst(std::string_view path, uint8_t attr, SearchRec& rec) {
    // Cleared before anything can fail, so FindNext after a failed search does not return matches
    // of an earlier one.
    rec.pending.clear();
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
    std::string_view pattern = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string opened = dir.empty() ? "." : dir;
    DIR* d = opendir(opened.c_str());
    if (d == nullptr) return false;
    bool root = IsRoot(opened);
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] == '.' && (name != ".." || root)) continue;
        if (!WildcardMatch(pattern, name)) continue;
        // A link counts as what it points to; a dangling one as itself.
        struct stat st;
        std::string full = dir + name;
        // An entry for which both calls fail is still listed, as an ordinary writable file.
        bool known = stat(full.c_str(), &st) == 0 || lstat(full.c_str(), &st) == 0;
        bool isDir = known && S_ISDIR(st.st_mode);
        // Read-only as the PC knew it: no write permission for anybody, whoever runs the program.
        bool readOnly = known && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        if (isDir && (attr & AttrDirectory) == 0) continue;
        uint8_t found = static_cast<uint8_t>((isDir ? AttrDirectory : AttrArchive) |
                                             (readOnly ? AttrReadOnly : 0));
        rec.pending.emplace_back(std::move(name), found);
    }
    closedir(d);
    // Handed out from the back: sorted so that the first in order comes last.
    std::sort(rec.pending.begin(), rec.pending.end(), [](const auto& a, const auto& b) {
        // Names that differ only in case are ordered by their bytes, which gives "A" before "a"
        // and keeps the order the same on each search.
        std::string la = Lowered(a.first), lb = Lowered(b.first);
        return la != lb ? la > lb : a.first > b.first;
    });
    return FindNext(rec);
}

bool FindNext(SearchRec& rec) {
    if (rec.pending.empty()) return false;
    rec.name = std::move(rec.pending.back().first);
    rec.attr = rec.pending.back().second;
    rec.pending.pop_back();
    return true;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    // Fails, for example, when the path does not fit the buffer or the directory has been removed.
    if (getcwd(buffer, sizeof buffer) == nullptr) return ".";
    return buffer;
}

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    size_t slash = path.rfind('/');
    size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    parts.dir = std::string(path.substr(0, start));
    std::string_view rest = path.substr(start);
    // Searching only behind the last slash keeps dots in directory names out: "a.d/b.c.txt" gives
    // "a.d/", "b.c" and ".txt". A name like ".profile" becomes an empty name with the extension
    // ".profile".
    size_t dot = rest.rfind('.');
    parts.name = std::string(rest.substr(0, dot));
    if (dot != std::string_view::npos) parts.ext = std::string(rest.substr(dot));
    return parts;
}

}  // namespace platform
