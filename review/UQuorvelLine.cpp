// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelLine.h"

#include "UQuorvelPlayOn.h"

namespace Quorvel {

std::vector<int> PerfectLine(TSolver& Solver, const TPosition& P,
                             const std::function<void(int Column)>& OnMove,
                             const std::atomic<bool>* Stop) {
    std::vector<int> line;
    TPosition p = P;
    while (!p.IsOver()) {
        const int column = ComputerColumn(SearchScores(Solver, p, Stop));
        p.Play(column);
        line.push_back(column);
        if (OnMove) {
            OnMove(column);
        }
    }
    return line;
}

} // namespace Quorvel
