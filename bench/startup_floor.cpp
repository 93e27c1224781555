// The floor of bench_startup: the least Qt Widgets program that maps a window, of the size given
// on its command line, and then waits in its event loop.
//
// With --label (the floor Pomelda's start-up is held to) the window also holds one Japanese
// label in the main window's font (IPA P Gothic 9 pt): the least program that shows Japanese
// text, which pays the font configuration, a face and its shaping, and Qt's accessibility bridge
// (started by the label's text) before its window is mapped, as any window with text does.
// Without it, the bare window tells how much of that floor the label is.
//
// Usage: startup_floor WIDTH HEIGHT [--label]   (pixels of the whole window)

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("floor"));
    if (argc > 2) {
        w.setFixedSize(std::atoi(argv[1]), std::atoi(argv[2]));
    }
    if (argc > 3 && std::strcmp(argv[3], "--label") == 0) {
        auto* label = new QLabel(QString::fromUtf8("対象を右クリックで内容を変更・削除できます。"), &w);
        label->setFont(QFont(QStringLiteral("IPAPGothic"), 9));
        label->move(10, 10);
    }
    w.show();
    return app.exec();
}
