// The hill: pushes one by one against a hill recomputed from scratch (every pair played afresh
// with its seed, ranked, the lowest pushed off), refusals, replace and remove, the history, and
// files that are refused without being changed.
#include "sim/hill/hill.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/assemble_image.h"
#include "tests/support/example_image.h"
#include "tests/support/run_program.h"

namespace {

using sim::Challenger;
using sim::Hill;
using sim::HillError;
using sim::HillOptions;
using sim::PushResult;
using testsupport::ReadFile;
using testsupport::TempDir;

using testsupport::ExampleImage;

Challenger Warrior(const std::string& name) {
    return {name, "; " + name + "\n", ExampleImage(name)};
}

// Few rounds and cycles keep the battles short, and a fixed seed makes them repeat. A size of 0
// sets no limit, so nobody is pushed off.
HillOptions Small(int64_t size, uint64_t seed = 7) {
    HillOptions o;
    o.rounds = 12;
    o.cycles = 8000;
    o.size = size;
    o.seed = seed;
    return o;
}

// A hill computed from scratch: the members' pairs played afresh, the means from all of them.
struct Model {
    // Takes the settings of the opened hill, so values the options left out are the same on both
    // sides.
    explicit Model(const sim::HillSettings& s) : settings(s) {}
    sim::HillSettings settings;
    std::vector<Challenger> members;
    // How many later pushes each warrior has stayed for, by name. Entries of warriors that left
    // are kept, as the history check asks for their age too.
    std::map<std::string, int64_t> age;

    struct Row {
        std::string name;
        double score;
        int64_t wins, losses, ties, nobody;
    };

    // Plays x against y afresh. Who goes first is settled by the code and not by the call, so
    // Play(x, y) and Play(y, x) give the same tally; xFirst tells the caller whether wins1 belongs
    // to x.
    sim::PairTally Play(const Challenger& x, const Challenger& y, bool& xFirst) const {
        const std::string bx = sim::CodeBytes(x.image), by = sim::CodeBytes(y.image);
        const uint64_t hx = sim::CodeHash(bx), hy = sim::CodeHash(by);
        // The lower hash goes first; the bytes decide only if two codes share a hash.
        xFirst = hx != hy ? hx < hy : bx < by;
        const Challenger& a = xFirst ? x : y;
        const Challenger& b = xFirst ? y : x;
        const uint64_t ha = xFirst ? hx : hy, hb = xFirst ? hy : hx;
        std::vector<const sim::WarriorImage*> warriors{&a.image, &b.image};
        std::vector<sim::PairTally> tallies;
        // The seed comes from the hill's seed and both hashes in the settled order, so it does not
        // depend on when either warrior was pushed.
        const std::vector<sim::MatchPair> pairs{{0, 1, sim::PairSeed(settings.seed, ha, hb)}};
        EXPECT_EQ(sim::RunMatches(settings.Match(4), warriors, pairs, tallies),
                  sim::MatchEnd::Done);
        return tallies[0];
    }
    // Works out all scores from nothing: n members take n * (n - 1) matches, each pair once from
    // either side. That is slow, but there are no stored results that could go stale.
    std::vector<Row> Ranking() const {
        std::vector<Row> rows;
        for (const Challenger& m : members) {
            Row row{m.name, 0, 0, 0, 0, 0};
            int64_t points = 0;
            for (const Challenger& o : members) {
                if (&o == &m) continue;
                bool first = false;
                const sim::PairTally t = Play(m, o, first);
                // Turns the tally to m's side: when the other code went first, wins2 are the wins
                // of m.
                const int64_t wins = first ? t.wins1 : t.wins2;
                const int64_t losses = first ? t.wins2 : t.wins1;
                row.wins += wins;
                row.losses += losses;
                row.ties += t.ties;
                row.nobody += t.nobody;
                // Points are added as whole numbers and divided once at the end, so members with
                // equal points get exactly equal scores, which the shared ranks depend on.
                points += 3 * wins + t.ties;
            }
            // A lone member has no opponents and gets 0.0, since the divisor would be 0. With 12
            // rounds and three members the divisor is 12 * 2 = 24, so 30 points make 125.0.
            row.score =
                members.size() < 2
                    ? 0.0
                    : 100.0 * static_cast<double>(points) /
                          static_cast<double>(settings.rounds * (int64_t(members.size()) - 1));
            rows.push_back(row);
        }
        // Best first, equal scores by name. The back of this list is the member to be pushed off,
        // so on a tie for last the later name goes.
        std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
            return x.score != y.score ? x.score > y.score : x.name < y.name;
        });
        return rows;
    }
    // The events of a push, as the hill should say them.
    std::vector<std::string> Push(const Challenger& c) {
        std::set<std::string> before;
        for (const Challenger& m : members)
            before.insert(m.name);
        // The challenger joins before anyone is pushed off, so its battles already count when the
        // lowest is chosen.
        members.push_back(c);
        age[c.name] = 0;
        std::vector<std::string> off;
        bool stays = true;
        // Ranked anew on each pass, because the scores change once a member's battles are gone. If
        // the hill was within its size before the push, one pass is enough.
        while (settings.size > 0 && static_cast<int64_t>(members.size()) > settings.size) {
            const std::string lowest = Ranking().back().name;
            std::erase_if(members, [&](const Challenger& m) { return m.name == lowest; });
            if (lowest == c.name) {
                stays = false;
                break;
            }
            off.push_back(lowest + " is pushed off");
        }
        // Old members still here grow older by one, even when the challenger did not stay; the
        // challenger itself is not in before and keeps age 0.
        for (const Challenger& m : members)
            if (before.count(m.name)) ++age[m.name];
        std::vector<std::string> events;
        if (stays) {
            const std::vector<Row> rows = Ranking();
            size_t at = 0;
            while (rows[at].name != c.name)
                ++at;
            // Goes up to the first row of the same score, because equal scores share a rank: with
            // 150, 120, 120 and c in the last row, at moves from 2 to 1 and c enters at rank 2.
            while (at > 0 && rows[at - 1].score == rows[at].score)
                --at;
            events.push_back(c.name + " enters at rank " + std::to_string(at + 1) + " of " +
                             std::to_string(rows.size()));
        }
        events.insert(events.end(), off.begin(), off.end());
        if (!stays) events.push_back(c.name + " does not stay");
        return events;
    }
};

