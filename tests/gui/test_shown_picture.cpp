// The picture an item shows, which the card, the printed card and the batch output share: its
// file, the placeholder where it names none or its file cannot be shown, and what a missing file
// leaves in the box.

#include "core/layout/picture_file.h"
#include "gui/pictures/picture_loader.h"
#include "gui/pictures/picture_set.h"
#include "gui/pictures/shown_picture.h"
#include "support/test_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

using pomelda::LoadedPicture;
using pomelda::PictureLoad;
using pomelda::PictureSet;
using pomelda::shownPicture;
using pomelda::test::TestFolder;

namespace {

QImage solid(QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

}  // namespace

class TestShownPicture : public QObject {
    Q_OBJECT

private slots:
    // Each case reads through a set of its own, so that no case finds a file another read.
    void theRuleForEachKindOfFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withBefore");
        QTest::addColumn<PictureLoad>("status");
        QTest::addColumn<QString>("shows");  // logo, placeholder, before or nothing

        QTest::newRow("a picture") << "logo.png" << true << PictureLoad::Ok << "logo";
        QTest::newRow("by its full path") << "FULL/logo.png" << false << PictureLoad::Ok << "logo";
        QTest::newRow("no name") << "" << false << PictureLoad::Ok << "placeholder";
        QTest::newRow("no picture") << "broken.png" << true << PictureLoad::Unreadable << "placeholder";
        QTest::newRow("a folder") << "folder.png" << false << PictureLoad::Unreadable << "placeholder";
        QTest::newRow("missing, on the card") << "gone.png" << true << PictureLoad::NotFound << "before";
        QTest::newRow("missing, on paper") << "gone.png" << false << PictureLoad::NotFound << "nothing";
    }

    void theRuleForEachKindOfFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, withBefore);
        QFETCH(PictureLoad, status);
        QFETCH(QString, shows);

        TestFolder dir;
        const QString folder = QString::fromStdString(dir.path());
        QVERIFY(QFile::copy(POMELDA_DATA_DIR "/Msgbox02.ico", folder + "/" + pomelda::PlaceholderPicture));
        QVERIFY(solid({4, 4}, Qt::red).save(folder + "/logo.png"));
        dir.writeBytes("broken.png", "not a picture");
        QVERIFY(QDir(folder).mkdir("folder.png"));
        name.replace("FULL", folder);

        PictureSet pictures;
        const QImage placeholder = pictures.load(folder + "/Msgbox02.ico").image;
        QVERIFY(!placeholder.isNull());
        const QImage before = solid({2, 2}, Qt::blue);
        const LoadedPicture got = shownPicture(pictures, folder, name.toStdString(), withBefore ? before : QImage());
        QCOMPARE(got.status, status);
        if (shows == "logo") {
            QCOMPARE(got.image.pixel(0, 0), qRgb(255, 0, 0));
        } else if (shows == "placeholder") {
            QCOMPARE(got.image, placeholder);
        } else if (shows == "before") {
            QCOMPARE(got.image.cacheKey(), before.cacheKey());
        } else {
            QVERIFY(got.image.isNull());
        }
        // The error numbers of the item's own file, for the trace.
        QCOMPARE(got.errorCode, status == PictureLoad::NotFound     ? pomelda::kPictureErrNotFound
                                : status == PictureLoad::Unreadable ? pomelda::kPictureErrInvalid
                                                                    : 0);
    }

    // A picture that memory cannot hold shows the placeholder, as one that is no picture does; a
    // placeholder that cannot be read itself leaves the box's empty frame.
    void memoryAndAMissingPlaceholder()
    {
        TestFolder dir;
        const QString folder = QString::fromStdString(dir.path());
        QVERIFY(QFile::copy(POMELDA_DATA_DIR "/Msgbox02.ico", folder + "/Msgbox02.ico"));
        QVERIFY(solid({200, 200}, Qt::red).save(folder + "/large.png"));
        {
            // Room for the placeholder, read first, and not for the large picture after it.
            PictureSet pictures(1000, 64 * 1024);
            const QImage placeholder = shownPicture(pictures, folder, "").image;
            QVERIFY(!placeholder.isNull());
            const LoadedPicture large = shownPicture(pictures, folder, "large.png");
            QCOMPARE(large.status, PictureLoad::OutOfMemory);
            QCOMPARE(large.image, placeholder);
        }
        QVERIFY(QFile::remove(folder + "/Msgbox02.ico"));
        dir.writeBytes("broken.png", "not a picture");
        PictureSet pictures;
        const LoadedPicture broken = shownPicture(pictures, folder, "broken.png", solid({2, 2}, Qt::blue));
        QCOMPARE(broken.status, PictureLoad::Unreadable);
        QVERIFY(broken.image.isNull());
        QCOMPARE(shownPicture(pictures, folder, "").status, PictureLoad::NotFound);
    }

    // Both ways of stretching give the picture the box's own proportions and fill it edge to
    // edge; a box stretched once and one painted stretched show the same pixels.
    void bothStretchesFillTheBox()
    {
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        picture.setPixel(1, 0, qRgb(0, 0, 255));
        const QSize box(40, 30);
        const QImage once = pomelda::stretchedPicture(picture, box);
        QCOMPARE(once.size(), box);
        QImage painted(box, QImage::Format_RGB32);
        painted.fill(Qt::white);
        {
            QPainter p(&painted);
            pomelda::paintStretched(p, QRectF(QPointF(0, 0), QSizeF(box)), picture);
        }
        for (const QPoint at : {QPoint(0, 0), QPoint(39, 29), QPoint(0, 29), QPoint(39, 0)}) {
            QCOMPARE(once.pixel(at), painted.pixel(at));
        }
        QCOMPARE(once.pixel(0, 15), qRgb(255, 0, 0));
        QCOMPARE(once.pixel(39, 15), qRgb(0, 0, 255));
    }
};

QTEST_MAIN(TestShownPicture)
#include "test_shown_picture.moc"
