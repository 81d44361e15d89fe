// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelLine.h"

#include "UQuorvelPlayOn.h"
#include "UQuorvelSearchService.h"

namespace Quorvel {

std::vector<int> PerfectLine(const TPosition& P, const std::function<void(int Column)>& OnMove,
                             const std::atomic<bool>* Stop) {
    // One thread of the budget kept from move to move: the line is not cut by background work.
    const TSearchRequest request(TSearchService::Priority());
    std::vector<int> line;
    TPosition p = P;
    while (!p.HasFour() && p.MoveCount() < TPosition::Cells) {
        const int column = ComputerColumn(SearchScores(p, Stop));
        p.Play(column);
        line.push_back(column);
        if (OnMove) {
            OnMove(column);
        }
    }
    return line;
}

int LineLength(int Balls, int Score) {
    constexpr int BallsEach = TPosition::Cells / 2;
    if (Score > 0) { // the mover drops its last ball as its (22 - Score)th
        return 2 * (BallsEach + 1 - Score - Balls / 2) - 1;
    }
    if (Score < 0) {
        return 2 * (BallsEach + 1 + Score - (Balls + 1) / 2);
    }
    return TPosition::Cells - Balls;
}

} // namespace Quorvel