std::vector<std::string> Texts(const PushResult& result) {
    std::vector<std::string> texts;
    for (const sim::HillEvent& event : result.events)
        texts.push_back(sim::EventText(event));
    return texts;
}

void ExpectTable(const Hill& hill, const Model& model) {
    const std::vector<sim::HillMember> members = hill.Members();
    const std::vector<Model::Row> rows = model.Ranking();
    ASSERT_EQ(members.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(members[i].name, rows[i].name);
        // Exact on doubles: the hill has to come to the same number as the model's single
        // division.
        EXPECT_EQ(members[i].score, rows[i].score);
        EXPECT_EQ(members[i].wins, rows[i].wins);
        EXPECT_EQ(members[i].losses, rows[i].losses);
        EXPECT_EQ(members[i].ties, rows[i].ties);
        EXPECT_EQ(members[i].nobody, rows[i].nobody);
        EXPECT_EQ(members[i].age, model.age.at(rows[i].name));
        // An equal score takes the rank of the row above, otherwise the rank is the place: 150,
        // 120, 120, 90 give 1, 2, 2, 4.
        const int64_t rank =
            i > 0 && rows[i].score == rows[i - 1].score ? members[i - 1].rank : int64_t(i + 1);
        EXPECT_EQ(members[i].rank, rank);
    }
}

const std::vector<std::string> Field = {"pebble.red", "lookout.red", "sweeper.red", "imp.red",
                                        "drip.red",   "fence.red",   "keeper.red",  "ring.red"};

