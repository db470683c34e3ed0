/*
 * Keeps a hill's totals, ranks and push-offs consistent in memory. Settle ranks the rows, has
 * TakeOff remove the lowest and subtract its pairs from the rest, and ranks again, since each
 * removal changes the other means. Ages and best ranks are updated only after the last removal.
 */
#include "sim/hill/standings.h"

#include <algorithm>

namespace sim::hill {

void MemberRow::Add(const SideTally& t, int sign) {
    wins += sign * t.wins;
    losses += sign * t.losses;
    ties += sign * t.ties;
    nobody += sign * t.nobody;
    points += sign * (3 * t.wins + t.ties);
}

double MeanScore(int64_t points, int64_t rounds, size_t members) {
    // With no other member there is no pair to divide by, so a lone member scores 0.
    if (members < 2 || rounds <= 0) return 0.0;
    // With 100 rounds and 3 members, 390 points give 39000 / 200 = 195.
    return 100.0 * static_cast<double>(points) /
           (static_cast<double>(rounds) * static_cast<double>(members - 1));
}

std::vector<std::pair<int64_t, MemberRow*>> Ranked(std::vector<MemberRow>& members,
                                                   int64_t rounds) {
    std::vector<std::pair<double, MemberRow*>> order;
    for (MemberRow& m : members)
        order.emplace_back(MeanScore(m.points, rounds, members.size()), &m);
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first > y.first;
        return x.second->name < y.second->name;
    });
    std::vector<std::pair<int64_t, MemberRow*>> ranked;
    for (size_t i = 0; i < order.size(); ++i) {
        // A tie copies the rank before it, and the next lower mean resumes at its position: means
        // 150, 120, 120, 90 rank 1, 2, 2, 4.
        const int64_t rank = i > 0 && order[i].first == order[i - 1].first
                                 ? ranked.back().first
                                 : static_cast<int64_t>(i + 1);
        ranked.emplace_back(rank, order[i].second);
    }
    return ranked;
}

MemberRow TakeOff(std::vector<MemberRow>& members, size_t index, const PairOf& pairOf) {
    MemberRow leaver = std::move(members[index]);
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(index));
    // The lookup answers from the leaver's side, so it is flipped before being subtracted; the
    // leaver keeps its own totals as they were.
    for (MemberRow& m : members)
        m.Add(pairOf(leaver, m).Flipped(), -1);
    return leaver;
}

void KeepBestRanks(std::vector<MemberRow>& members, int64_t rounds) {
    for (const auto& [rank, m] : Ranked(members, rounds))
        m->bestRank = m->bestRank == 0 ? rank : std::min(m->bestRank, rank);
}

Settlement Settle(std::vector<MemberRow>& members, int64_t challenger, int64_t size,
                  int64_t rounds, const PairOf& pairOf) {
    Settlement settlement;
    for (;;) {
        const auto ranked = Ranked(members, rounds);
        for (const auto& [rank, m] : ranked)
            if (m->id == challenger) settlement.challengerRank = rank;
        if (size == 0 || static_cast<int64_t>(members.size()) <= size) break;
        const MemberRow* lowest = ranked.back().second;
        // The pointers in `ranked` point into `members` and go stale once TakeOff erases a row,
        // hence the index here and the fresh ranking on each pass.
        const size_t index = static_cast<size_t>(lowest - members.data());
        settlement.leavers.push_back(TakeOff(members, index, pairOf));
        if (settlement.leavers.back().id == challenger) {
            settlement.stays = false;
            break;
        }
    }
    for (MemberRow& m : members)
        if (m.onBefore) ++m.age;
    KeepBestRanks(members, rounds);
    return settlement;
}

}  // namespace sim::hill
