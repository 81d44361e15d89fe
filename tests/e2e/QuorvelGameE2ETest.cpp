// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the real program as a person would: pointer, clicks and keys through xdotool,
// and reads back what is on the screen.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <vector>

namespace {

// Without a window manager the window's client area sits exactly where it asked to be.
const QPoint Client(382, 187);
const QPoint Board = Client + QPoint(0, 34);
const QPoint Panel = Client + QPoint(2, 238 + 2);

QPoint CellCentre(int Column, int Row) {
    return Board + QPoint((Column - 1) * 40 + 20, (Row - 1) * 34 + 17);
}

QPoint ButtonCentre(int Left) {
    return Client + QPoint(Left + 15, 17);
}

enum class TCell { Empty, Yellow, Blue, Other };

TCell Classify(QColor C) {
    if (C.red() > 200 && C.green() > 150 && C.blue() < 150) {
        return TCell::Yellow;
    }
    if (C.blue() > 200 && C.red() < 150) {
        return TCell::Blue;
    }
    if (C.blue() < 100 && C.red() < 60) {
        return TCell::Empty;
    }
    return TCell::Other;
}

QImage Screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The board as six lines of 'x' (yellow), 'o' (blue) and '.', read off the screen.
QString BoardOnScreen() {
    const QImage shot = Screen();
    QString out;
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 7; ++c) {
            switch (Classify(shot.pixelColor(CellCentre(c, r)))) {
            case TCell::Yellow:
                out += 'x';
                break;
            case TCell::Blue:
                out += 'o';
                break;
            case TCell::Empty:
                out += '.';
                break;
            default:
                out += '?';
            }
        }
        out += '\n';
    }
    return out;
}

// The turn arrow's white square: at 56 for player 1, 192 for player 2.
int ArrowSide() {
    const QImage shot = Screen();
    const bool left = shot.pixelColor(Panel + QPoint(56, 2)) == QColor(Qt::white);
    const bool right = shot.pixelColor(Panel + QPoint(192, 2)) == QColor(Qt::white);
    return left == right ? 0 : left ? 1 : 2;
}

void XDo(const QStringList& Arguments) {
    QProcess xdotool;
    xdotool.start("xdotool", Arguments);
    QVERIFY2(xdotool.waitForFinished(10000), "xdotool did not finish");
    QCOMPARE(xdotool.exitCode(), 0);
}

void ClickAt(QPoint P) {
    XDo({"mousemove", QString::number(P.x()), QString::number(P.y())});
    QTest::qWait(50);
    XDo({"click", "1"});
    QTest::qWait(50);
}

// Gives the keyboard to the window with this title (there is no window manager to do it),
// then presses Keys.
void KeyTo(const QString& Title, const QString& Keys) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + Title + "$"});
    search.waitForFinished();
    const QString window = QString::fromLatin1(search.readAllStandardOutput()).split('\n').first();
    QVERIFY2(!window.isEmpty(), qPrintable("no window " + Title));
    XDo({"windowfocus", "--sync", window});
    XDo({"key", "--clearmodifiers", Keys});
    QTest::qWait(200);
}

