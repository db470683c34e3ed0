/*
 * Keeps a hill in one SQLite file: its settings, the codes ever stored, the warriors past and
 * present, and the tallies of the pairs of codes. Open makes or opens the file, checks that it is
 * a hill and compares the caller's options with the stored settings. Push plays just the pairs
 * with no stored tally, outside any transaction, then reads everything again under the write lock
 * and commits the new standings, or goes round once more if the hill changed meanwhile. Pairs are
 * keyed by code, so a tally outlives the member it was played for. Work that may find the file
 * locked goes through Retrying and can run more than once, so it must reset what it collects.
 */
#include "sim/hill/hill.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/random.h"
#include "platform/replace_file.h"
#include "sim/hill/database.h"
#include "sim/hill/standings.h"

namespace sim {
namespace {

using hill::MemberRow;
using hill::Ranked;
using hill::SideTally;
using hilldb::BusyError;
using hilldb::Database;
using hilldb::Statement;

// "KvHl": the hill's mark in the database header (PRAGMA application_id).
constexpr int32_t ApplicationId = 0x4B76486C;
// The schema this version writes, and the newest it reads (PRAGMA user_version).
constexpr int64_t SchemaVersion = 1;

// A row in warrior is a stay on the hill: left_at is NULL while it lasts, and both unique indexes
// cover such rows alone, so a name or a code is free again once its member has left. Each pair is
// one row, with the code that CodeBefore puts first as a. The primary key finds pairs by a and
// pair_b finds them by b, which PairsOf needs both of.
constexpr const char* Schema = R"(
CREATE TABLE hill(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  core INTEGER NOT NULL,
  cycles INTEGER NOT NULL,
  tasks INTEGER NOT NULL,
  rounds INTEGER NOT NULL,
  size INTEGER NOT NULL,
  dialect TEXT NOT NULL,
  seed INTEGER NOT NULL,
  pushes INTEGER NOT NULL);
CREATE TABLE code(
  id INTEGER PRIMARY KEY,
  hash INTEGER NOT NULL,
  image BLOB NOT NULL UNIQUE);
CREATE TABLE warrior(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  code INTEGER NOT NULL REFERENCES code(id),
  source BLOB NOT NULL,
  entered INTEGER NOT NULL,
  left_at INTEGER,
  best_rank INTEGER NOT NULL,
  age INTEGER NOT NULL,
  wins INTEGER NOT NULL,
  losses INTEGER NOT NULL,
  ties INTEGER NOT NULL,
  nobody INTEGER NOT NULL,
  points INTEGER NOT NULL);
CREATE UNIQUE INDEX member_name ON warrior(name) WHERE left_at IS NULL;
CREATE UNIQUE INDEX member_code ON warrior(code) WHERE left_at IS NULL;
CREATE TABLE pair(
  a INTEGER NOT NULL REFERENCES code(id),
  b INTEGER NOT NULL REFERENCES code(id),
  wins_a INTEGER NOT NULL,
  wins_b INTEGER NOT NULL,
  ties INTEGER NOT NULL,
  nobody INTEGER NOT NULL,
  PRIMARY KEY (a, b)) WITHOUT ROWID;
CREATE INDEX pair_b ON pair(b);
)";

// The current members, read with "INDEXED BY member_name" so that a long history is not read.
constexpr const char* MemberColumns =
    "SELECT w.id, w.name, w.code, c.hash, c.image, w.age, w.best_rank, w.wins, w.losses, w.ties, "
    "w.nobody, w.points, w.entered FROM warrior AS w INDEXED BY member_name JOIN code AS c ON "
    "c.id = w.code WHERE w.left_at IS NULL";

// Columns are read by position, so this order must follow the select list of MemberColumns: a
// column put in the middle there shifts all those after it here.
MemberRow ReadMemberRow(const Statement& s) {
    MemberRow m;
    m.id = s.Int(0);
    m.name = s.Text(1);
    m.code = s.Int(2);
    // SQLite integers are signed, so a hash is stored through a cast to int64_t and cast back here
    // with the same bits: a hash of 2^64 - 1 is stored as -1.
    m.hash = static_cast<uint64_t>(s.Int(3));
    m.bytes = s.Blob(4);
    m.age = s.Int(5);
    m.bestRank = s.Int(6);
    m.wins = s.Int(7);
    m.losses = s.Int(8);
    m.ties = s.Int(9);
    m.nobody = s.Int(10);
    m.points = s.Int(11);
    m.entered = s.Int(12);
    return m;
}

// The reverse of CodeBytes: six bytes make one line, as three 16-bit words with the low byte
// first. A tail shorter than six bytes makes no line, and empty bytes give an image without lines.
WarriorImage ImageOfBytes(const std::string& bytes) {
    WarriorImage image;
    for (size_t i = 0; i + 6 <= bytes.size(); i += 6) {
        // Each byte goes through unsigned char, else one of 0x80 or more would be sign-extended
        // where char is signed and spoil the high byte. The bytes FE FF give 0xFFFE, which is -2
        // as int16_t.
        const auto word = [&](size_t at) {
            return static_cast<int16_t>(
                static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8)));
        };
        image.lines.push_back({word(i), word(i + 2), word(i + 4)});
    }
    return image;
}

// Does code (hash x, bytes x) come before code (hash y, bytes y)? The first is warrior A.
bool CodeBefore(uint64_t hashX, const std::string& x, uint64_t hashY, const std::string& y) {
    // The bytes decide when two hashes are equal, so two different codes have one order whichever
    // of them challenges. That gives a pair a single row and a single seed. Equal codes come
    // before each other in neither direction; Push refuses them before it orders anything.
    return hashX != hashY ? hashX < hashY : x < y;
}