TEST(HillPush, EachPushAsTheHillRecomputedFromScratch) {
    TempDir dir;
    Hill hill = Hill::Open(dir.File("h.db"), Small(3));
    Model model{hill.Settings()};
    for (size_t i = 0; i < Field.size(); ++i) {
        SCOPED_TRACE(Field[i]);
        const PushResult result = hill.Push(Warrior(Field[i]), false, 3);
        EXPECT_EQ(Texts(result), model.Push(Warrior(Field[i])));
        EXPECT_EQ(hill.Pushes(), int64_t(i + 1));
        ExpectTable(hill, model);
    }
    // The history: every warrior pushed, in order; those on the hill have not left.
    const std::vector<sim::HillHistoryEntry> history = hill.History();
    ASSERT_EQ(history.size(), Field.size());
    std::set<std::string> on;
    for (const Challenger& m : model.members)
        on.insert(m.name);
    for (size_t i = 0; i < history.size(); ++i) {
        SCOPED_TRACE(Field[i]);
        EXPECT_EQ(history[i].name, Field[i]);
        EXPECT_EQ(history[i].entered, int64_t(i + 1));
        EXPECT_EQ(history[i].left.has_value(), !on.count(Field[i]));
        if (history[i].left) {
            // Equal is allowed, for a challenger that does not stay leaves at the very push that
            // brought it.
            EXPECT_GE(*history[i].left, history[i].entered);
        }
        EXPECT_GE(history[i].bestRank, 1);
        EXPECT_EQ(history[i].age, model.age.at(Field[i]));
    }
    // A second Hill on the same file reads what the first wrote.
    Hill again = Hill::Open(dir.File("h.db"));
    // The first Hill is still open here, so its pushes have to be visible to another connection
    // already, not only once it is closed.
    ExpectTable(again, model);
}

TEST(HillPush, RefusalsReplaceAndRemove) {
    TempDir dir;
    Hill hill = Hill::Open(dir.File("h.db"), Small(0));
    Model model{hill.Settings()};
    for (const char* name : {"pebble.red", "imp.red", "drip.red"}) {
        hill.Push(Warrior(name));
        model.Push(Warrior(name));
    }
    // The same code under another name, and another code under a member's name.
    Challenger copy = Warrior("imp.red");
    copy.name = "twin";
    PushResult result = hill.Push(copy);
    EXPECT_EQ(result.status, PushResult::Status::Refused);
    EXPECT_EQ(result.message, "the same code and start as member imp.red");
    Challenger other = Warrior("ring.red");
    other.name = "imp.red";
    result = hill.Push(other);
    EXPECT_EQ(result.status, PushResult::Status::Refused);
    EXPECT_EQ(result.message, "a member is named imp.red already");
    Challenger nameless = Warrior("ring.red");
    nameless.name.clear();
    result = hill.Push(nameless);
    EXPECT_EQ(result.status, PushResult::Status::Refused);
    EXPECT_EQ(result.message, "a warrior on a hill needs a name");
    EXPECT_EQ(hill.Pushes(), 3);
    ExpectTable(hill, model);

    // With replace, the member of that name leaves in the same push.
    result = hill.Push(other, true);
    EXPECT_EQ(result.status, PushResult::Status::Entered);
    // The model knows no replace, so its old imp.red is taken out by hand. This must come before
    // the push: afterwards two members would have that name and both would be erased.
    std::erase_if(model.members, [](const Challenger& m) { return m.name == "imp.red"; });
    model.Push(other);
    ExpectTable(hill, model);
    EXPECT_EQ(hill.Pushes(), 4);

    hill.Remove("pebble.red");
    std::erase_if(model.members, [](const Challenger& m) { return m.name == "pebble.red"; });
    ExpectTable(hill, model);
    EXPECT_EQ(hill.Pushes(), 4);  // a remove is no push
    try {
        hill.Remove("pebble.red");
        ADD_FAILURE() << "removed twice";
    } catch (const HillError& e) {
        EXPECT_EQ(e.kind, HillError::Kind::UnknownMember);
    }
    const std::vector<sim::HillHistoryEntry> history = hill.History();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0].left, 4);  // pebble, removed after push 4
    EXPECT_EQ(history[1].left, 4);  // imp, replaced at push 4
    EXPECT_FALSE(history[2].left);
    EXPECT_EQ(history[3].name, "imp.red");
    EXPECT_EQ(history[3].entered, 4);

    // Pushed again after it left: its stored pairs are used, none played.
    result = hill.Push(Warrior("pebble.red"));
    EXPECT_EQ(result.status, PushResult::Status::Entered);
    // Its pairs were played at push 3 against drip and at push 4 against the new imp.red, before
    // it was removed. Removing a member must therefore not drop its pairs.
    EXPECT_EQ(result.pairsPlayed, 0);
    model.Push(Warrior("pebble.red"));
    ExpectTable(hill, model);
}

