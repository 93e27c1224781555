// The card preview when a layout's pictures pass the memory one refresh may give them: the
// picture that does not fit is named, and stands at its place as an empty frame (the memory is
// spent, so not even the placeholder comes in).

#include "gui/fonts/fonts.h"
#include "gui/pictures/picture_loader.h"
#include "support/window_session.h"
#include "widgets/design/card_preview.h"
#include "widgets/design/preview_elements.h"
#include "widgets/shell/frmMain.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using pomelda::test::card;
using pomelda::test::Session;

class TestPreviewMemory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pomelda::installJapaneseFonts(); }

    // Nine copies of a photograph of 64 MB decoded, where eight fill the budget.
    void aPictureBeyondTheLayoutsMemoryIsNamed()
    {
        Session s;
        QImage photo(4096, 4096, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "png");
        QStringList items;
        for (int i = 0; i < 9; ++i) {
            QFile f(s.file(QStringLiteral("copy%1.png").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(png);
            const QString n = QString::number(i + 1);
            items << "画像" + n + "上余白=300"
                  << "画像" + n + "左余白=300"
                  << "画像" + n + "高さ=400"
                  << "画像" + n + "幅=400"
                  << "画像" + n + QStringLiteral("ファイル名=copy%1.png").arg(i);
        }
        s.write("Card.qrn", card(items));
        s.write("Quarn.hst", {"DBG=ON", "Card", "Mine"});

        frmMain& w = s.start();
        QCOMPARE(s.ui.messages, std::vector<std::string>{"メモリが足りないため画像を読み込めません(copy8.png)"});
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(w.preview()->pic1(i).picture().size(), QSize(4096, 4096));
        }
        QVERIFY(w.preview()->pic1(8).isVisible());
        QCOMPARE(w.preview()->pic1(8).twips(), (pomelda::TwipsRect{300, 300, 400, 400}));
        QVERIFY(!w.preview()->pic1(8).hasPicture());
        QVERIFY(s.read("Debug.txt").contains("\"Enter ERROR5 Err = 7\""));
    }
};

QTEST_MAIN(TestPreviewMemory)
#include "test_preview_memory.moc"
