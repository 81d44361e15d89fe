// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time until the window is on screen, and peak memory after start-up, of the game
// and of a bare Qt window, run alternately on the same X server, and of the review window
// opened on a saved game beside the game. Prints table rows.

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// A point inside every window: the board for the game and the review (which opens at the
// screen's corner), the plain background for the bare one.
constexpr int ProbeX = 382 + 140;
constexpr int ProbeY = 187 + 143;

bool Painted() {
    const QImage pixel =
        QGuiApplication::primaryScreen()->grabWindow(0, ProbeX, ProbeY, 1, 1).toImage();
    return pixel.pixelColor(0, 0) != QColor(Qt::black); // the bare X root is black
}

long PeakResidentKiB(qint64 Pid) {
    QFile status(QString("/proc/%1/status").arg(Pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

struct TRun {
    double Milliseconds;
    long PeakKiB;
};

TRun RunOnce(const QString& Program, const QStringList& Arguments = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(Program, Arguments);
    process.waitForStarted();
    while (!Painted() && timer.elapsed() < 20000) {
        QThread::usleep(200);
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QThread::msleep(500); // let start-up finish what it does after the first frame
    const long peak = PeakResidentKiB(process.processId());
    process.kill();
    process.waitForFinished();
    while (Painted()) { // the next run must start from a bare screen
        QThread::msleep(5);
    }
    return {ms, peak};
}

template <typename T> T Median(std::vector<T> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

struct TSeries {
    std::vector<double> Milliseconds;
    std::vector<long> PeakKiB;
    void Add(const TRun& Run) {
        Milliseconds.push_back(Run.Milliseconds);
        PeakKiB.push_back(Run.PeakKiB);
    }
};

void PrintRows(const char* Against, const TSeries& Game, const TSeries& Other, int Runs) {
    const double time = Median(Game.Milliseconds) / Median(Other.Milliseconds);
    const double memory =
        static_cast<double>(Median(Game.PeakKiB)) / static_cast<double>(Median(Other.PeakKiB));
    std::printf("| start-up to painted window, median of %d, against %s | %.1f ms | %.1f ms | "
                "%.2f | at most 1.20 | %s |\n",
                Runs, Against, Median(Game.Milliseconds), Median(Other.Milliseconds), time,
                time <= 1.2 ? "yes" : "NO");
    std::printf("| peak resident memory after start-up, against %s | %ld KiB | %ld KiB | %.2f | "
                "at most 1.20 | %s |\n",
                Against, Median(Game.PeakKiB), Median(Other.PeakKiB), memory,
                memory <= 1.2 ? "yes" : "NO");
}

// The README's game, saved as the game saves it.
QString WriteReadmeGame(const QTemporaryDir& Folder) {
    const char moves[] = {4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2, 5, 5, 4, 4, 6, 6, 1, 1, 7, 5};
    std::string bytes(94, '\0');
    std::copy(std::begin(moves), std::end(moves), bytes.begin());
    bytes.replace(42, 4, "\x03Zo\xe9");
    bytes.replace(68, 5, "\x04Marc");
    const QString path = Folder.filePath("GAME.QRV");
    std::ofstream(path.toStdString(), std::ios::binary).write(bytes.data(), 94);
    return path;
}

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const int runs = 11;
    QTemporaryDir folder;
    const QString saved = WriteReadmeGame(folder);
    RunOnce(QUORVEL_GAME); // warm the file cache for all four
    RunOnce(BARE_WINDOW, {"--text"});
    RunOnce(QUORVEL_REVUE, {saved});
    TSeries game, bare, text, revue;
    for (int i = 0; i < runs; ++i) {
        game.Add(RunOnce(QUORVEL_GAME));
        bare.Add(RunOnce(BARE_WINDOW));
        text.Add(RunOnce(BARE_WINDOW, {"--text"}));
        revue.Add(RunOnce(QUORVEL_REVUE, {saved}));
    }
    PrintRows("the bare window", game, bare, runs);
    PrintRows("the bare window with one label", game, text, runs);
    const double ratio = Median(revue.Milliseconds) / Median(game.Milliseconds);
    std::printf("| QuorvelRevue on a saved game against QuorvelGame: start-up to painted window, "
                "median of %d | %.1f ms (review) | %.1f ms (game) | %.2f | at most 1.50 | %s |\n",
                runs, Median(revue.Milliseconds), Median(game.Milliseconds), ratio,
                ratio <= 1.5 ? "yes" : "NO");
    std::printf("| QuorvelRevue on a saved game: peak resident memory 0.5 s after the first frame "
                "| %ld KiB | | | at most 300 MB | %s |\n",
                Median(revue.PeakKiB), Median(revue.PeakKiB) <= 300 * 1000 ? "yes" : "NO");
    return 0;
}
