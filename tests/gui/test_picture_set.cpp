// The pictures of one refresh: a file named by many items is read and decoded once, and the
// metafiles of the refresh share one play time.

#include "gui/pictures/picture_loader.h"
#include "gui/pictures/picture_set.h"
#include "gui/pictures/wmf.h"
#include "picture_fixtures.h"
#include "support/test_folder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

using pomelda::LoadedPicture;
using pomelda::loadPicture;
using pomelda::MemoryBudget;
using pomelda::PictureLoad;
using pomelda::PictureSet;
using pomelda::PlayBudget;
using pomelda::renderWmf;
using pomelda::test::slowWmf;
using pomelda::test::TestFolder;
using pomelda::test::Wmf;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool underAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool underAddressSanitizer = false;
#endif

QByteArray png(QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "png");
    return bytes;
}

// A green inch square that plays in a moment.
QByteArray quickWmf()
{
    return Wmf()
        .placeable(0, 0, 1440, 1440, 1440)
        .window(0, 0, 1440, 1440)
        .nullPen()
        .select(0)
        .brush(Qt::green)
        .select(1)
        .rectangle(0, 0, 1440, 1440)
        .eof()
        .bytes();
}

}  // namespace

class TestPictureSet : public QObject {
    Q_OBJECT

private:
    TestFolder dir_;

    QString path(const QString& name) const { return QString::fromStdString(dir_.file(name.toStdString())); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        dir_.writeBytes(name.toStdString(), bytes.toStdString());
        return path(name);
    }

private slots:
    // Twenty items naming one picture cost one read and one picture's memory: the file is not
    // read again, even when it changes during the refresh, and every item gets the same pixels.
    void aFileIsReadAndDecodedOnce()
    {
        const QString logo = write("logo.png", png(QSize(40, 30), Qt::red));
        PictureSet set;
        const LoadedPicture& first = set.load(logo);
        QCOMPARE(first.status, PictureLoad::Ok);
        QCOMPARE(first.image.size(), QSize(40, 30));
        write("logo.png", png(QSize(10, 10), Qt::blue));
        for (int item = 1; item < 20; ++item) {
            const LoadedPicture& again = set.load(logo);
            QCOMPARE(&again, &first);
            QCOMPARE(again.image.constBits(), first.image.constBits());
        }
        // The next refresh reads the file as it is now.
        QCOMPARE(PictureSet().load(logo).image.size(), QSize(10, 10));
    }

    void aMissingFileStaysMissingForTheRefresh()
    {
        const QString late = path("late.png");
        PictureSet set;
        QCOMPARE(set.load(late).status, PictureLoad::NotFound);
        QCOMPARE(set.load(late).errorCode, pomelda::kPictureErrNotFound);
        write("late.png", png(QSize(8, 8), Qt::red));
        QCOMPARE(set.load(late).status, PictureLoad::NotFound);
        QCOMPARE(PictureSet().load(late).status, PictureLoad::Ok);
    }

    void spellingsOfOneFileShareOnePicture_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("shared");

