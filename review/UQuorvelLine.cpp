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
    while (!p.IsOver()) {
        const int column = ComputerColumn(SearchScores(p, Stop));
        p.Play(column);
        line.push_back(column);
        if (OnMove) {
            OnMove(column);
        }
    }
    return line;
}

} // namespace Quorvel
