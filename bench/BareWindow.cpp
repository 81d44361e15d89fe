// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: an empty window of the game's size and place. With --text it also shows
// one line of text, which is what any program that writes pays for the font system.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    int noArguments = argc > 0 ? 1 : 0;
    QApplication application(noArguments, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.setFixedSize(280, 287);
    window.move(382, 187);
    if (text) {
        new QLabel("Joueur 1 à vous", &window);
    }
    window.show();
    return application.exec();
}