// Members and pairs as text, to compare two hills in one check. Age is left out, since it depends
// on the order of the pushes.
std::vector<std::string> Table(const Hill& hill) {
    std::vector<std::string> rows;
    for (const sim::HillMember& m : hill.Members())
        rows.push_back(std::to_string(m.rank) + " " + m.name + " " + std::to_string(m.score) + " " +
                       std::to_string(m.wins) + "/" + std::to_string(m.losses) + "/" +
                       std::to_string(m.ties) + "/" + std::to_string(m.nobody));
    for (const sim::HillPair& p : hill.Pairs())
        rows.push_back(p.a + "-" + p.b + " " + std::to_string(p.tally.wins1) + "/" +
                       std::to_string(p.tally.wins2) + "/" + std::to_string(p.tally.ties));
    return rows;
}

TEST(HillPush, SameTablesAtAnyThreadsAndInAnyPushOrder) {
    TempDir dir;
    Hill one = Hill::Open(dir.File("one.db"), Small(0, 99));
    Hill eight = Hill::Open(dir.File("eight.db"), Small(0, 99));
    Hill reversed = Hill::Open(dir.File("reversed.db"), Small(0, 99));
    // The last argument is the number of threads: 1, 8 and 2. The hill reversed gets the same five
    // warriors from the fifth to the first.
    for (size_t i = 0; i < 5; ++i) {
        one.Push(Warrior(Field[i]), false, 1);
        eight.Push(Warrior(Field[i]), false, 8);
        reversed.Push(Warrior(Field[4 - i]), false, 2);
    }
    EXPECT_EQ(Table(one), Table(eight));
    EXPECT_EQ(Table(one), Table(reversed));
    EXPECT_EQ(one.Pairs().size(), 10u);
    // Another seed gives other battles.
    Hill other = Hill::Open(dir.File("other.db"), Small(0, 100));
    for (size_t i = 0; i < 5; ++i)
        other.Push(Warrior(Field[i]));
    EXPECT_NE(Table(one), Table(other));
}

TEST(HillPush, AStoppedPushChangesNothing) {
    TempDir dir;
    HillOptions endless = Small(0);
    endless.cycles = 2000000000;  // an imp and a loop never end each other
    Hill hill = Hill::Open(dir.File("h.db"), endless);
    // With no opponent yet there is nothing to play, so this returns at once in spite of the cycle
    // limit.
    ASSERT_EQ(hill.Push(Warrior("imp.red")).status, PushResult::Status::Entered);
    testsupport::WriteFile(dir.File("loop.red"), "        JMP 0\n");
    const sim::WarriorImage loop = sim::LoadWarrior(dir.File("loop.red")).image;
    int ticks = 0;
    // The callback asks for a stop the first time it is called. If that were ignored, the battles
    // would run on to the cycle limit.
    const PushResult result = hill.Push({"loop", "", loop}, false, 2, [&](int64_t, int64_t) {
        ++ticks;
        return false;
    });
    EXPECT_EQ(result.status, PushResult::Status::Stopped);
    EXPECT_GE(ticks, 1);
    // Neither the push count nor the members nor the history may show the warrior whose push was
    // stopped.
    EXPECT_EQ(hill.Pushes(), 1);
    EXPECT_EQ(hill.Members().size(), 1u);
    EXPECT_EQ(hill.History().size(), 1u);
}

