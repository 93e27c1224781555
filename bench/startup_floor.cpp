// The floor of bench_startup: the least Qt Widgets program that maps a window, of the size given
// on its command line, and then waits in its event loop. Pomelda's start-up is compared with it.
//
// Usage: startup_floor WIDTH HEIGHT   (pixels of the whole window)

#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("floor"));
    if (argc > 2) {
        w.setFixedSize(std::atoi(argv[1]), std::atoi(argv[2]));
    }
    w.show();
    return app.exec();
}
