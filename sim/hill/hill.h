#pragma once
// A hill: a king-of-the-hill competition kept in an SQLite database. Warriors are pushed onto it
// one at a time; a challenger plays every member, the hill is ranked by the mean pair score over
// the other members, and while it holds more members than its size the lowest is pushed off.
// Every pair of codes is played once, seeded from the hill's seed and the two codes, and stored
// for good, so results depend neither on the threads nor on the order of the pushes nor on the
// process that played them.
//
// Failures of the file or of a call (a file that is not a hill, damaged, newer, read-only, a
// setting that differs, an unknown member, SQLite failing) are thrown as HillError. What a push
// decides about its challenger (refused, entered, did not stay, stopped, a battle's fault) is a
// value, PushResult. The library prints nothing and reads no warrior files: a challenger comes
// as data, assembled by the caller for the hill's settings (HillSettings::Reading).
//
// A Hill is one connection and is used from one thread at a time; Push may be called without any
// lock of the caller's (Python releases the GIL around it): it calls `tick` on the calling thread.
// Many processes (and many Hill objects) may use one file at once. The database keeps its
// write-ahead log beside it (FILE-wal, FILE-shm) between runs; docs/hill.md has the schema.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/assemble_image.h"
#include "sim/loader.h"
#include "sim/match/match.h"

namespace sim {

// A hill's own settings, fixed when it is made.
struct HillSettings {
    int32_t coreSize = 8000;
    int32_t cycles = 80000;
    int32_t maxTasks = 800;
    int64_t rounds = 100;  // battles per pair, 1 or more
    int64_t size = 20;     // members kept; 0: no limit
    assembler::Dialect dialect = assembler::Dialect::Korvex;
    uint64_t seed = 0;

    bool operator==(const HillSettings&) const = default;
    // How a challenger's source is read for this hill (its dialect, and the run values that the
    // pmars dialect's predefined names give; rounds as the battles per pair).
    SourceReading Reading() const;
    // The runner's settings for the hill's battles: random placement, alternating first mover.
    MatchSettings Match(int threads) const;
};

// The ranges of a hill's own settings, beside the battles' (sim/match/match.h): a hill plays at
// least one battle per pair, and keeps a number of members of 0 (no limit) or more.
inline constexpr SettingRange HillRoundsRange{"-r", 1, INT64_MAX, "a number of battles of 1 or more"};
inline constexpr SettingRange HillSizeRange{"--size", 0, INT64_MAX,
                                            "a number of members of 0 (no limit) or more"};

// The settings a caller gives. For a hill that is made, those not given take HillSettings'
// defaults, and the seed is drawn (sim::DrawSeed) when not given; for a hill that exists, each
// one given must equal the hill's own (HillError::Kind::SettingDiffers otherwise).
struct HillOptions {
    std::optional<int32_t> coreSize, cycles, maxTasks;
    std::optional<int64_t> rounds, size;
    std::optional<assembler::Dialect> dialect;
    std::optional<uint64_t> seed;
};

struct HillError : std::runtime_error {
    enum class Kind {
        NotAHill,        // "FILE is not a hill"
        Damaged,         // "FILE is damaged: ..."
        Newer,           // "FILE was made by a newer korvex (schema N; this one reads up to M)"
        ReadOnly,        // "FILE is read-only" (a push or a remove)
        SettingDiffers,  // "--size 10 differs from the hill's 20"; `option` names it
        BadSetting,      // a setting for a new hill outside its range; `option` names it
        UnknownMember,   // "FILE has no member NAME" (a remove)
        Failed,          // the file cannot be opened, made or written: SQLite's or the system's
                         // reason, naming the file
    };
    HillError(Kind what, const std::string& message, std::string optionName = {})
        : std::runtime_error(message), kind(what), option(std::move(optionName)) {}
    Kind kind;
    std::string option;  // for SettingDiffers and BadSetting: "-s", "-c", "-p", "-r", "--size",
                         // "--dialect" or "--seed"
};

// A challenger: its name on the hill, the source text it was assembled from (kept, so that the
// hill does not need the file again; may be empty), and its image.
struct Challenger {
    std::string name;
    std::string source;
    WarriorImage image;
};

// What a push did, in order.
struct HillEvent {
    enum class Kind {
        Enters,      // "NAME enters at rank K of N": its rank after the push-offs, N members after
        PushedOff,   // "NAME is pushed off"
        DoesNotStay  // "NAME does not stay": the challenger itself was pushed off
    };
    Kind kind = Kind::Enters;
    std::string name;
    int64_t rank = 0;     // Enters
    int64_t members = 0;  // Enters
};
std::string EventText(const HillEvent& event);

struct PushResult {
    enum class Status {
        Entered,     // the challenger is on the hill
        DidNotStay,  // it was pushed and ranked, and pushed off at once
        Refused,     // nothing changed; `message` says why: "the same code and start as member M",
                     // "a member is named NAME already" (without replace), "a warrior on a
                     // hill needs a name" (an empty name)
        Stopped,     // the tick stopped the battles; nothing changed
        Fault,       // a battle met an unknown opcode; nothing changed; `message` says which:
                     // "unknown opcode 12 at cell 3 of NAME in its battle 5 against OTHER"
    };
    Status status = Status::Refused;
    std::vector<HillEvent> events;  // Entered and DidNotStay: what happened, in order
    std::string message;
    int64_t pairsPlayed = 0;  // the pairs this push played (those not stored already)
};

// A member's row of the hill table, in rank order. score: the mean over the other current members
// of (3 × wins + ties) × 100 / battles, computed as sim's tournament ranking computes it; wins,
// losses, ties and nobody summed over the pairs with them. Equal scores share a rank and are
// ordered by name (byte order).
struct HillMember {
    int64_t rank = 0;
    std::string name;
    double score = 0;
    int64_t wins = 0, losses = 0, ties = 0, nobody = 0;
    int64_t age = 0;      // pushes survived since it entered
    int64_t entered = 0;  // the push number it entered at
    std::string source;   // as pushed
    WarriorImage image;   // as stored
};

// Every warrior that was ever pushed (entered the hill, even if it did not stay), in the order
// of the pushes.
struct HillHistoryEntry {
    std::string name;
    int64_t entered = 0;          // push number
    std::optional<int64_t> left;  // push number it was pushed off or removed at; none while on
    int64_t bestRank = 0;         // its best rank after any push while it was on (for one
                                  // that did not stay, its rank before it was pushed off)
    int64_t age = 0;              // at the end (now, while on)
};

// A stored pair of two current members: a is warrior A (warrior 1, placed at 0, moving first in
// the even battles), the first of the two codes by (hash, bytes).
struct HillPair {
    std::string a;
    std::string b;
    PairTally tally;  // wins1: a's wins, wins2: b's wins
};

class Hill {
  public:
    // Opens the hill at `path`, making it when no file is there, with `options` (see HillOptions).
    // The file is checked before anything is written to it; a hill made here is made in a
    // temporary file beside it and moved into place whole, so a creation that is killed leaves
    // nothing, and one that finds another process's hill opens that one (and checks the options
    // against it). A file that cannot be written is opened read-only: it can be shown, and Push
    // and Remove throw ReadOnly. `created` (when given) says whether this call made it.
    static Hill Open(const std::string& path, const HillOptions& options = {},
                     bool* created = nullptr);
    Hill(Hill&&) noexcept;
    Hill& operator=(Hill&&) noexcept;
    ~Hill();