// Another connection pushes while this push plays: its commit then finds a member whose pair it
// has not played, plays that pair too, and ends as if it had come second.
TEST(HillPush, APushThatMeetsAnotherPlaysWhatItMissesAndCommitsAfterIt) {
    TempDir dir;
    HillOptions options = Small(0);
    options.rounds = 1500;  // long enough for a tick, which comes every 50 ms
    Hill hill = Hill::Open(dir.File("h.db"), options);
    Model model{hill.Settings()};
    for (const char* name : {"pebble.red", "lookout.red"}) {
        hill.Push(Warrior(name));
        model.Push(Warrior(name));
    }
    Hill other = Hill::Open(dir.File("h.db"));
    bool pushed = false;
    const PushResult result = hill.Push(Warrior("sweeper.red"), false, 1, [&](int64_t, int64_t) {
        // Ticks may go on coming, so the flag keeps the other push to one; a second would be
        // refused, as drip.red is a member by then.
        if (!pushed) {
            pushed = true;
            // This push runs and commits inside the first one, which works only if the first holds
            // no write lock on the file while it plays.
            EXPECT_EQ(other.Push(Warrior("drip.red"), false, 1).status,
                      PushResult::Status::Entered);
        }
        return true;
    });
    ASSERT_TRUE(pushed);
    model.Push(Warrior("drip.red"));
    EXPECT_EQ(Texts(result), model.Push(Warrior("sweeper.red")));
    EXPECT_EQ(result.pairsPlayed, 3);  // pebble and lookout, then drip
    ExpectTable(hill, model);
    EXPECT_EQ(hill.Pushes(), 4);
}

TEST(HillCode, CanonicalBytesAndHash) {
    sim::WarriorImage image;
    image.lines = {{0x0102, -1, 3}, {255, 0, 0}};
    // Each line gives three 16-bit numbers, low byte first: 0x0102 becomes 02 01 and -1 becomes ff
    // ff, so two lines make 12 bytes. The length is passed because the bytes hold zeros.
    EXPECT_EQ(sim::CodeBytes(image),
              std::string("\x02\x01\xff\xff\x03\x00\xff\x00\x00\x00\x00\x00", 12));
    // Fixed values, because the hash decides which warrior goes first and is part of each pair's
    // seed: another hash would give other battles than those a hill has stored.
    EXPECT_EQ(sim::CodeHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(sim::CodeHash("a"), 0xaf63dc4c8601ec8cull);
}

HillError::Kind OpenFails(const std::string& path, const HillOptions& options,
                          std::string& message) {
    try {
        Hill::Open(path, options);
    } catch (const HillError& e) {
        message = e.what();
        return e.kind;
    }
    // Nothing was thrown. This text and Failed match none of the refusals the callers wait for, so
    // their checks fail.
    message = "opened";
    return HillError::Kind::Failed;
}

TEST(HillOpen, SettingsGivenForAnExistingHillMustBeItsOwn) {
    TempDir dir;
    const std::string path = dir.File("h.db");
    { Hill::Open(path, Small(20)); }
    struct Case {
        HillOptions options;
        std::string message;
    };
    // Each case sets one option and leaves the rest unset. An unset option is not compared, so the
    // message has to name just the one that differs, by its name on the command line.
    std::vector<Case> cases(5);
    cases[0].options.size = 10;
    cases[0].message = "--size 10 differs from the hill's 20";
    cases[1].options.coreSize = 4000;
    cases[1].message = "-s 4000 differs from the hill's 8000";
    cases[2].options.dialect = assembler::Dialect::Pmars;
    cases[2].message = "--dialect pmars differs from the hill's korvex";
    cases[3].options.seed = 8;
    cases[3].message = "--seed 8 differs from the hill's 7";
    cases[4].options.rounds = 100;
    cases[4].message = "-r 100 differs from the hill's 12";
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(OpenFails(path, c.options, message), HillError::Kind::SettingDiffers);
        EXPECT_EQ(message, c.message);
    }
    // The same settings, and none, open it.
    EXPECT_EQ(Hill::Open(path, Small(20)).Settings().size, 20);
    EXPECT_EQ(Hill::Open(path).Settings().rounds, 12);
}

