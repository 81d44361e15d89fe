// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every widget test class in one offscreen application.

#include <QApplication>
#include <QTest>

int RunMainWindowTests(int argc, char** argv);
int RunPlayersTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    int failed = RunMainWindowTests(argc, argv);
    failed += RunPlayersTests(argc, argv);
    return failed;
}