// Waits for a window with exactly this title to be mapped.
bool WaitForWindow(const QString& Title, int Msecs = 10000) {
    for (QElapsedTimer t; t.isValid() ? t.elapsed() < Msecs : (t.start(), true);) {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + Title + "$"});
        search.waitForFinished();
        if (search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty()) {
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

// Types Path into the file dialog that has just opened, replacing its name, and accepts.
void ChooseFile(const QString& DialogTitle, const QString& Path) {
    QVERIFY2(WaitForWindow(DialogTitle), qPrintable(DialogTitle + " dialog did not open"));
    QTest::qWait(300);
    KeyTo(DialogTitle, "ctrl+a");
    XDo({"type", "--delay", "5", Path});
    // At once, before the folder may have been read: a completion list that comes after the
    // dialog has closed would stay open over the game.
    KeyTo(DialogTitle, "Return");
}

std::vector<unsigned char> ReadFile(const QString& Path) {
    std::ifstream in(Path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

class GameE2ETest : public QObject {
    Q_OBJECT

    QProcess Game;
    QTemporaryDir Home;

    void ClickColumns(const char* Columns) {
        for (const char* c = Columns; *c; ++c) {
            ClickAt(CellCentre(*c - '0', 3));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(Home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Home.path());
        env.insert("XDG_DATA_HOME", Home.path() + "/data"); // never the user's own
        env.insert("QT_QPA_PLATFORM", "xcb");
        Game.setProcessEnvironment(env);
        Game.setWorkingDirectory(Home.path());
        Game.setProcessChannelMode(QProcess::ForwardedChannels);
        Game.start(QUORVEL_GAME, {});
        QVERIFY2(Game.waitForStarted(), "QuorvelGame did not start");
        QVERIFY2(WaitForWindow("Quorvel"), "the main window did not appear");
        QTRY_COMPARE_WITH_TIMEOUT(BoardOnScreen(), QString(".......\n").repeated(6), 10000);
        QTRY_COMPARE(ArrowSide(), 1);
    }

    // On X11 the desktop entry's StartupWMClass must be the window's class, so that docks
    // and task bars match the window to its entry.
    void windowClassIsTheDesktopEntrys() {
        QFile entry(QUORVEL_DESKTOP_FILE);
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString startupClass =
            QRegularExpression("^StartupWMClass=(.+)$", QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(entry.readAll()))
                .captured(1);
        QCOMPARE(startupClass, QString("QuorvelGame"));
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--class", "^" + startupClass + "$"});
        QVERIFY(search.waitForFinished(10000));
        QVERIFY2(!search.readAllStandardOutput().trimmed().isEmpty(),
                 "no window of the desktop entry's class");
    }

    void playToAWin() {
        ClickColumns("1");
        QTRY_COMPARE(BoardOnScreen(), QString(".......\n").repeated(5) + "x......\n");
        QTRY_COMPARE(ArrowSide(), 2);
        ClickColumns("21212");
        QTRY_COMPARE(BoardOnScreen(),
                     QString(".......\n").repeated(3) + "xo.....\nxo.....\nxo.....\n");
        QTRY_COMPARE(ArrowSide(), 1);
        ClickColumns("1");
        QVERIFY2(WaitForWindow("Quorvelgame"), "no end-of-game message");
        KeyTo("Quorvelgame", "Return");
        QTRY_COMPARE(BoardOnScreen(),
                     QString(".......\n").repeated(2) + "x......\nxo.....\nxo.....\nxo.....\n");
        // A click after the win only shows the message again.
        ClickColumns("5");
        QVERIFY(WaitForWindow("Quorvelgame"));
        KeyTo("Quorvelgame", "Escape");
        QCOMPARE(BoardOnScreen(),
                 QString(".......\n").repeated(2) + "x......\nxo.....\nxo.....\nxo.....\n");
    }

    void undoAndRedoFromTheToolbar() {
        ClickAt(ButtonCentre(124));
        QTRY_COMPARE(BoardOnScreen(),
                     QString(".......\n").repeated(3) + "xo.....\nxo.....\nxo.....\n");
        QTRY_COMPARE(ArrowSide(), 1);
        ClickAt(ButtonCentre(124));
        QTRY_COMPARE(BoardOnScreen(),
                     QString(".......\n").repeated(3) + "x......\nxo.....\nxo.....\n");
        ClickAt(ButtonCentre(155));
        QTRY_COMPARE(BoardOnScreen(),
                     QString(".......\n").repeated(3) + "xo.....\nxo.....\nxo.....\n");
    }

    void saveThroughTheDialog() {
        const QString path = Home.filePath("partie.QRV");
        ClickAt(ButtonCentre(93));
        ChooseFile("Enregistrer sous", path); // Qt's own title, in French
        QTRY_VERIFY(QFile::exists(path));
        QTRY_COMPARE(ReadFile(path).size(), 94u);
        const std::vector<unsigned char> bytes = ReadFile(path);
        const std::vector<unsigned char> moves(bytes.begin(), bytes.begin() + 7);
        QCOMPARE(moves, (std::vector<unsigned char>{1, 2, 1, 2, 1, 2, 0}));
        QCOMPARE(bytes[42], 8);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&bytes[43]), 8), QByteArray("Joueur 1"));
    }

    void openAFixture() {
        std::vector<unsigned char> bytes(94, 0);
        for (unsigned char column : {4, 4, 5, 7}) {
            bytes[std::count_if(bytes.begin(), bytes.begin() + 42, [](int b) { return b; })] =
                column;
        }
        bytes[42] = 1;
        bytes[43] = 'A';
        bytes[68] = 1;
        bytes[69] = 'B';
        const QString path = Home.filePath("fixture.QRV");
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), 94);
        ClickAt(ButtonCentre(62));
        ChooseFile("Ouvrir", path); // Qt's own title, in French
        QTRY_COMPARE(BoardOnScreen(), QString(".......\n").repeated(4) + "...o...\n...xx.o\n");
        QTRY_COMPARE(ArrowSide(), 1);
    }

    // One click each time: nothing left over from the file dialogs may swallow it.
    void quitThroughTheConfirmation() {
        ClickAt(ButtonCentre(186));
        QVERIFY2(WaitForWindow("Confirmation"), "no confirmation box");
        KeyTo("Confirmation", "Escape");
        QTRY_VERIFY(!WaitForWindow("Confirmation", 100));
        QCOMPARE(Game.state(), QProcess::Running);
        ClickAt(ButtonCentre(186));
        QVERIFY2(WaitForWindow("Confirmation"), "no confirmation box the second time");
        KeyTo("Confirmation", "Return");
        // Not waitForFinished: the game may already have ended during KeyTo's wait.
        QTRY_COMPARE_WITH_TIMEOUT(Game.state(), QProcess::NotRunning, 10000);
        QCOMPARE(Game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Game.exitCode(), 0);
    }

    void cleanupTestCase() {
        if (Game.state() != QProcess::NotRunning) {
            Game.kill();
            Game.waitForFinished();
        }
    }
};

QTEST_MAIN(GameE2ETest)
#include "QuorvelGameE2ETest.moc"