        write("shared.png", png(QSize(16, 16), Qt::red));
        write("copy.png", png(QSize(16, 16), Qt::red));
        QFile::link(path("shared.png"), path("symlink.png"));
        QCOMPARE(::link(QFile::encodeName(path("shared.png")).constData(),
                        QFile::encodeName(path("hardlink.png")).constData()),
                 0);
        const QString folder = QString::fromStdString(dir_.path());
        QTest::newRow("a dot in the path") << folder + "/./shared.png" << true;
        QTest::newRow("a doubled slash") << folder + "//shared.png" << true;
        QTest::newRow("a symbolic link") << path("symlink.png") << true;
        QTest::newRow("a hard link") << path("hardlink.png") << true;
        QTest::newRow("a copy is another file") << path("copy.png") << false;
    }

    void spellingsOfOneFileShareOnePicture()
    {
        QFETCH(QString, other);
        QFETCH(bool, shared);

        PictureSet set;
        const LoadedPicture& first = set.load(path("shared.png"));
        const LoadedPicture& second = set.load(other);
        QCOMPARE(second.status, PictureLoad::Ok);
        QCOMPARE(&second == &first, shared);
        QCOMPARE(second.image.constBits() == first.image.constBits(), shared);
    }

    // Three items naming one slow metafile: it is played once, stopped when the refresh's play
    // time runs out, and every item gets the placeholder's answer. Later metafiles of the same
    // refresh are not played at all; other pictures still load.
    void metafilesShareOnePlayTime()
    {
        const QString slow = write("slow.wmf", slowWmf(4000));
        const QString quick = write("quick.wmf", quickWmf());
        const QString photo = write("photo.png", png(QSize(8, 8), Qt::red));
        constexpr int budgetMs = 300;

        PictureSet set(budgetMs);
        QElapsedTimer clock;
        clock.start();
        const LoadedPicture& first = set.load(slow);
        QCOMPARE(first.status, PictureLoad::Unreadable);
        QCOMPARE(first.errorCode, pomelda::kPictureErrInvalid);
        QCOMPARE(&set.load(slow), &first);
        QCOMPARE(&set.load(slow), &first);
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms >= budgetMs && ms < budgetMs + 1500, qPrintable(QStringLiteral("%1 ms").arg(ms)));

        QCOMPARE(set.load(quick).status, PictureLoad::Unreadable);
        QCOMPARE(set.load(photo).status, PictureLoad::Ok);

        // A picture loaded on its own, and the next refresh, have play time of their own.
        QCOMPARE(loadPicture(quick).status, PictureLoad::Ok);
        QCOMPARE(PictureSet().load(quick).status, PictureLoad::Ok);
    }

    // Twenty copies of one large photograph (64 MB each once decoded, 1.28 GB in all) share the
    // layout's memory: as many as it holds are decoded, and each of the others is told apart as a
    // picture that memory could not hold, not shown as if it were damaged.
    void aLayoutsPicturesShareOneMemoryBudget()
    {
        const QByteArray large = png(QSize(4096, 4096), Qt::red);
        const int fit = static_cast<int>(pomelda::kLayoutPictureBytes / (4.0 * 4096 * 4096));
        QCOMPARE(fit, 8);
        for (int i = 0; i < 20; ++i) {
            write(QStringLiteral("copy%1.png").arg(i), large);
        }
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        PictureSet set;
        for (int i = 0; i < 20; ++i) {
            const LoadedPicture& pic = set.load(path(QStringLiteral("copy%1.png").arg(i)));
            QCOMPARE(pic.status, i < fit ? PictureLoad::Ok : PictureLoad::OutOfMemory);
            QCOMPARE(pic.errorCode, i < fit ? 0 : pomelda::kPictureErrOutOfMemory);
            QCOMPARE(pic.image.isNull(), i >= fit);
        }
        // A file already read costs nothing more, under any name.
        QCOMPARE(set.load(path("copy0.png")).status, PictureLoad::Ok);
        QCOMPARE(set.load(path("./copy1.png")).status, PictureLoad::Ok);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const long grownMb = (after.ru_maxrss - before.ru_maxrss) / 1024;
        QVERIFY2(grownMb < 900, qPrintable(QStringLiteral("%1 MB more").arg(grownMb)));
        QCOMPARE(pomelda::pictureOutOfMemoryMessage("copy9.png"),
                 "メモリが足りないため画像を読み込めません(copy9.png)");
    }

    // What counts against the budget: every kind of picture at its decoded size, checked before
    // it is decoded; a picture refused takes nothing, so a smaller one may still come in.
    void eachKindTakesItsDecodedSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fitsBeside");  // after a 300 x 300 photograph, in 600 KB

        QTest::newRow("photograph of 300 x 300") << png(QSize(300, 300), Qt::red) << false;
        QTest::newRow("photograph of 100 x 100") << png(QSize(100, 100), Qt::red) << true;
        QTest::newRow("SVG drawn at 300 x 300")
            << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='300' height='300'/>") << false;
        QTest::newRow("SVG drawn at 100 x 100")
            << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'/>") << true;
        // 100 x 100 drawn, but a 300 x 300 photograph inside it to decode.
        QTest::newRow("SVG with a large photograph inside")
            << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' "
               "height='100'><image width='100' height='100' xlink:href='data:;base64," +
                   png(QSize(300, 300), Qt::red).toBase64() + "'/></svg>"
            << false;
        // A metafile of 3 x 3 inches plays at 288 x 288 pixels.
        QTest::newRow("metafile of 288 x 288")
            << Wmf().placeable(0, 0, 4320, 4320, 1440).window(0, 0, 4320, 4320).eof().bytes() << false;
    }

    void eachKindTakesItsDecodedSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fitsBeside);

        write("first.png", png(QSize(300, 300), Qt::blue));
        const QString second = write("second", bytes);
        PictureSet set(pomelda::kRefreshPlayBudgetMs, 600'000);
        QCOMPARE(set.load(path("first.png")).status, PictureLoad::Ok);
        QCOMPARE(set.load(second).status, fitsBeside ? PictureLoad::Ok : PictureLoad::OutOfMemory);
        // Alone, each fits.
        QCOMPARE(PictureSet(pomelda::kRefreshPlayBudgetMs, 600'000).load(second).status, PictureLoad::Ok);
        // A refused picture took nothing: a small one still comes in after it.
        write("small.png", png(QSize(50, 50), Qt::green));
        QCOMPARE(set.load(path("small.png")).status, PictureLoad::Ok);
    }

    // A picture within every limit whose memory the system will not give is reported as such,
    // not shown as the placeholder of a damaged file.
    void memoryTheSystemRefusesIsReported()
    {
        if (underAddressSanitizer) {
            QSKIP("the address sanitizer reserves more address space than any cap leaves");
        }
        // All header: the reader asks for the pixels' memory before it reads any.
        const QString big = write("big.png", pomelda::test::hugePngHeader(8000));
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_AS, &old), 0);
        // Room for the file and the program, not for 256 MB of pixels.
        long pages = 0;
        {
            QFile statm("/proc/self/statm");
            QVERIFY(statm.open(QIODevice::ReadOnly));
            pages = statm.readAll().split(' ').value(0).toLong();
        }
        const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (128u << 20);
        rlimit tight = old;
        tight.rlim_cur = std::min(cap, old.rlim_cur);
        QCOMPARE(setrlimit(RLIMIT_AS, &tight), 0);
        const LoadedPicture pic = loadPicture(big);
        setrlimit(RLIMIT_AS, &old);
        QCOMPARE(pic.status, PictureLoad::OutOfMemory);
        QCOMPARE(pic.errorCode, pomelda::kPictureErrOutOfMemory);
        // With the memory there, the same file is only a damaged picture.
        QCOMPARE(loadPicture(big).status, PictureLoad::Unreadable);
    }

    // Every play takes the time it used, record checks included, from the budget it is given.
    void aPlayTakesItsTimeFromItsBudget()
    {
        const QByteArray quick = quickWmf();
        PlayBudget budget(10'000);
        const qint64 before = budget.remainingNs();
        QElapsedTimer clock;
        clock.start();
        QString error;
        QVERIFY2(!renderWmf(quick, budget, &error).isNull(), qPrintable(error));
        const qint64 outside = clock.nsecsElapsed();
        const qint64 charged = before - budget.remainingNs();
        QVERIFY(charged > 0);
        QVERIFY(charged <= outside);

        PlayBudget small(200);
        clock.restart();
        QVERIFY(renderWmf(slowWmf(4000), small, &error).isNull());
        QVERIFY(!error.isEmpty());
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms >= 200 && ms < 200 + 1500, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QVERIFY(small.spent());
        error.clear();
        QVERIFY(renderWmf(quick, small, &error).isNull());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestPictureSet)
#include "test_picture_set.moc"