void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(HillOpen, FilesThatAreNoHillOfOursAreRefusedUnchanged) {
    TempDir dir;
    const std::string text = dir.File("text.db");
    testsupport::WriteFile(text, "warrior,opponent\nimp,drip\n");
    const std::string other = dir.File("other.db");
    Sql(other, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
    const std::string newer = dir.File("newer.db");
    { Hill::Open(newer, Small(3)).Push(Warrior("imp.red")); }
    // user_version is a number SQLite keeps in the file header for its user; the hill has its
    // schema version there, and 9 is above the 1 that can be read.
    Sql(newer, "PRAGMA user_version = 9");
    const std::string damaged = dir.File("damaged.db");
    {
        Hill hill = Hill::Open(damaged, Small(0));
        for (const std::string& name : Field)
            hill.Push(Warrior(name));
    }
    Sql(damaged, "PRAGMA wal_checkpoint(TRUNCATE)");  // the log folded into the file
    {
        // Garbage over the pages after the first: the schema is there, the tables are not.
        std::string bytes = ReadFile(damaged);
        ASSERT_GT(bytes.size(), 8192u);
        // The start of the file is kept, since without SQLite's header it would be refused as no
        // hill instead of as damaged. i * 7 gives the same garbage on each run.
        for (size_t i = 4096; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        testsupport::WriteFile(damaged, bytes);
    }
    struct Case {
        std::string path;
        HillError::Kind kind;
        std::string message;
    };
    const std::vector<Case> cases = {
        {text, HillError::Kind::NotAHill, text + " is not a hill"},
        {other, HillError::Kind::NotAHill, other + " is not a hill"},
        {newer, HillError::Kind::Newer,
         newer + " was made by a newer korvex (schema 9; this one reads up to 1)"},
        {damaged, HillError::Kind::Damaged, damaged + " is damaged: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = ReadFile(c.path);
        std::string message;
        EXPECT_EQ(OpenFails(c.path, {}, message), c.kind);
        EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        EXPECT_EQ(ReadFile(c.path), before);
        struct stat st;
        // Opening must not leave a log beside a file it refuses; stat fails when there is none.
        EXPECT_NE(stat((c.path + "-wal").c_str(), &st), 0);
    }
}

TEST(HillOpen, AReadOnlyHillIsShownAndNotPushedTo) {
    TempDir dir;
    const std::string path = dir.File("h.db");
    {
        Hill hill = Hill::Open(path, Small(3));
        hill.Push(Warrior("imp.red"));
        hill.Push(Warrior("drip.red"));
    }
    const std::string before = ReadFile(path);
    // As a user who may read the file and its folder and write neither.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // A child process, since a user id given up cannot be taken back and the other tests still
    // need the old one. Failed expectations in the child would not reach the parent, so each step
    // has its own exit code instead.
    const pid_t child = fork();
    if (child == 0) {
        // Root may write whatever the file modes say, so it has to become another user first.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        try {
            Hill hill = Hill::Open(path);
            // _exit leaves at once, without running exit handlers or flushing output buffers
            // copied from the parent.
            if (!hill.ReadOnly() || hill.Members().size() != 2) _exit(4);
            try {
                hill.Push(Warrior("ring.red"));
                _exit(5);
            } catch (const HillError& e) {
                if (e.kind != HillError::Kind::ReadOnly || e.what() != path + " is read-only")
                    _exit(6);
            }
            try {
                hill.Remove("imp.red");
                _exit(7);
            } catch (const HillError& e) {
                if (e.kind != HillError::Kind::ReadOnly) _exit(8);
            }
        } catch (const std::exception& e) {
            // An exception going further would leave this test inside the child, which would then
            // go on to run the remaining tests a second time.
            std::fprintf(stderr, "%s\n", e.what());
            _exit(9);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(path), before);
}

TEST(HillOpen, ANewHillTakesTheDefaultsAndADrawnSeed) {
    TempDir dir;
    bool created = false;
    {
        Hill hill = Hill::Open(dir.File("h.db"), {}, &created);
        EXPECT_TRUE(created);
        sim::HillSettings defaults;
        // The seed is drawn for each new hill, so it is copied over and the other settings are
        // compared with the defaults.
        defaults.seed = hill.Settings().seed;
        EXPECT_EQ(hill.Settings(), defaults);
        EXPECT_TRUE(hill.Members().empty());
    }
    Hill::Open(dir.File("h.db"), {}, &created);
    EXPECT_FALSE(created);
    // Nothing but the hill (with its log and the log's index) is left in the folder.
    EXPECT_EQ(testsupport::RunProgram("/bin/ls", {"-A", dir.path}).out,
              "h.db\nh.db-shm\nh.db-wal\n");
    HillOptions bad;
    // With no rounds a score would have nothing to divide by, so the setting is refused even for a
    // new file.
    bad.rounds = 0;
    std::string message;
    EXPECT_EQ(OpenFails(dir.File("r0.db"), bad, message), HillError::Kind::BadSetting);
}

}  // namespace