    const std::string& Path() const;
    const HillSettings& Settings() const;
    bool ReadOnly() const;
    // Pushes done so far (the number of the last push; removes are not pushes).
    int64_t Pushes() const;

    // Pushes one challenger: refused when its code (instructions and start) equals a current
    // member's, or its name is a current member's and `replace` is false (with `replace`, that
    // member leaves first, in the same transaction). Otherwise it plays, on `threads` threads (0:
    // one per processor) in one run of the match runner, every pair with the current members that
    // is not stored yet, then commits in one transaction: the pairs, the challenger, the members'
    // totals, the push-offs, ages, best ranks, history and the push number. When another process
    // pushed meanwhile, the pairs that this is missing are played and the commit retried.
    PushResult Push(const Challenger& challenger, bool replace = false, int threads = 0,
                    const MatchTick& tick = {});

    // Takes a member off (not a push: the push number stays; its history row gets left = the
    // current push number). UnknownMember when no member has that name.
    void Remove(const std::string& name);

    // The current members in rank order.
    std::vector<HillMember> Members() const;
    // The stored pairs of the current members, ordered by A's name, then B's.
    std::vector<HillPair> Pairs() const;
    std::vector<HillHistoryEntry> History() const;

  private:
    struct State;
    explicit Hill(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The canonical bytes of an image (docs/hill.md): each line as its three numbers, 16 bits each,
// little-endian; and their 64-bit FNV-1a hash.
std::string CodeBytes(const WarriorImage& image);
uint64_t CodeHash(const std::string& codeBytes);
// The seed of the pair of two codes, `first` the one that sorts first by (hash, bytes):
// platform::DeriveSeed(platform::DeriveSeed(hillSeed, first), second). Battle n of the pair is
// seeded with platform::DeriveSeed(pairSeed, n).
uint64_t PairSeed(uint64_t hillSeed, uint64_t firstHash, uint64_t secondHash);

}  // namespace sim