// The branch must be chosen at compile time, since both have to be valid for T otherwise, and a
// dialect is written by its name, not as a number.
template <class T>
std::string SettingText(T value) {
    if constexpr (std::is_same_v<T, assembler::Dialect>)
        return assembler::DialectName(value);
    else
        return std::to_string(value);
}

// An option that was not given agrees with any hill. A given one must equal the stored value
// exactly; it is cast to the hill's type so that both are printed alike. The option's name goes
// into the text and also separately into the error.
template <class T, class U>
void CheckSetting(const std::optional<T>& given, const U& own, const char* option) {
    if (given && !(*given == own))
        throw HillError(HillError::Kind::SettingDiffers,
                        std::string(option) + " " + SettingText(static_cast<U>(*given)) +
                            " differs from the hill's " + SettingText(own),
                        option);
}

// Any failure of stat counts as absence, not just a missing file. Open then tries to make the
// hill, and the link in Create still refuses to replace a file that is there.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Waits a little before a retry of a transaction that found the file locked.
void Pause(int attempt) {
    // The wait grows by 5 ms a try up to a ceiling: 5 ms after attempt 0, 10 ms after attempt 1,
    // and 100 ms from attempt 19 on.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, 5 * (attempt + 1))));
}

// Runs `work` (which begins and ends its own transaction) again while the file stays locked.
template <class Work>
auto Retrying(Database& db, Work&& work) {
    // Returns what `work` returns. Since `work` starts from the beginning after each BusyError,
    // anything it fills outside itself must be assigned or cleared at its start, as Push does with
    // `again` and Members with `sources`. These tries come on top of the connection's own busy
    // timeout.
    for (int attempt = 0;; ++attempt) {
        try {
            return work();
        } catch (const BusyError&) {
            // The result is ignored on purpose: if BEGIN itself found the file locked, no
            // transaction is open and this fails without effect. If one is open, it must end here,
            // or the next BEGIN would be an error.
            sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            if (attempt >= 2000)
                throw HillError(HillError::Kind::Failed, db.Path() + " stays locked");
            Pause(attempt);
        } catch (...) {
            // Autocommit is off only inside an open transaction. An error thrown halfway, such as
            // an unknown name in Remove, thus leaves neither half-written rows nor a held lock
            // behind.
            if (!sqlite3_get_autocommit(db.Handle()))
                sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

}  // namespace

// Carries the stored settings over to the reading of a source, so that a challenger is read under
// the same sizes, limits and dialect as its battles will have.
SourceReading HillSettings::Reading() const {
    SourceReading reading;
    reading.dialect = dialect;
    reading.run.coreSize = coreSize;
    reading.run.maxTasks = maxTasks;
    reading.run.cycles = cycles;
    reading.run.rounds = rounds;
    return reading;
}

// The thread count is the only value the caller chooses; the rest is stored or fixed. Tallies from
// different pushes are added into one total, which has a meaning only if every pair was played on
// the same terms. The seed here is the hill's; Push gives each pair one of its own besides.
MatchSettings HillSettings::Match(int threads) const {
    MatchSettings match;
    match.coreSize = coreSize;
    match.cycleBudget = cycles;
    match.maxTasks = maxTasks;
    match.rounds = rounds;
    match.seed = seed;
    match.threads = threads;
    match.alternate = true;
    return match;
}

// Rank and member count are read for Enters alone; the other kinds are made with zeros there. A
// warrior named Imp with rank 3 and 20 members gives "Imp enters at rank 3 of 20".
std::string EventText(const HillEvent& event) {
    switch (event.kind) {
        case HillEvent::Kind::Enters:
            return event.name + " enters at rank " + std::to_string(event.rank) + " of " +
                   std::to_string(event.members);
        case HillEvent::Kind::PushedOff:
            return event.name + " is pushed off";
        case HillEvent::Kind::DoesNotStay:
            return event.name + " does not stay";
    }
    return event.name;
}

// These bytes are the identity of a code: they are hashed, compared, and stored under a UNIQUE
// constraint. The low byte goes first whatever the machine's byte order, so a file means the same
// everywhere. A word of -2 becomes 0xFFFE and is written as FE FF. Another layout would no longer
// match the codes already stored.
std::string CodeBytes(const WarriorImage& image) {
    std::string bytes;
    bytes.reserve(image.lines.size() * 6);
    for (const RecordLine& line : image.lines)
        for (const int16_t word : {line.first, line.second, line.third}) {
            const auto u = static_cast<uint16_t>(word);
            bytes += static_cast<char>(u & 0xff);
            bytes += static_cast<char>(u >> 8);
        }
    return bytes;
}

// This is 64-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64.
// The value decides the order of a pair and its seed, and it is stored, so it must stay the same
// for the same bytes. Whether two codes are equal is decided by their bytes, so a collision does
// not merge them.
uint64_t CodeHash(const std::string& codeBytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : codeBytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Callers pass the hash of the code that CodeBefore puts first as `firstHash`. The seed then
// depends on the hill's seed and the two codes alone, not on names, on the time of the push or on
// which of the two challenged.
uint64_t PairSeed(uint64_t hillSeed, uint64_t firstHash, uint64_t secondHash) {
    return platform::DeriveSeed(platform::DeriveSeed(hillSeed, firstHash), secondHash);
}

// What an open hill holds. The settings are read once, in Open, and stay as they are; members,
// pairs and the push count are read from the file each time, since other processes may push to it.
// The functions that run SQL let BusyError through, for Retrying around them to catch.
struct Hill::State {
    std::string path;
    Database db;
    HillSettings settings;
    bool readOnly = false;

    int64_t ReadPushes() const {
        Statement s(db, "SELECT pushes FROM hill WHERE id = 1");
        return s.Step() ? s.Int(0) : 0;
    }
    // The rows come in no promised order, and an index into this vector is good for this one
    // reading only. Push therefore looks for the replaced member again after it reads the members
    // inside the transaction.
    std::vector<MemberRow> ReadMembers() const {
        Statement s(db, MemberColumns);
        std::vector<MemberRow> members;
        while (s.Step())
            members.push_back(ReadMemberRow(s));
        return members;
    }
    // The stored pairs of a code, by the other code, from its side.
    std::map<int64_t, SideTally> PairsOf(int64_t code) const {
        // The code may stand in either column, and each half of the union can use its own index.
        // Both halves share the one parameter, so a single Bind serves them.
        Statement s(db,
                    "SELECT a, b, wins_a, wins_b, ties, nobody FROM pair WHERE a = ?1 "
                    "UNION ALL SELECT a, b, wins_a, wins_b, ties, nobody FROM pair WHERE b = ?1");
        s.Bind(1, code);
        std::map<int64_t, SideTally> pairs;
        while (s.Step()) {
            // Rows are stored from A's side and flipped when the code is B. With a = 3, b = 7, 60
            // wins for A and 30 for B, PairsOf(3) maps 7 to 60 wins and 30 losses, and PairsOf(7)
            // maps 3 to 30 wins and 60 losses.
            const SideTally t{s.Int(2), s.Int(3), s.Int(4), s.Int(5)};
            if (s.Int(0) == code)
                pairs[s.Int(1)] = t;
            else
                pairs[s.Int(0)] = t.Flipped();
        }
        return pairs;
    }
    // The id of a stored code, or 0.
    int64_t CodeId(const std::string& bytes) const {
        // Compares the whole image, not the hash. Ids that SQLite hands out in this table start at
        // 1, so 0 is free to mean "not stored". A code whose warrior has left is still found, and
        // its old pairs with it.
        Statement s(db, "SELECT id FROM code WHERE image = ?1");
        s.BindBlob(1, bytes);
        return s.Step() ? s.Int(0) : 0;
    }
    // Push and Remove call this first, so a hill that cannot be written is refused before any
    // battle is played.
    void RequireWritable() const {
        if (readOnly) throw HillError(HillError::Kind::ReadOnly, path + " is read-only");
    }
    // IMMEDIATE takes the write lock at once, so what is read after it stays true until the
    // commit. A plain BEGIN would take it at the first write, after the members had been read, and
    // another push could have committed in between.
    void Begin() { db.Exec("BEGIN IMMEDIATE"); }
    void Commit() { db.Exec("COMMIT"); }

    // The stored pairs of members that leave, read once for each leaver; `challenger` (id) and
    // its pairs `played`, not stored yet, are looked up there instead. A pair that is not there
    // means a damaged file.
    hill::PairOf PairLookup(int64_t challenger = 0,
                            const std::map<int64_t, SideTally>* played = nullptr) {
        // The cache is shared, so copies of the returned function use the same one and a leaver's
        // pairs are read once. The function keeps `this` and the `played` pointer: both must
        // outlive it, and it should serve a single transaction, as the cache is not refreshed.
        auto read = std::make_shared<std::map<int64_t, std::map<int64_t, SideTally>>>();
        return [this, challenger, played, read](const MemberRow& leaver, const MemberRow& other) {
            const std::map<int64_t, SideTally>* pairs = played;
            // Only the challenger's own pairs come from `played`. Any other leaver, and every
            // leaver when no map was given, has its pairs read from the file at its first lookup.
            if (played == nullptr || leaver.id != challenger) {
                auto found = read->find(leaver.code);
                if (found == read->end())
                    found = read->emplace(leaver.code, PairsOf(leaver.code)).first;
                pairs = &found->second;
            }
            const auto pair = pairs->find(other.code);
            if (pair == pairs->end())
                throw HillError(HillError::Kind::Damaged, path + " is damaged: no pair of " +
                                                              leaver.name + " and " + other.name);
            return pair->second;
        };
    }
    // Marks a member's row as left at push `push`.
    void MarkLeft(const MemberRow& leaver, int64_t push) {
        // Setting left_at takes the row out of both partial unique indexes, which frees its name
        // and code. The row itself stays, as History shows it.
        Statement s(db, "UPDATE warrior SET left_at = ?2 WHERE id = ?1");
        s.Bind(1, leaver.id).Bind(2, push);
        s.Run();
    }
    // Takes member `index` off the hill at push `push`: the others' totals lose their pair with it.
    void Leave(std::vector<MemberRow>& members, size_t index, int64_t push) {
        // The pair rows are kept, so if the same code comes back, its battles against codes it has
        // met need no replay.
        MarkLeft(hill::TakeOff(members, index, PairLookup()), push);
    }
    void WriteTotals(const std::vector<MemberRow>& members) {
        Statement s(
            db,
            "UPDATE warrior SET age = ?2, best_rank = ?3, wins = ?4, losses = ?5, ties = ?6, "
            "nobody = ?7, points = ?8 WHERE id = ?1");
        // Bindings outlive a reset, so all eight are set again for each member. A row not in
        // `members` is not touched: a warrior that has left keeps the totals last written for it.
        for (const MemberRow& m : members) {
            s.Bind(1, m.id).Bind(2, m.age).Bind(3, m.bestRank).Bind(4, m.wins).Bind(5, m.losses);
            s.Bind(6, m.ties).Bind(7, m.nobody).Bind(8, m.points);
            s.Run();
        }
    }
};

namespace {

// Both ends belong to the range.
bool Within(int64_t value, const SettingRange& range) {
    return value >= range.low && value <= range.high;
}

void CheckOptions(const HillOptions& o, const std::string& path) {
    // An option that was not given passes, since a default takes its place. ReadSettings holds the
    // stored values to the same four ranges, so a hill made here can be opened again.
    const auto check = [&](const auto& given, const SettingRange& range) {
        if (given && !Within(*given, range))
            throw HillError(HillError::Kind::BadSetting,
                            path + ": " + range.option + " for a hill needs " + range.words,
                            range.option);
    };
    check(o.coreSize, CoreSizeRange);
    check(o.maxTasks, TasksRange);
    check(o.rounds, HillRoundsRange);
    check(o.size, HillSizeRange);
}

// Makes the hill in a temporary file beside `path` and moves it into place unless a file is there
// by then. False when another process made it first.
bool Create(const std::string& path, const HillOptions& o) {
    // Options are checked before any file is made, so a bad one leaves nothing to clear away.
    CheckOptions(o, path);
    HillSettings s;
    s.coreSize = o.coreSize.value_or(s.coreSize);
    s.cycles = o.cycles.value_or(s.cycles);
    s.maxTasks = o.maxTasks.value_or(s.maxTasks);
    s.rounds = o.rounds.value_or(s.rounds);
    s.size = o.size.value_or(s.size);
    s.dialect = o.dialect.value_or(s.dialect);
    // Not value_or, which would evaluate DrawSeed even when a seed was given.
    s.seed = o.seed ? *o.seed : DrawSeed();

    const std::string folder = platform::DirectoryOf(path);
    // A signal that would end the program waits until the hill is in place or the temporary file
    // is gone again (a few milliseconds), so that neither is left half made.
    const platform::SignalsHeld signalsHeld;
    // The temporary file is in the hill's own folder because a hard link cannot cross file
    // systems. mkstemp writes the real name over the six X's in this string.
    std::string temporary = folder + "/.hill-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw HillError(HillError::Kind::Failed,
                        path + ": cannot make the hill: " + std::strerror(errno));
    // mkstemp makes the file for its owner alone; a hill gets the mode of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    try {
        {
            // Closing must fold the log in here, unlike for an ordinary connection: the link below
            // gives the new name to the main file alone, and a log left under the temporary name
            // would not belong to it.
            Database db(temporary, hilldb::FileUri(temporary, ""), SQLITE_OPEN_READWRITE, true);
            // SQLite does not change to or from WAL inside a transaction, so this comes before
            // BEGIN. The mode is kept in the file, and later openings find it set.
            db.Exec("PRAGMA journal_mode = WAL");
            db.Exec("BEGIN");
            db.Exec(("PRAGMA application_id = " + std::to_string(ApplicationId)).c_str());
            db.Exec(("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
            db.Exec(Schema);
            // Declared after `db` and so finalized before it closes: sqlite3_close refuses to
            // close a connection that still has a statement.
            Statement insert(
                db,
                "INSERT INTO hill(id, core, cycles, tasks, rounds, size, dialect, seed, "
                "pushes) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)");
            insert.Bind(1, int64_t{s.coreSize}).Bind(2, int64_t{s.cycles});
            insert.Bind(3, int64_t{s.maxTasks}).Bind(4, s.rounds).Bind(5, s.size);
            insert.Bind(6, std::string(assembler::DialectName(s.dialect)));
            // The unsigned seed is stored by its bits, which ReadSettings casts back.
            insert.Bind(7, static_cast<int64_t>(s.seed));
            insert.Run();
            db.Exec("COMMIT");
        }  // closed: the write-ahead log is folded in and removed
        // link fails with EEXIST if the name is taken, where a rename would replace a hill that
        // another process made in the meantime. It also shows the finished file in one step, so
        // nobody opens a half-made hill.
        if (::link(temporary.c_str(), path.c_str()) != 0) {
            // Saved at once, since the unlink that follows may change errno.
            const int error = errno;
            ::unlink(temporary.c_str());
            // Not an error: Open goes on with the other process's hill and compares the options
            // with its settings.
            if (error == EEXIST) return false;
            throw HillError(HillError::Kind::Failed,
                            path + ": cannot make the hill: " + std::strerror(error));
        }
        ::unlink(temporary.c_str());
        return true;
    } catch (...) {
        ::unlink(temporary.c_str());
        ::unlink((temporary + "-wal").c_str());
        ::unlink((temporary + "-shm").c_str());
        throw;
    }
}

// Checks that the open database is a hill this version reads, writing nothing.
void CheckHill(const Database& db) {
    // The checks go from the mark to the version to the tables. A newer schema is thus reported as
    // newer before its tables are looked at, and a database of some other program is turned away
    // before its contents are checked.
    const std::string& path = db.Path();
    {
        Statement s(db, "PRAGMA application_id");
        if (!s.Step() || s.Int(0) != ApplicationId)
            throw HillError(HillError::Kind::NotAHill, path + " is not a hill");
    }
    {
        Statement s(db, "PRAGMA user_version");
        const int64_t version = s.Step() ? s.Int(0) : 0;
        if (version > SchemaVersion)
            throw HillError(HillError::Kind::Newer, path + " was made by a newer korvex (schema " +
                                                        std::to_string(version) +
                                                        "; this one reads up to " +
                                                        std::to_string(SchemaVersion) + ")");
        // SQLite gives 0 for a file whose user_version was never set.
        if (version < 1) throw HillError(HillError::Kind::NotAHill, path + " is not a hill");
    }
    {
        Statement s(db,
                    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('hill', "
                    "'code', 'warrior', 'pair')");
        if (!s.Step() || s.Int(0) != 4)
            throw HillError(HillError::Kind::NotAHill, path + " is not a hill");
    }
    // The small tables whole; the pairs, millions in a large hill, as SQLite reads their pages
    // (a damaged page is then SQLITE_CORRUPT), so that showing a hill stays quick.
    for (const char* check :
         {"PRAGMA quick_check(hill)", "PRAGMA quick_check(code)", "PRAGMA quick_check(warrior)"}) {
        // A sound table gives the single row "ok"; otherwise each row tells of one problem, and
        // the first is enough for the message.
        Statement s(db, check);
        if (s.Step() && s.Text(0) != "ok")
            throw HillError(HillError::Kind::Damaged, path + " is damaged: " + s.Text(0));
    }
}

// The row is checked as well as read: a missing row, a dialect name that cannot be parsed or a
// value outside its range is reported as damage, so that no battle or ranking starts from such
// values.
HillSettings ReadSettings(const Database& db) {
    Statement s(db,
                "SELECT core, cycles, tasks, rounds, size, dialect, seed FROM hill WHERE id = 1");
    if (!s.Step())
        throw HillError(HillError::Kind::Damaged, db.Path() + " is damaged: no settings");
    HillSettings settings;
    settings.coreSize = static_cast<int32_t>(s.Int(0));
    settings.cycles = static_cast<int32_t>(s.Int(1));
    settings.maxTasks = static_cast<int32_t>(s.Int(2));
    settings.rounds = s.Int(3);
    settings.size = s.Int(4);
    // A starting value only, to be overwritten by ParseDialect; if that fails, the function throws
    // and this value is not used.
    assembler::Dialect dialect = assembler::Dialect::Korvex;
    if (!assembler::ParseDialect(s.Text(5), dialect))
        throw HillError(HillError::Kind::Damaged,
                        db.Path() + " is damaged: unknown dialect '" + s.Text(5) + "'");
    settings.dialect = dialect;
    settings.seed = static_cast<uint64_t>(s.Int(6));
    if (!Within(settings.coreSize, CoreSizeRange) || !Within(settings.maxTasks, TasksRange) ||
        !Within(settings.rounds, HillRoundsRange) || !Within(settings.size, HillSizeRange))
        throw HillError(HillError::Kind::Damaged, db.Path() + " is damaged: bad settings");
    return settings;
}

}  // namespace

Hill::Hill(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here and not in the class, because unique_ptr needs the complete State to destroy it.
// A Hill that was moved from has no state, and its methods must not be called.
Hill::Hill(Hill&&) noexcept = default;
Hill& Hill::operator=(Hill&&) noexcept = default;
Hill::~Hill() = default;

Hill Hill::Open(const std::string& path, const HillOptions& options, bool* created) {
    bool made = false;
    // `made` stays false if another process won the race in Create. From here on a new hill takes
    // the same path as an old one, its checks included.
    if (!Exists(path)) made = Create(path, options);
    if (created != nullptr) *created = made;

    auto state = std::make_unique<State>();
    state->path = path;
    // The folder counts too: the write-ahead log and its index are made beside the file, so a
    // writable file in a folder that is not writable is opened as read-only.
    state->readOnly = ::access(path.c_str(), W_OK) != 0 ||
                      ::access(platform::DirectoryOf(path).c_str(), W_OK) != 0;
    if (state->readOnly) {
        // Read-only: the write-ahead log's index cannot always be made; a file nobody can write
        // is then read as it stands.
        try {
            state->db = Database(path, hilldb::FileUri(path, "mode=ro"), SQLITE_OPEN_READONLY);
            CheckHill(state->db);
        } catch (const HillError& e) {
            // These two kinds can come from the missing log index, so a second way of opening is
            // worth a try. The others, such as NotAHill or Damaged, are about the contents and
            // would come out the same.
            if (e.kind != HillError::Kind::Failed && e.kind != HillError::Kind::ReadOnly) throw;
            // With immutable, SQLite takes no locks and reads the main file without its log.
            // Assigning the new Database closes the former connection.
            state->db =
                Database(path, hilldb::FileUri(path, "mode=ro&immutable=1"), SQLITE_OPEN_READONLY);
            CheckHill(state->db);
        }
    } else {
        // Reading a database in WAL mode makes its log and index beside it; a file refused here
        // is left as it was found, without them.
        const bool hadLog = Exists(path + "-wal"), hadIndex = Exists(path + "-shm");
        // Without SQLITE_OPEN_CREATE, a file that vanished since the check above is an error and
        // not a new empty database.
        state->db = Database(path, hilldb::FileUri(path, ""), SQLITE_OPEN_READWRITE);
        try {
            try {
                CheckHill(state->db);
            } catch (const BusyError&) {
                // Turned into a HillError inside the outer try, so that a locked file gets the
                // same tidying as a refused one.
                throw HillError(HillError::Kind::Failed, path + " stays locked");
            }
        } catch (const HillError&) {
            // The connection must be closed first, as it still uses the log and the index.
            state->db = Database();
            struct stat log;
            // The log goes only if it was not there before and is empty; one with contents may
            // hold commits of another process. The index goes only along with the log, and only if
            // it is new as well.
            if (!hadLog && ::stat((path + "-wal").c_str(), &log) == 0 && log.st_size == 0) {
                ::unlink((path + "-wal").c_str());
                if (!hadIndex) ::unlink((path + "-shm").c_str());
            }
            throw;
        }
        Statement mode(state->db, "PRAGMA journal_mode");
        if (mode.Step() && mode.Text(0) != "wal") {
            // Ends the reading statement, because SQLite cannot change the journal mode while a
            // statement is still running.
            mode.Reset();
            state->db.Exec("PRAGMA journal_mode = WAL");
        }
    }
    state->settings = ReadSettings(state->db);
    const HillSettings& s = state->settings;
    // The first difference found is thrown. For a hill made just now the given options are the
    // stored ones, so these pass.
    CheckSetting(options.coreSize, s.coreSize, "-s");
    CheckSetting(options.cycles, s.cycles, "-c");
    CheckSetting(options.maxTasks, s.maxTasks, "-p");
    CheckSetting(options.rounds, s.rounds, "-r");
    CheckSetting(options.size, s.size, "--size");
    CheckSetting(options.dialect, s.dialect, "--dialect");
    CheckSetting(options.seed, s.seed, "--seed");
    return Hill(std::move(state));
}

const std::string& Hill::Path() const {
    return state_->path;
}
const HillSettings& Hill::Settings() const {
    return state_->settings;
}
bool Hill::ReadOnly() const {
    return state_->readOnly;
}
// Read from the file at each call, so pushes by other processes are counted too.
int64_t Hill::Pushes() const {
    return state_->ReadPushes();
}

PushResult Hill::Push(const Challenger& challenger, bool replace, int threads,
                      const MatchTick& tick) {
    // Each round of the loop below has two halves: battles without a lock, which may take long,
    // and a short transaction that trusts nothing read before it. `played` lives outside the loop,
    // so a further round plays only against members that are new since then. `result` does too, so
    // pairsPlayed counts all rounds.
    State& st = *state_;
    st.RequireWritable();
    const HillSettings& settings = st.settings;
    const std::string bytes = CodeBytes(challenger.image);
    const uint64_t hash = CodeHash(bytes);
    if (challenger.name.empty()) {
        PushResult nameless;
        nameless.message = "a warrior on a hill needs a name";
        return nameless;
    }

    // The pairs this push played, by the member's code, from the challenger's side, with the
    // member's code to order the pair.
    struct Played {
        // The code is kept with the tally because its member may have left the hill by the time
        // the pair is written, and the order of the pair must still be known.
        uint64_t hash;
        std::string bytes;
        SideTally tally;
    };
    std::map<int64_t, Played> played;
    PushResult result;

    // Refused, or the member that a replacing challenger takes the place of (index, or -1).
    const auto refusal = [&](const std::vector<MemberRow>& members, int64_t code,
                             std::ptrdiff_t& replaced) -> bool {
        replaced = -1;
        // The code is tested before the name, against all members: replacing a member with the
        // very same code is refused too. The test for 0 matters, as 0 means that the challenger's
        // code is not stored.
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i].bytes == bytes || (code != 0 && members[i].code == code)) {
                result.status = PushResult::Status::Refused;
                result.message = "the same code and start as member " + members[i].name;
                return true;
            }
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i].name == challenger.name) {
                if (!replace) {
                    result.status = PushResult::Status::Refused;
                    result.message = "a member is named " + challenger.name + " already";
                    return true;
                }
                // The search may run on, since names are unique among members and no second one
                // can match.
                replaced = static_cast<std::ptrdiff_t>(i);
            }
        return false;
    };
    // The members whose pair with the challenger is neither stored nor played here.
    const auto missing = [&](const std::vector<MemberRow>& members, std::ptrdiff_t replaced,
                             const std::map<int64_t, SideTally>& stored) {
        // The replaced member is skipped because it leaves before the challenger joins, so their
        // pair enters no total.
        std::vector<size_t> list;
        for (size_t i = 0; i < members.size(); ++i)
            if (static_cast<std::ptrdiff_t>(i) != replaced && !stored.count(members[i].code) &&
                !played.count(members[i].code))
                list.push_back(i);
        return list;
    };

    for (;;) {
        // Outside any transaction: what is there, and the battles it takes.
        std::vector<size_t> toPlay;
        std::vector<MemberRow> members;
        {
            // These reads are separate and may see different states of the hill. That does no
            // harm, as they only choose what to play; the transaction decides from its own
            // reading.
            members = Retrying(st.db, [&] { return st.ReadMembers(); });
            const int64_t code = Retrying(st.db, [&] { return st.CodeId(bytes); });
            std::ptrdiff_t replaced = -1;
            if (refusal(members, code, replaced)) return result;
            const std::map<int64_t, SideTally> stored =
                code != 0 ? Retrying(st.db, [&] { return st.PairsOf(code); })
                          : std::map<int64_t, SideTally>{};
            toPlay = missing(members, replaced, stored);
        }
        if (!toPlay.empty()) {
            std::vector<WarriorImage> images;
            images.reserve(toPlay.size() + 1);
            // Image 0 is the challenger, and image k is the member toPlay[k - 1]. With toPlay =
            // {2, 5}, image 1 is members[2] and image 2 is members[5].
            images.push_back(challenger.image);
            std::vector<MatchPair> pairs;
            std::vector<bool> challengerFirst;
            for (const size_t i : toPlay) {
                const MemberRow& m = members[i];
                images.push_back(ImageOfBytes(m.bytes));
                const size_t w = images.size() - 1;
                const bool first = CodeBefore(hash, bytes, m.hash, m.bytes);
                challengerFirst.push_back(first);
                pairs.push_back(first ? MatchPair{0, w, PairSeed(settings.seed, hash, m.hash)}
                                      : MatchPair{w, 0, PairSeed(settings.seed, m.hash, hash)});
            }
            // The pointers are taken only after the last image was added, as growth of `images`
            // could move its elements.
            std::vector<const WarriorImage*> warriors;
            for (const WarriorImage& image : images)
                warriors.push_back(&image);
            std::vector<PairTally> tallies;
            std::string error;
            MatchFault fault;
            const MatchEnd end =
                RunMatches(settings.Match(threads), warriors, pairs, tallies, tick, &error, &fault);
            if (end == MatchEnd::Stopped) {
                // Nothing has been written at this point, so a stopped push leaves the hill
                // unchanged.
                result.status = PushResult::Status::Stopped;
                return result;
            }
            if (end == MatchEnd::NoThread || end == MatchEnd::BadArguments)
                throw HillError(HillError::Kind::Failed, "cannot run the battles: " + error);
            if (end == MatchEnd::Fault) {
                const MatchPair& pair = pairs[fault.pair];
                // The fault names a side of the pair, 0 for its first warrior. That side gives an
                // index into `images`, and nameOf turns it into a name.
                const size_t w = fault.fault.warrior == 0 ? pair.a : pair.b;
                const size_t other = fault.fault.warrior == 0 ? pair.b : pair.a;
                const auto nameOf = [&](size_t index) {
                    return index == 0 ? challenger.name : members[toPlay[index - 1]].name;
                };
                result.status = PushResult::Status::Fault;
                result.message = "unknown opcode " + std::to_string(fault.fault.code) +
                                 " at cell " + std::to_string(fault.fault.address) + " of " +
                                 nameOf(w) + " in its battle " + std::to_string(fault.battle) +
                                 " against " + nameOf(other);
                return result;
            }
            for (size_t p = 0; p < toPlay.size(); ++p) {
                const PairTally& t = tallies[p];
                // wins1 belongs to the pair's first warrior. If that was the member, with wins1 =
                // 70 and wins2 = 20, the flipped tally gives the challenger 20 wins and 70 losses.
                const SideTally asA{t.wins1, t.wins2, t.ties, t.nobody};
                const MemberRow& m = members[toPlay[p]];
                played[m.code] = {m.hash, m.bytes, challengerFirst[p] ? asA : asA.Flipped()};
                ++result.pairsPlayed;
            }
        }

        // The transaction: again from what is there now, and done only when nothing is missing.
        bool again = false;
        Retrying(st.db, [&] {
            // Set again at each start, because a retry after a locked file runs this whole
            // function anew.
            again = false;
            st.Begin();
            std::vector<MemberRow> now = st.ReadMembers();
            int64_t code = st.CodeId(bytes);
            std::ptrdiff_t replaced = -1;
            // A member with the same code or name may have entered while the battles ran.
            if (refusal(now, code, replaced)) {
                // An early return is no failure to Retrying, so the transaction has to be ended by
                // hand here.
                st.db.Exec("ROLLBACK");
                return;
            }
            std::map<int64_t, SideTally> stored =
                code != 0 ? st.PairsOf(code) : std::map<int64_t, SideTally>{};
            // If a member entered since the first reading and has no pair with the challenger, the
            // next round plays just that pair.
            if (!missing(now, replaced, stored).empty()) {
                st.db.Exec("ROLLBACK");
                again = true;
                return;
            }
            if (code == 0) {
                Statement insert(st.db, "INSERT INTO code(hash, image) VALUES (?1, ?2)");
                insert.Bind(1, static_cast<int64_t>(hash)).BindBlob(2, bytes);
                insert.Run();
                // To be read before the warrior row is inserted, which sets this connection's last
                // row id again.
                code = sqlite3_last_insert_rowid(st.db.Handle());
            }
            // The pairs played, each from A's side.
            {
                Statement insert(st.db,
                                 "INSERT OR IGNORE INTO pair(a, b, wins_a, wins_b, ties, nobody) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
                for (const auto& [other, p] : played) {
                    // Another process may have stored the pair meanwhile; its row stays and its
                    // tally is the one used. Pairs with members that have left since are written
                    // as well, and serve if that code returns.
                    if (stored.count(other)) continue;
                    const SideTally& t = p.tally;
                    const bool first = CodeBefore(hash, bytes, p.hash, p.bytes);
                    const SideTally asA = first ? t : t.Flipped();
                    insert.Bind(1, first ? code : other).Bind(2, first ? other : code);
                    insert.Bind(3, asA.wins).Bind(4, asA.losses).Bind(5, asA.ties);
                    insert.Bind(6, asA.nobody);
                    insert.Run();
                    // Makes `stored` complete: the totals below and the lookup for a leaving
                    // challenger read from it.
                    stored[other] = t;
                }
            }
            const int64_t push = st.ReadPushes() + 1;
            // Must come before the new row is inserted, since the replaced member has the same
            // name and the unique index would reject the second one. It also comes before the loop
            // over `now`, so that the challenger's totals have no pair with it.
            if (replaced >= 0) st.Leave(now, static_cast<size_t>(replaced), push);

            // The challenger joins: every member's totals get its pair with it.
            MemberRow joined;
            joined.name = challenger.name;
            joined.code = code;
            joined.hash = hash;
            joined.bytes = bytes;
            joined.entered = push;
            joined.onBefore = false;
            for (MemberRow& m : now) {
                // `missing` came back empty and the played pairs were added, so each member left
                // in `now` has an entry and at() does not throw.
                const SideTally& t = stored.at(m.code);
                joined.Add(t, +1);
                m.Add(t.Flipped(), +1);
            }
            {
                // Inserted with zeros, because Settle needs the id first; WriteTotals fills in the
                // totals of those that remain.
                Statement insert(
                    st.db,
                    "INSERT INTO warrior(name, code, source, entered, best_rank, age, "
                    "wins, losses, ties, nobody, points) VALUES (?1, ?2, ?3, ?4, 0, 0, "
                    "0, 0, 0, 0, 0)");
                insert.Bind(1, challenger.name).Bind(2, code).BindBlob(3, challenger.source);
                insert.Bind(4, push);
                insert.Run();
                joined.id = sqlite3_last_insert_rowid(st.db.Handle());
            }
            now.push_back(joined);

            // Push-offs, lowest first, each followed by a new ranking; then the ages and ranks.
            const hill::Settlement settled =
                hill::Settle(now, joined.id, settings.size, settings.rounds,
                             st.PairLookup(joined.id, &stored));
            std::vector<HillEvent> pushedOff;
            for (const MemberRow& leaver : settled.leavers) {
                st.MarkLeft(leaver, push);
                if (leaver.id == joined.id) {
                    // A challenger that does not stay is no longer among the rows WriteTotals
                    // updates, so its rank is written here for the history.
                    Statement best(st.db, "UPDATE warrior SET best_rank = ?2 WHERE id = ?1");
                    best.Bind(1, joined.id).Bind(2, settled.challengerRank);
                    best.Run();
                } else {
                    pushedOff.push_back({HillEvent::Kind::PushedOff, leaver.name, 0, 0});
                }
            }
            const bool stays = settled.stays;
            const int64_t challengerRank = settled.challengerRank;
            st.WriteTotals(now);
            // In the same transaction as the rows that carry this number in entered or left_at, so
            // that a number is not given out twice.
            Statement pushes(st.db, "UPDATE hill SET pushes = ?1 WHERE id = 1");
            pushes.Bind(1, push);
            pushes.Run();
            st.Commit();

            // Events are made only after the commit, so none tells of a change that was rolled
            // back. An entry comes before the push-offs it caused; a challenger that does not stay
            // comes after them.
            result.events.clear();
            if (stays) {
                result.status = PushResult::Status::Entered;
                result.events.push_back({HillEvent::Kind::Enters, challenger.name, challengerRank,
                                         static_cast<int64_t>(now.size())});
                result.events.insert(result.events.end(), pushedOff.begin(), pushedOff.end());
            } else {
                result.status = PushResult::Status::DidNotStay;
                result.events = pushedOff;
                result.events.push_back({HillEvent::Kind::DoesNotStay, challenger.name, 0, 0});
            }
        });
        // A refusal and a commit both end here, with `result` filled.
        if (!again) return result;
    }
}

void Hill::Remove(const std::string& name) {
    State& st = *state_;
    st.RequireWritable();
    // An unknown name throws inside the transaction, and Retrying rolls it back before passing the
    // error on.
    Retrying(st.db, [&] {
        st.Begin();
        std::vector<MemberRow> members = st.ReadMembers();
        const auto found = std::find_if(members.begin(), members.end(),
                                        [&](const MemberRow& m) { return m.name == name; });
        if (found == members.end())
            throw HillError(HillError::Kind::UnknownMember, st.path + " has no member " + name);
        // A removal is no push: left_at gets the present count and the counter stays as it is. The
        // members that remain lose their pair with the leaver from their totals, so their rows are
        // written again below.
        st.Leave(members, static_cast<size_t>(found - members.begin()), st.ReadPushes());
        hill::KeepBestRanks(members, st.settings.rounds);
        st.WriteTotals(members);
        st.Commit();
    });
}

std::vector<HillMember> Hill::Members() const {
    State& st = *state_;
    std::vector<MemberRow> rows;
    std::map<int64_t, std::string> sources;
    // The members and their sources from one read transaction, so that a push in between cannot
    // leave a member without its source.
    Retrying(st.db, [&] {
        // A plain BEGIN is enough for reading: it takes no write lock, so it does not hold up a
        // push and also works on a read-only hill.
        st.db.Exec("BEGIN");
        rows = st.ReadMembers();
        // A retry would otherwise keep sources from the attempt before; `rows` needs no such step,
        // being assigned whole.
        sources.clear();
        {
            Statement s(st.db,
                        "SELECT id, source FROM warrior INDEXED BY member_name WHERE "
                        "left_at IS NULL");
            while (s.Step())
                sources[s.Int(0)] = s.Blob(1);
        }
        st.Commit();
    });
    std::vector<HillMember> members;
    // The ranking points into `rows`, which must therefore stay alive and unchanged through this
    // loop.
    for (const auto& [rank, m] : Ranked(rows, st.settings.rounds)) {
        HillMember member;
        member.rank = rank;
        member.name = m->name;
        member.score = hill::MeanScore(m->points, st.settings.rounds, rows.size());
        member.wins = m->wins;
        member.losses = m->losses;
        member.ties = m->ties;
        member.nobody = m->nobody;
        member.age = m->age;
        member.entered = m->entered;
        member.source = sources[m->id];
        member.image = ImageOfBytes(m->bytes);
        members.push_back(std::move(member));
    }
    return members;
}

std::vector<HillPair> Hill::Pairs() const {
    // Both joins demand a current member, so pairs of codes whose warriors have left are not
    // listed. A code has at most one current member, so no pair comes twice.
    Statement s(state_->db,
                "SELECT wa.name, wb.name, p.wins_a, p.wins_b, p.ties, p.nobody FROM warrior AS wa "
                "INDEXED BY member_name JOIN pair AS p ON p.a = wa.code JOIN warrior AS wb INDEXED "
                "BY member_code ON wb.code = p.b AND wb.left_at IS NULL WHERE wa.left_at IS NULL");
    std::vector<HillPair> pairs;
    while (s.Step())
        pairs.push_back({s.Text(0), s.Text(1), {s.Int(2), s.Int(3), s.Int(4), s.Int(5)}});
    // Sorted by the names of A and then B, as the query promises no order. Which member is A
    // follows from the codes, not from rank or name.
    std::sort(pairs.begin(), pairs.end(), [](const HillPair& x, const HillPair& y) {
        return std::tie(x.a, x.b) < std::tie(y.a, y.b);
    });
    return pairs;
}

std::vector<HillHistoryEntry> Hill::History() const {
    // Ids grow with each insertion and no row is deleted, so this is the order of entry. A name
    // that came back has a row for each stay.
    Statement s(state_->db,
                "SELECT name, entered, left_at, best_rank, age FROM warrior ORDER BY id");
    std::vector<HillHistoryEntry> history;
    while (s.Step()) {
        HillHistoryEntry entry;
        entry.name = s.Text(0);
        entry.entered = s.Int(1);
        // Left empty for a warrior that is still on the hill.
        if (!s.IsNull(2)) entry.left = s.Int(2);
        entry.bestRank = s.Int(3);
        entry.age = s.Int(4);
        history.push_back(std::move(entry));
    }
    return history;
}

}  // namespace sim
