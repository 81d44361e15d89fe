// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The perfect continuation of a position, searched on the background: the moves inside the
// opening book arrive at once, the others as they are found.

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "UQuorvelPosition.h"
#include "UQuorvelRevueScene.h"
#include "UQuorvelRevueWork.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

class TQuorvelRevueLine : public QObject {
    Q_OBJECT
public:
    explicit TQuorvelRevueLine(QObject* Parent = nullptr);
    ~TQuorvelRevueLine() override;

    // The line of P, forgotten what was searched before; nothing to search once P is over.
    // The same position again keeps what is found or being found.
    void Start(const TPosition& P);
    void Clear(); // stops the search and frees its table, nothing shown
    bool Started() const { return Begun; }
    const TPosition& From() const { return Start_; }
    const std::vector<int>& Moves() const { return Found; }
    bool Finished() const { return Begun && Complete; } // to the four or the full board
    bool Searching() const { return Work.Running(); }

    // How many of the moves are shown on the board: the first as soon as it arrives, then
    // one more or one less at each step.
    int Shown() const { return Step; }
    void StepBy(int Steps);
    bool CanStep(int Steps) const; // some ball to show or take back that way

signals:
    void changed();

private:
    void Arrived(int Column);

    TQuorvelRevueWork Work;
    TPosition Start_;
    std::vector<int> Found;
    bool Begun = false;
    bool Complete = false;
    int Step = 0;
};

// The line's moves shown, as balls where each lands, numbered from 1.
std::vector<TLineBall> ShownBalls(const TQuorvelRevueLine& Line);
// Whether the balls shown end on a four: it is ringed when it comes.
bool LineFourShown(const TQuorvelRevueLine& Line);
// "4, 3, 5, …" while more are searched; a long line by its first moves and its end, with
// Names of player 1 and 2: "4, 3, 5, 2, 6, 1 … puis Marc gagne en 12".
QString ColumnsText(const TQuorvelRevueLine& Line, const QString Names[2]);
// Where the stepping is: "3/9", "3/5…" while more are searched; empty with no move.
QString LineStepText(const TQuorvelRevueLine& Line);
// The same in words, for the tooltip and the screen reader: "boule 3 sur 9".
QString LineStepWords(const TQuorvelRevueLine& Line);
// What follows Column: "Après la colonne 4, Zoé gagne ainsi : 4, 3, 5, …", or "…, la partie
// est nulle ainsi : …" when Winner is empty.
QString AfterColumnText(int Column, const QString& Winner, const TQuorvelRevueLine& Line,
                        const QString Names[2]);

} // namespace Quorvel
