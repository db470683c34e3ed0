// What a push decides about the members, on hand-made hills of three members and a challenger:
// who is pushed off and in which order, whether the challenger stays and at which rank, and the
// ages and best ranks after it.
#include "sim/hill/standings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using sim::hill::MemberRow;
using sim::hill::SideTally;

constexpr int64_t Rounds = 10;
constexpr int64_t Challenger = 99;

// A pair's wins from the first-named warrior's side; the rest of its ten battles are the other's.
struct PairWins {
    const char* first;
    const char* second;
    int64_t wins;
};

struct Field {
    std::vector<MemberRow> members;
    std::map<std::pair<std::string, std::string>, SideTally> pairs;  // from the first's side

    // A, B and C on the hill (age 1, best rank 2), X the challenger, joined with its totals.
    explicit Field(const std::vector<PairWins>& wins) {
        int64_t id = 1;
        for (const char* name : {"A", "B", "C", "X"}) {
            MemberRow m;
            m.name = name;
            m.id = m.name == "X" ? Challenger : id++;
            m.code = m.id;
            m.onBefore = m.name != "X";
            m.age = m.onBefore ? 1 : 0;
            m.bestRank = m.onBefore ? 2 : 0;
            members.push_back(m);
        }
        for (const PairWins& p : wins) {
            const SideTally t{p.wins, Rounds - p.wins, 0, 0};
            pairs[{p.first, p.second}] = t;
            pairs[{p.second, p.first}] = t.Flipped();
            for (MemberRow& m : members) {
                if (m.name == p.first) m.Add(t, 1);
                if (m.name == p.second) m.Add(t.Flipped(), 1);
            }
        }
    }
    sim::hill::PairOf Lookup() const {
        return [this](const MemberRow& leaver, const MemberRow& other) {
            return pairs.at({leaver.name, other.name});
        };
    }
};

// Wins A 15, B 15, C 17, X 13: the challenger is last.
const std::vector<PairWins> weakChallenger = {{"A", "B", 6}, {"A", "C", 7}, {"A", "X", 2},
                                              {"B", "C", 5}, {"B", "X", 6}, {"C", "X", 9}};
// Wins A 15, B 10, C 11, X 24: B is last; without B, C is (A 9, C 6, X 15).
const std::vector<PairWins> strongChallenger = {{"A", "B", 6}, {"A", "C", 7}, {"A", "X", 2},
                                                {"B", "C", 5}, {"B", "X", 1}, {"C", "X", 3}};
// Wins A 8, B 8, C 25, X 19: A and B share the last place.
const std::vector<PairWins> sharedLast = {{"A", "B", 5}, {"A", "C", 0}, {"A", "X", 3},
                                          {"B", "C", 0}, {"B", "X", 3}, {"C", "X", 5}};

struct Stay {
    const char* name;
    int64_t rank;
    int64_t age;
    int64_t bestRank;
};

struct SettleCase {
    const char* what;
    const std::vector<PairWins>* field;
    int64_t size;
    std::vector<std::string> leavers;
    bool stays;
    int64_t challengerRank;
    std::vector<Stay> after;  // in rank order
};

TEST(HillStandings, SettlePushesOffTheLowestAndRanksAgain) {
    const std::vector<SettleCase> cases = {
        {"no limit keeps all", &weakChallenger, 0, {}, true, 4,
         {{"C", 1, 2, 1}, {"A", 2, 2, 2}, {"B", 2, 2, 2}, {"X", 4, 0, 4}}},
        {"a hill at its size keeps all", &weakChallenger, 4, {}, true, 4,
         {{"C", 1, 2, 1}, {"A", 2, 2, 2}, {"B", 2, 2, 2}, {"X", 4, 0, 4}}},
        {"the challenger last does not stay", &weakChallenger, 3, {"X"}, false, 4,
         {{"A", 1, 2, 1}, {"B", 2, 2, 2}, {"C", 3, 2, 2}}},
        {"a member last is pushed off", &strongChallenger, 3, {"B"}, true, 1,
         {{"X", 1, 0, 1}, {"A", 2, 2, 2}, {"C", 3, 2, 2}}},
        {"ranked again after each push-off", &strongChallenger, 2, {"B", "C"}, true, 1,
         {{"X", 1, 0, 1}, {"A", 2, 2, 2}}},
        {"of equal last means the later name goes", &sharedLast, 3, {"B"}, true, 2,
         {{"C", 1, 2, 1}, {"X", 2, 0, 2}, {"A", 3, 2, 2}}},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Field field(*c.field);
        const sim::hill::Settlement settled =
            sim::hill::Settle(field.members, Challenger, c.size, Rounds, field.Lookup());
        std::vector<std::string> leavers;
        for (const MemberRow& m : settled.leavers)
            leavers.push_back(m.name);
        EXPECT_EQ(leavers, c.leavers);
        EXPECT_EQ(settled.stays, c.stays);
        EXPECT_EQ(settled.challengerRank, c.challengerRank);
        const auto ranked = sim::hill::Ranked(field.members, Rounds);
        ASSERT_EQ(ranked.size(), c.after.size());
        for (size_t i = 0; i < ranked.size(); ++i) {
            SCOPED_TRACE(c.after[i].name);
            EXPECT_EQ(ranked[i].second->name, c.after[i].name);
            EXPECT_EQ(ranked[i].first, c.after[i].rank);
            EXPECT_EQ(ranked[i].second->age, c.after[i].age);
            EXPECT_EQ(ranked[i].second->bestRank, c.after[i].bestRank);
        }
    }
}

// A member taken off takes its pairs with it: the others' totals are those of the pairs left.
TEST(HillStandings, TakeOffLeavesTheTotalsOfThePairsLeft) {
    Field field(strongChallenger);
    const MemberRow leaver = sim::hill::TakeOff(field.members, 1, field.Lookup());
    EXPECT_EQ(leaver.name, "B");
    std::map<std::string, int64_t> wins, points;
    for (const MemberRow& m : field.members) {
        wins[m.name] = m.wins;
        points[m.name] = m.points;
        EXPECT_EQ(m.wins + m.losses, Rounds * 2) << m.name;
    }
    EXPECT_EQ(wins, (std::map<std::string, int64_t>{{"A", 9}, {"C", 6}, {"X", 15}}));
    EXPECT_EQ(points, (std::map<std::string, int64_t>{{"A", 27}, {"C", 18}, {"X", 45}}));
}

}  // namespace
