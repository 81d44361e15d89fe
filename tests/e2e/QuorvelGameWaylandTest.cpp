// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a real Wayland compositor (weston, headless): it starts, paints, and
// the compositor knows it by the desktop entry's name.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QString Socket = "quorvel-test";

// The game's window as weston's scene graph lists it.
struct TView {
    QString Title;
    QString AppId;
    QRect Opaque; // the client area: the decorations around it are not opaque
};

} // namespace

class GameWaylandTest : public QObject {
    Q_OBJECT

    QTemporaryDir Runtime; // XDG_RUNTIME_DIR: made 0700, as Wayland requires
    QTemporaryDir Home;
    QProcess Weston;
    QProcess Game;

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY"); // nothing may fall back to X
        env.insert("XDG_RUNTIME_DIR", Runtime.path());
        env.insert("WAYLAND_DISPLAY", Socket);
        env.insert("HOME", Home.path());
        env.insert("XDG_DATA_HOME", Home.path() + "/data"); // never the user's own
        return env;
    }

    // Runs a weston client to its end and returns what it printed.
    QString RunClient(const QString& Program, const QStringList& Arguments = {}) {
        QProcess client;
        client.setProcessEnvironment(Environment());
        client.setWorkingDirectory(Runtime.path());
        client.start(Program, Arguments);
        if (!client.waitForFinished(10000)) {
            client.kill();
            client.waitForFinished();
            return {};
        }
        return QString::fromUtf8(client.readAllStandardOutput());
    }

    // The compositor's own record of the game's top-level window: weston's scene graph, read
    // through its debug protocol, names each view's client by PID with its title and app id.
    std::optional<TView> GameView() {
        const QString scene = RunClient("weston-debug", {"scene-graph"});
        static const QRegularExpression view(
            R"(role xdg_toplevel, PID (\d+), surface ID \d+, top-level window '(.*)' of )"
            R"((\S+), 0x[0-9a-f]+\):\n\s+position: .*\n\s+\[opaque: \((\d+), (\d+)\) -> )"
            R"(\((\d+), (\d+)\)\])");
        for (auto it = view.globalMatch(scene); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1).toLongLong() == Game.processId()) {
                const QPoint from(m.captured(4).toInt(), m.captured(5).toInt());
                const QPoint to(m.captured(6).toInt(), m.captured(7).toInt());
                return TView{m.captured(2), m.captured(3), QRect(from, to - QPoint(1, 1))};
            }
        }
        return std::nullopt;
    }

    // What the compositor shows, through weston's screenshooter.
    QImage Screenshot() {
        QDir folder(Runtime.path());
        for (const QString& old : folder.entryList({"wayland-screenshot-*.png"})) {
            folder.remove(old);
        }
        RunClient("weston-screenshooter");
        const QStringList shots = folder.entryList({"wayland-screenshot-*.png"});
        return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.first()));
    }

private slots:
    void initTestCase() {
        for (const char* tool : {"weston", "weston-debug", "weston-screenshooter"}) {
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     qPrintable(QString("needs %1 (Debian: weston, qt6-wayland); run "
                                        "scripts/install-deps")
                                    .arg(tool)));
        }
        QVERIFY(Runtime.isValid() && Home.isValid());
        Weston.setProcessEnvironment(Environment());
        Weston.setWorkingDirectory(Runtime.path());
        Weston.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // --debug opens the debug protocol, which the scene graph and the screenshooter use.
        Weston.start("weston", {"--backend=headless-backend.so", "--use-pixman", "--no-config",
                                "--socket=" + Socket, "--idle-time=0", "--debug", "--width=1024",
                                "--height=768", "--log=" + Runtime.filePath("weston.log")});
        QVERIFY2(Weston.waitForStarted(), "weston did not start");
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(Runtime.filePath(Socket)),
                                  "weston opened no socket", 10000);

        QProcessEnvironment env = Environment();
        env.insert("QT_QPA_PLATFORM", "wayland");
        Game.setProcessEnvironment(env);
        Game.setWorkingDirectory(Home.path());
        Game.setProcessChannelMode(QProcess::ForwardedChannels);
        Game.start(QUORVEL_GAME, {});
        QVERIFY2(Game.waitForStarted(), "QuorvelGame did not start");
    }

    void appIdIsTheDesktopEntrys() {
        QTRY_VERIFY2_WITH_TIMEOUT(GameView().has_value() || Game.state() != QProcess::Running,
                                  "the game's window never reached the compositor", 15000);
        QCOMPARE(Game.state(), QProcess::Running);
        const TView view = *GameView();
        qInfo("compositor sees: top-level window '%s', app id '%s'", qPrintable(view.Title),
              qPrintable(view.AppId));
        QCOMPARE(view.Title, QString("Quorvel"));
        QCOMPARE(view.AppId, QFileInfo(QUORVEL_DESKTOP_FILE).completeBaseName());
        QCOMPARE(view.Opaque.size(), QSize(280, 287));
    }

    void windowIsPainted() {
        const std::optional<TView> view = GameView();
        QVERIFY(view);
        const QPoint client = view->Opaque.topLeft();
        const QPoint status = client + QPoint(10, 238 + 2 + 27 + 8); // left of its centred text
        const QPoint hole = client + QPoint(20, 34 + 5 * 34 + 17);   // column 1, bottom row
        QImage shot;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (shot = Screenshot(), !shot.isNull() && shot.pixelColor(status) == QColor(0, 0, 128)),
            "the status line was never painted", 15000);
        const QColor empty = shot.pixelColor(hole);
        QVERIFY2(empty.blue() < 100 && empty.red() < 60 && empty.blue() > empty.red(),
                 qPrintable("no empty hole of the navy board: " + empty.name()));
    }

    void cleanupTestCase() {
        for (QProcess* process : {&Game, &Weston}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
        }
    }
};

QTEST_MAIN(GameWaylandTest)
#include "QuorvelGameWaylandTest.moc"
