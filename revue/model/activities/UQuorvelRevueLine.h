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

    // How many of the moves are shown on the board, from 0; it follows the moves as they
    // arrive while it shows them all.
    int Shown() const { return Step; }
    void StepBy(int Steps);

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
// "4, 3, 5, …" while more are searched.
QString ColumnsText(const TQuorvelRevueLine& Line);
// What follows Column: "Après la colonne 4, Zoé gagne ainsi : 4, 3, 5, …", or "…, la partie
// est nulle ainsi : …" when Winner is empty.
QString AfterColumnText(int Column, const QString& Winner, const TQuorvelRevueLine& Line);

} // namespace Quorvel
