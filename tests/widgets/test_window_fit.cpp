// The main window on a small screen at twice the scale (QT_SCALE_FACTOR=2 on 1366 x 768, where
// the window needs more room than the screen has): it stays within the screen's available area,
// and the client area scrolls, so that the menu and the bottom buttons can still be reached.
//
// The screen is set up before the application starts: an offscreen screen of 1366 x 768 pixels.

#include "support/window_session.h"
#include "widgets/shell/frmMain.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <memory>

using pomelda::test::Session;

class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    void fitsTheScreenAndScrolls();
};

void TestWindowFit::fitsTheScreenAndScrolls()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 2.0);
    const QRect room = screen->availableGeometry();
    QCOMPARE(room.size(), QSize(683, 384));

    Session s;
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The whole window, frame and all, lies on the screen.
    QVERIFY2(room.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(w.frameGeometry().x())
                                                              .arg(w.frameGeometry().y())
                                                              .arg(w.frameGeometry().width())
                                                              .arg(w.frameGeometry().height())));
    // The client area keeps its size and scrolls downwards, where the room is short; across it
    // fits with the scroll bar beside it.
    QScrollArea* scroll = w.clientScroll();
    QCOMPARE(w.client()->size(), QSize(630, 412));
    QVERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QCOMPARE(scroll->viewport()->width(), w.client()->width());
    QVERIFY(w.menuBar()->isVisible());
    QCOMPARE(w.menuBar()->mapTo(&w, QPoint(0, 0)), QPoint(0, 0));

    // The bottom row is below the view until the user scrolls to it, as a user does, with the
    // wheel over the card; then 終 了 can be clicked.
    auto* fin = s.find<QPushButton>(QStringLiteral("cmdFin"));
    const auto finInView = [&] {
        const QRect r(fin->mapTo(scroll->viewport(), QPoint(0, 0)), fin->size());
        return scroll->viewport()->rect().contains(r);
    };
    QVERIFY(!finInView());
    for (int i = 0; i < 20 && !finInView(); ++i) {
        QWheelEvent wheel(QPointF(100, 100), scroll->viewport()->mapToGlobal(QPointF(100, 100)), {}, {0, -120},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
    }
    QVERIFY(finInView());
    QTest::mouseClick(fin, Qt::LeftButton);
    QCOMPARE(s.ui.ended, 1);
}

int main(int argc, char* argv[])
{
    // A screen of 1366 x 768 pixels at twice the scale, as on a small laptop set to 200 %.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
        return 1;
    }
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestWindowFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_fit.moc"
