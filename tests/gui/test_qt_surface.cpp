// The printer surface on a real paged device: drawn into a PDF file by QPdfWriter, rendered by
// pdftoppm and checked at the pixel, and the file's images listed by pdfimages.
//
// The writer works at 144 dpi and pages are rendered at 144 dpi, so one device unit is one
// rendered pixel and 10 twips are one pixel.

#include "core/print/composer.h"
#include "core/print/model_view.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "gui/print/file_picture.h"
#include "gui/print/picture_pixels.h"
#include "gui/print/qt_surface.h"
#include "picture_fixtures.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <sys/resource.h>

using pomelda::LightGrey;
using pomelda::PixelGrid;
using pomelda::QtPrinterSurface;
using pomelda::SquarePicture;
using pomelda::TwipsPoint;
using pomelda::TwipsRect;
using pomelda::test::TestFolder;

namespace {

constexpr int Dpi = 144;

// Colour values of the model: red + 256 x green + 65536 x blue.
constexpr int32_t Red = 255;
constexpr int32_t Blue = 65536 * 255;
constexpr int32_t Black = 0;

QRgb rgbOf(int32_t value)
{
    return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A PDF written through the surface, in a folder of its own.
class Pdf {
public:
    Pdf() : path_(QString::fromStdString(dir_.file("out.pdf"))), writer_(std::make_unique<QPdfWriter>(path_))
    {
        writer_->setResolution(Dpi);
        writer_->setPageSize(QPageSize(QPageSize::A4));
        surface_ = std::make_unique<QtPrinterSurface>(
            QtPrinterSurface::Target{writer_.get(), true, false, {}, path_.toStdString()});
    }
    QtPrinterSurface& surface() { return *surface_; }
    QPdfWriter& writer() { return *writer_; }
    const QString& path() const { return path_; }

    // Page `page` (from 1) rendered at the writer's resolution.
    QImage render(int page = 1) const
    {
        const QString prefix = QString::fromStdString(dir_.file("page"));
        run("pdftoppm", {"-r", QString::number(Dpi), "-png", "-f", QString::number(page), "-l", QString::number(page),
                         "-singlefile", path_, prefix});
        QImage img(prefix + ".png");
        return img.convertToFormat(QImage::Format_RGB32);
    }
    int pages() const
    {
        const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {path_}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // pdfimages -list: one row per image drawn on a page: its type, encoding and object number.
    struct ImageUse {
        QString type;
        QString encoding;
        int object;
    };
    QList<ImageUse> images() const
    {
        QList<ImageUse> uses;
        const QStringList lines = run("pdfimages", {"-list", path_}).split('\n', Qt::SkipEmptyParts);
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(' ', Qt::SkipEmptyParts);
            if (f.size() > 10) {
                uses.push_back({f[2], f[8], f[10].toInt()});
            }
        }
        return uses;
    }

private:
    TestFolder dir_;
    QString path_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QtPrinterSurface> surface_;
};

// The bounding box of the pixels darker than mid grey within `area`.
QRect inkBox(const QImage& img, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(img.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// A picture of `w` x `h` squares of `side` twips with random colours, some squares left out.
SquarePicture randomPicture(TwipsPoint origin, int w, int h, int side, quint32 seed)
{
    QRandomGenerator rng(seed);
    SquarePicture p;
    p.origin = origin;
    p.squareWidth = side;
    p.squareHeight = side;
    p.width = w;
    p.height = h;
    PixelGrid grid(w, h, {});
    for (int i = 0; i < w * h; ++i) {
        grid.colors.push_back(static_cast<int32_t>(rng.bounded(1 << 24)));
        grid.clear.push_back(rng.bounded(7) == 0);
    }
    p.pixels = std::make_shared<const PixelGrid>(std::move(grid));
    return p;
}

// A paint engine that throws std::bad_alloc as Qt's PDF engine does when memory runs out: at an
// image, or once as it ends. It counts the rectangles it is given.
class ThrowingEngine : public QPaintEngine {
public:
    enum When { AtImage, AtEnd };
    explicit ThrowingEngine(When when) : when_(when) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override
    {
        if (when_ == AtEnd && !thrown_) {
            thrown_ = true;
            throw std::bad_alloc();
        }
        return true;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawRects(const QRectF*, int count) override { rects += count; }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        if (when_ == AtImage) {
            throw std::bad_alloc();
        }
    }
    Type type() const override { return User; }
    int rects = 0;

private:
    When when_;
    bool thrown_ = false;
};

class ThrowingDevice : public QPaintDevice {
public:
    explicit ThrowingDevice(ThrowingEngine::When when) : engine(when) {}
    ~ThrowingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable ThrowingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 1190;
        case PdmHeight: return 1684;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return Dpi;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// The address space the process holds now, in bytes.
long long addressSpace()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// The child of aHugeBoxPrintsUnderAMemoryCap: two cards of a layout whose pictures have boxes of
// 300,000 and 1e30 twips, printed to a PDF through the real sampler and surface with the address
// space capped at what the process holds once Qt is up, plus 1 GB, less than the smaller box
// sampled whole would take (1.6 GB for its pixels alone). Prints the messages; exits 0 when the file was written and
// each picture was told of once.
int printUnderCap(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    pomelda::installJapaneseFonts();
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    QFontMetricsF(QFont(QString::fromUtf8(pomelda::DefaultFace))).horizontalAdvance("Qt up");
    if (!UnderAddressSanitizer) {
        // The sanitizer reserves its shadow memory up front; there the parent caps the resident
        // memory instead.
        const rlim_t cap = static_cast<rlim_t>(addressSpace() + (1LL << 30));
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
    try {
        pomelda::test::FakePlatform ui;
        pomelda::State st;
        st.ui = &ui;
        st.ColLabel = 2;
        st.RowLabel = 5;
        st.WidthLabel = 91;
        st.HeightLabel = 55;
        st.NextX = 91;
        st.NextY = 55;
        const float sides[] = {3e5f, 1e30f, 1500};
        for (float side : sides) {
            pomelda::ensureElement(st.DataPic, static_cast<size_t>(st.NumPic));
            pomelda::PicItem& p = st.DataPic[static_cast<size_t>(st.NumPic++)];
            p.Left = 300;
            p.Top = 300;
            p.Width = side;
            p.Height = side;
            p.Name = "red.png";
        }
        pomelda::ModelCardView view(
            st, pomelda::ScreenScale{15, 15},
            [&](const pomelda::PicItem&, int32_t w, int32_t h) { return pomelda::picturePixels(red, w, h); });
        const QString path = QString::fromLocal8Bit(argv[2]) + "/huge.pdf";
        QPdfWriter writer(path);
        QtPrinterSurface surface({&writer, true, false, {}, path.toStdString()});
        pomelda::QuietProgress progress;
        for (int16_t slot = 0; slot < 2; ++slot) {
            st.StartPos = slot;
            pomelda::PrnEach(st, surface, view, progress);
        }
        const bool written = surface.finish();
        for (const std::string& m : ui.messages) {
            std::printf("%s\n", m.c_str());
        }
        return written && ui.messages.size() == 1 ? 0 : 1;
    } catch (const std::exception& e) {
        std::printf("exception: %s\n", e.what());
        return 3;
    }
}

class TestQtSurface : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pomelda::installJapaneseFonts();
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty() ||
            QStandardPaths::findExecutable("pdfimages").isEmpty()) {
            QFAIL("pdftoppm and pdfimages (poppler-utils) are needed");
        }
    }

    // The drawing origin is the page's corner (a PDF has no unprintable margin), lines run from
    // the first point to the second with the width asked for in device pixels, and a filled
    // rectangle covers exactly its twips.
    void marksLandOnTheirTwips()
    {
        Pdf pdf;
        QtPrinterSurface& s = pdf.surface();
        s.setPenWidth(4);
        s.line({0, 0}, {1440, 0}, Black);  // half of its width lies above the page
        s.setPenWidth(6);
        s.line({2880, 1440}, {2880, 2880}, Blue);  // x = 288 px, 6 px wide
        s.setPenWidth(1);
        s.line({4320, 1440}, {5760, 1440}, Black);
        s.fillRect({1440, 2880, 720, 360}, Red);  // (144, 288) to (216, 324) px
        QVERIFY(s.finish());
        QCOMPARE(pdf.pages(), 1);

        const QImage page = pdf.render();
        // From the corner, 2 px of the 4 inside the page, ending at x = 144.
        QCOMPARE(page.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(page.pixel(0, 1), qRgb(0, 0, 0));
        QCOMPARE(page.pixel(143, 0), qRgb(0, 0, 0));
        QCOMPARE(page.pixel(0, 2), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(145, 0), qRgb(255, 255, 255));
        // The vertical line covers columns 285 to 290.
        QCOMPARE(inkBox(page, QRect(270, 100, 40, 220)), QRect(285, 144, 6, 144));
        QCOMPARE(page.pixel(285, 200), rgbOf(Blue));
        QCOMPARE(page.pixel(290, 200), rgbOf(Blue));
        // A pen of one device pixel is one pixel.
        QCOMPARE(inkBox(page, QRect(420, 130, 200, 30)).height(), 1);
        // The rectangle, to the pixel.
        QCOMPARE(page.pixel(144, 288), rgbOf(Red));
        QCOMPARE(page.pixel(215, 323), rgbOf(Red));
        QCOMPARE(page.pixel(143, 288), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(144, 287), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(216, 323), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(215, 324), qRgb(255, 255, 255));
    }

    // Text stands with its top-left corner at the current position, in the point size asked
    // for (not scaled twice), and its width is measured on the device, in twips.
    void textStandsAtTheCurrentPosition()
    {
        Pdf pdf;
        QtPrinterSurface& s = pdf.surface();
        s.setFont("", 20, false, false);
        s.setTextColor(Black);
        s.setCurrentX(1440);
        s.setCurrentY(4320);
        s.print("HHHH");
        const float width = s.textWidth("HHHH");
        QVERIFY(s.finish());

        QFont font(QString::fromUtf8(pomelda::DefaultFace));
        font.setPointSizeF(20);
        const QFontMetricsF metrics(font, &pdf.writer());
        QCOMPARE(width, static_cast<float>(metrics.horizontalAdvance("HHHH") * 1440 / Dpi));
        // 20 pt at 144 dpi: the four letters are a little under 80 px wide.
        QVERIFY2(width > 600 && width < 900, qPrintable(QString::number(width)));

        const QRect ink = inkBox(pdf.render(), QRect(100, 380, 400, 120));
        QVERIFY(!ink.isEmpty());
        // The letters start at the position (less their side bearing) and hang below it by the
        // space above a capital, not by a whole ascent above or below.
        QVERIFY2(ink.left() >= 144 && ink.left() <= 150, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.top() >= 432 && ink.top() <= 432 + metrics.ascent() - metrics.capHeight() + 3,
                 qPrintable(QString::number(ink.top())));
        QVERIFY2(ink.bottom() <= 432 + metrics.ascent() + 1, qPrintable(QString::number(ink.bottom())));
        QVERIFY(std::abs(ink.width() - width * Dpi / 1440) < 8);
    }

    // Layouts name Windows faces; they reach the printer as the Japanese faces installed, and an
    // item without a face prints in the default one. IPA Gothic is monospaced, so a narrow and a
    // wide letter are equally wide only when the substitution took.
    void facesAreSubstituted()
    {
        Pdf pdf;
        QtPrinterSurface& s = pdf.surface();
        for (const char* face : {"", "ＭＳ ゴシック", "MSゴシック"}) {
            s.setFont(face, 10.5f, false, false);
            QCOMPARE(s.textWidth("iiii"), s.textWidth("WWWW"));
            QVERIFY(s.textWidth("iiii") > 0);
        }
        s.setFont("ＭＳ ゴシック", 10, false, false);
        const float ten = s.textWidth("漢字");
        s.setFont("ＭＳ ゴシック", 20, false, false);
        QCOMPARE(s.textWidth("漢字"), 2 * ten);
        // Two full-width letters at 10 pt: 20 pt, 400 twips.
        QVERIFY(std::abs(ten - 400) < 10);
    }

    // Faces and widths are kept for the run: going back to a face gives its own widths again,
    // as a fresh measurement on the device gives them, and a face differing only in weight, slant
    // or size is a face of its own.
    void keptFacesMeasureAsFreshOnes()
    {
        Pdf pdf;
        QtPrinterSurface& s = pdf.surface();
        struct Face {
            const char* name;
            float size;
            bool bold;
            bool italic;
        };
        const Face faces[] = {{"IPAGothic", 10, false, false}, {"IPAMincho", 10, false, false},
                              {"IPAMincho", 10, true, false},  {"IPAMincho", 10, false, true},
                              {"IPAMincho", 14, false, false}, {"IPAGothic", 10, false, false}};
        const QString texts[] = {"株式会社 Sample", "Wide WWW", "iii"};
        for (int round = 0; round < 2; ++round) {
            for (const Face& f : faces) {
                s.setFont(f.name, f.size, f.bold, f.italic);
                QFont font(f.name);
                font.setPointSizeF(f.size);
                font.setBold(f.bold);
                font.setItalic(f.italic);
                const QFontMetricsF fresh(font, &pdf.writer());
                for (const QString& text : texts) {
                    QCOMPARE(s.textWidth(text.toStdString()),
                             static_cast<float>(fresh.horizontalAdvance(text) * 1440 / Dpi));
                }
            }
        }

        // A blank alone draws nothing, but moves the position as a line of text does.
        s.setFont("IPAGothic", 12, false, false);
        s.setCurrentX(1440);
        s.setCurrentY(1440);
        s.print(" ");
        QCOMPARE(s.currentX(), 0.0f);
        QVERIFY(s.currentY() > 1440 + 12 * 20 * 0.9);
        QVERIFY(s.finish());
        QVERIFY(inkBox(pdf.render(), QRect(0, 0, 400, 400)).isEmpty());
    }

    // A picture's squares, each in its exact colour, the left-out ones showing the page; one
    // image in the file, stored without loss.
    void squaresShowTheirExactColours()
    {
        Pdf pdf;
        QtPrinterSurface& s = pdf.surface();
        // 20 x 20 squares of 150 twips (15 px) from (300, 300) px.
        const SquarePicture picture = randomPicture({3000, 3000}, 20, 20, 150, 7);
        s.squares(picture);
        QVERIFY(s.finish());

        const QImage page = pdf.render();
        for (int r = 0; r < picture.height; ++r) {
            for (int c = 0; c < picture.width; ++c) {
                const QRgb want = picture.drawnAt(c, r) ? rgbOf(picture.colorAt(c, r)) : qRgb(255, 255, 255);
                // The whole square but its last row and column: no smoothing blends neighbours.
                for (int y = 0; y < 14; ++y) {
                    for (int x = 0; x < 14; ++x) {
                        if (page.pixel(300 + 15 * c + x, 300 + 15 * r + y) != want) {
                            QFAIL(qPrintable(QString("square %1, %2 at %3, %4").arg(c).arg(r).arg(x).arg(y)));
                        }
                    }
                }
            }
        }
        for (const Pdf::ImageUse& use : pdf.images()) {
            QCOMPARE(use.encoding, QString("image"));  // Flate, not "jpeg"
        }
    }

    // What squares() draws is what fillRect would draw square by square, wherever the picture
    // stands (here off the pixel grid): both pages rendered alike away from the squares' edges.
    void squaresAreTheFilledRectangles()
    {
        const SquarePicture picture = randomPicture({1503.7f, 2011.3f}, 16, 12, 90, 11);
        Pdf ours;
        ours.surface().squares(picture);
        QVERIFY(ours.surface().finish());
        Pdf filled;
        for (int r = 0; r < picture.height; ++r) {
            for (int c = 0; c < picture.width; ++c) {
                if (picture.drawnAt(c, r)) {
                    filled.surface().fillRect(picture.square(c, r), picture.colorAt(c, r));
                }
            }
        }
        QVERIFY(filled.surface().finish());

        const QImage a = ours.render();
        const QImage b = filled.render();
        int compared = 0;
        for (int r = 0; r < picture.height; ++r) {
            for (int c = 0; c < picture.width; ++c) {
                // 9 px squares: the pixels a whole pixel inside the square's edges.
                const TwipsRect sq = picture.square(c, r);
                for (int y = int(std::ceil(sq.top / 10)) + 1; y < int(sq.bottom() / 10) - 1; ++y) {
                    for (int x = int(std::ceil(sq.left / 10)) + 1; x < int(sq.right() / 10) - 1; ++x) {
                        QCOMPARE(a.pixel(x, y), b.pixel(x, y));
                        ++compared;
                    }
                }
            }
        }
        QVERIFY(compared > 16 * 12 * 25);
    }

    // The same picture in several slots and on several pages is one image object of the file;
    // another picture is another object.
    void onePictureIsOneImageObject()
    {
        Pdf pdf;
        QtPrinterSurface& s = pdf.surface();
        SquarePicture picture = randomPicture({0, 0}, 30, 20, 15, 3);
        for (int page = 0; page < 3; ++page) {
            for (int slot = 0; slot < 4; ++slot) {
                picture.origin = {1000.0f + 1500 * slot, 1000.0f + 700 * page};
                s.squares(SquarePicture(picture));
            }
            s.endDoc();
        }
        s.squares(randomPicture({200, 200}, 30, 20, 15, 4));
        QVERIFY(s.finish());
        QCOMPARE(pdf.pages(), 4);

        std::set<int> objects;
        int drawn = 0;
        for (const Pdf::ImageUse& use : pdf.images()) {
            QVERIFY(use.encoding != "jpeg");
            if (use.type == "image") {
                objects.insert(use.object);
                ++drawn;
            }
        }
        QCOMPARE(drawn, 13);
        QCOMPARE(objects.size(), size_t(2));
    }

    // A very large picture goes out in bands of rows, each an image of its own, that together
    // cover the whole box.
    void aHugePictureIsDrawnInBands()
    {
        Pdf pdf;
        SquarePicture huge;
        huge.origin = {1440, 1440};
        huge.squareWidth = 1;
        huge.squareHeight = 1;
        huge.width = 1000;
        huge.height = 5000;  // 5 million squares, 1000 x 5000 twips
        huge.pixels = std::make_shared<const PixelGrid>(huge.width, huge.height,
                                                        std::vector<int32_t>(size_t(huge.width) * huge.height, Red));
        pdf.surface().squares(huge);
        QVERIFY(pdf.surface().finish());
        QCOMPARE(pdf.images().size(), 2);

        const QImage page = pdf.render();
        // From (144, 144) to (244, 644) px; the bands meet at 4194 twips, 563 px from the top.
        // pdftoppm shrinks the image ten times, which may cost its red a unit.
        for (const QPoint p :
             {QPoint(145, 145), QPoint(243, 400), QPoint(200, 560), QPoint(200, 566), QPoint(243, 643)}) {
            QVERIFY2(qRed(page.pixel(p)) >= 250 && qGreen(page.pixel(p)) == 0 && qBlue(page.pixel(p)) == 0,
                     qPrintable(QString::number(page.pixel(p), 16)));
        }
        QCOMPARE(page.pixel(200, 646), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(246, 400), qRgb(255, 255, 255));
    }

    // A picture whose squares are all left out draws nothing: no image, no page of its own.
    void aPictureLeftOutDrawsNothing()
    {
        Pdf pdf;
        SquarePicture grey = randomPicture({0, 0}, 5, 5, 15, 1);
        grey.pixels = std::make_shared<const PixelGrid>(5, 5, std::vector<int32_t>(25, LightGrey));
        pdf.surface().squares(grey);
        pdf.surface().fillRect({100, 100, 100, 100}, Red);
        QVERIFY(pdf.surface().finish());
        QVERIFY(pdf.images().isEmpty());
    }

    // A bitmap prints at its own pixels, scaled down only to the printer's pixels of its box; as
    // on the card, it shows over white, and light grey and what it hardly covers are left out.
    void printedPixelsAreTheFilesOwn()
    {
        const QRgb grey = qRgb(192, 192, 192);
        const QRgb red = qRgb(255, 0, 0);
        QImage opaque(3, 1, QImage::Format_RGB32);
        opaque.setPixel(0, 0, red);
        opaque.setPixel(1, 0, grey);
        opaque.setPixel(2, 0, qRgb(10, 20, 30));
        QImage out = pomelda::printedPixels(opaque, {40, 40});
        QCOMPARE(out.size(), QSize(3, 1));
        QCOMPARE(out.pixel(0, 0), red);
        QCOMPARE(qAlpha(out.pixel(1, 0)), 0);
        QCOMPARE(out.pixel(2, 0), qRgb(10, 20, 30));

        QImage seeThrough(2, 1, QImage::Format_ARGB32);
        seeThrough.setPixel(0, 0, qRgba(255, 0, 0, 200));
        seeThrough.setPixel(1, 0, qRgba(0, 0, 0, 100));
        out = pomelda::printedPixels(seeThrough, {40, 40});
        QCOMPARE(out.pixel(0, 0), qRgb(255, 55, 55));
        QCOMPARE(qAlpha(out.pixel(1, 0)), 0);

        // Wholly drawn: no mask goes to the printer.
        QImage full(8, 2, QImage::Format_RGB32);
        full.fill(red);
        QCOMPARE(pomelda::printedPixels(full, {40, 40}).format(), QImage::Format_RGB32);
        // More pixels than the box's: scaled down in that direction only.
        QCOMPARE(pomelda::printedPixels(full, {4, 40}).size(), QSize(4, 2));
        // Nothing prints: nothing to draw.
        QImage allGrey(4, 4, QImage::Format_RGB32);
        allGrey.fill(grey);
        bool outOfMemory = true;
        QVERIFY(pomelda::printedPixels(allGrey, {40, 40}, &outOfMemory).isNull());
        QVERIFY(!outOfMemory);
    }

    // A bitmap file prints into its squares' box as one image of its own pixels, the same
    // object on every card and page; where it is light grey the page shows through.
    void aSharpBitmapIsOneImageOfItsPixels()
    {
        TestFolder dir;
        QImage file(10, 10, QImage::Format_RGB32);
        QRandomGenerator rng(7);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                file.setPixel(x, y, qRgb(rng.bounded(180), rng.bounded(256), rng.bounded(256)));
            }
        }
        file.setPixel(3, 4, qRgb(192, 192, 192));
        const QString path = QString::fromStdString(dir.file("pixels.png"));
        QVERIFY(file.save(path));
        pomelda::FilePictures files;
        const auto handle = files.get(path);
        QVERIFY(handle);
        QVERIFY(!files.get(QString::fromStdString(dir.file("none.png"))));

        Pdf pdf;
        QtPrinterSurface& s = pdf.surface();
        // 4 x 4 squares of 100 twips: 40 printer pixels a side, four to a pixel of the file.
        SquarePicture squares = randomPicture({0, 0}, 4, 4, 100, 1);
        for (int page = 0; page < 2; ++page) {
            for (int card = 0; card < 3; ++card) {
                squares.origin = {1000.0f + 1000 * card, 1000.0f};
                s.sharpPicture({squares, handle});
            }
            s.endDoc();
        }
        QVERIFY(s.finish());
        std::set<int> objects;
        int drawn = 0;
        for (const Pdf::ImageUse& use : pdf.images()) {
            QVERIFY(use.encoding != "jpeg");
            objects.insert(use.object);
            drawn += use.type == "image" ? 1 : 0;
        }
        QCOMPARE(drawn, 6);
        QCOMPARE(objects.size(), size_t(1));  // the image and its mask of light grey

        const QImage page = pdf.render(2);
        for (int card = 0; card < 3; ++card) {
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    const QRgb want = x == 3 && y == 4 ? qRgb(255, 255, 255) : file.pixel(x, y);
                    QCOMPARE(page.pixel(100 + 100 * card + 4 * x + 2, 100 + 4 * y + 2), want);
                }
            }
        }
    }

    // A metafile or an SVG prints as lines and shapes, stretched to its squares' box: no image
    // goes to the printer. The metafile's light grey is left out, as a picture's pixels are.
    void sharpVectorsAreVectors()
    {
        TestFolder dir;
        // Left half black over a light grey ground, in a frame of 100 x 50.
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
                               "<rect width='50' height='50' fill='black'/></svg>";
        const QByteArray wmf = pomelda::test::Wmf()
                                   .placeable(0, 0, 100, 50, 96)
                                   .window(0, 0, 100, 50)
                                   .nullPen()
                                   .select(0)
                                   .brush(QColor(192, 192, 192))
                                   .select(1)
                                   .rectangle(0, 0, 100, 50)
                                   .brush(Qt::black)
                                   .select(2)
                                   .rectangle(0, 0, 50, 50)
                                   .eof()
                                   .bytes();
        for (const auto& [name, bytes] : {std::pair{"half.svg", svg}, std::pair{"half.wmf", wmf}}) {
            dir.writeBytes(name, bytes.toStdString());
            pomelda::FilePictures files;
            const auto handle = files.get(QString::fromStdString(dir.file(name)));
            QVERIFY2(handle, name);
            Pdf pdf;
            // 10 x 5 squares of 40 twips: from (100, 100) to (140, 120) px.
            pdf.surface().sharpPicture({randomPicture({1000, 1000}, 10, 5, 40, 1), handle});
            QVERIFY(pdf.surface().finish());
            QVERIFY2(pdf.images().isEmpty(), name);
            const QImage page = pdf.render();
            QCOMPARE(inkBox(page, {80, 80, 80, 60}), QRect(100, 100, 20, 20));
            QCOMPARE(page.pixel(130, 110), qRgb(255, 255, 255));
        }
    }

    // A bitmap inside an SVG is one lossless image too, however many cards draw the SVG.
    void aBitmapInAnSvgIsWrittenOnce()
    {
        TestFolder dir;
        QImage dots(8, 8, QImage::Format_RGB32);
        dots.fill(Qt::blue);
        dots.setPixel(3, 3, qRgb(255, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && dots.save(&buffer, "PNG"));
        dir.writeBytes("dots.svg", ("<svg xmlns='http://www.w3.org/2000/svg' "
                                    "xmlns:xlink='http://www.w3.org/1999/xlink' width='8' height='8'>"
                                    "<image width='8' height='8' xlink:href='data:image/png;base64," +
                                    png.toBase64() + "'/></svg>")
                                       .toStdString());
        pomelda::FilePictures files;
        const auto handle = files.get(QString::fromStdString(dir.file("dots.svg")));
        QVERIFY(handle);
        Pdf pdf;
        for (int card = 0; card < 3; ++card) {
            pdf.surface().sharpPicture({randomPicture({1000.0f + 1000 * card, 1000}, 8, 8, 40, 1), handle});
        }
        QVERIFY(pdf.surface().finish());
        const QList<Pdf::ImageUse> uses = pdf.images();
        QCOMPARE(uses.size(), 3);
        for (const Pdf::ImageUse& use : uses) {
            QVERIFY(use.encoding != "jpeg");
            QCOMPARE(use.object, uses.front().object);
        }
    }

    // The sharp pictures of a run keep to a budget: vectors pay for every card that draws them,
    // a bitmap once for the image it keeps. Past it, a file prints as its squares for the rest
    // of the run (one image, as without sharp pictures), and the call says so.
    void sharpPicturesKeepToTheirBudget()
    {
        TestFolder dir;
        QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
        pomelda::test::Wmf wmf;
        wmf.placeable(0, 0, 100, 100, 96).window(0, 0, 100, 100).nullPen().select(0).brush(Qt::black).select(1);
        for (int i = 0; i < 400; ++i) {
            const int x = (i % 20) * 5;
            const int y = (i / 20) * 5;
            svg += QStringLiteral("<rect x='%1' y='%2' width='3' height='3'/>").arg(x).arg(y).toUtf8();
            wmf.rectangle(x, y, x + 3, y + 3);
        }
        svg += "</svg>";
        dir.writeBytes("many.svg", svg.toStdString());
        dir.writeBytes("many.wmf", wmf.eof().bytes().toStdString());
        QImage photo(100, 100, QImage::Format_RGB32);
        QRandomGenerator rng(3);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                photo.setPixel(x, y, qRgb(rng.bounded(180), rng.bounded(256), rng.bounded(256)));
            }
        }
        QVERIFY(photo.save(QString::fromStdString(dir.file("photo.png"))));
        // 10 x 10 squares of 100 twips: a box of 100 x 100 printer pixels, the photo's own.
        constexpr qint64 PhotoBytes = 100 * 100 * 4;
        const struct {
            const char* file;
            double budgetInDrawings;  // the budget, in what one card's drawing of the file costs
            int sharpCards;           // of ten
        } cases[] = {
            {"many.svg", 3.5, 3},
            {"many.wmf", 3.5, 3},
            {"photo.png", 1, 10},
            {"photo.png", 0.99, 0},
        };
        for (const auto& c : cases) {
            pomelda::FilePictures files;
            const auto handle = files.get(QString::fromStdString(dir.file(c.file)));
            QVERIFY2(handle, c.file);
            const auto* file = dynamic_cast<const pomelda::QtFilePicture*>(handle.get());
            const qint64 cost = file->isVectors() ? file->vectorBytes() : PhotoBytes;
            QVERIFY2(cost > 400 * 8, c.file);  // every rectangle counts
            Pdf pdf;
            pdf.surface().setSharpBudget(static_cast<qint64>(c.budgetInDrawings * static_cast<double>(cost)));
            const SquarePicture squares = randomPicture({0, 0}, 10, 10, 100, 1);
            int sharpCards = 0;
            for (int card = 0; card < 10; ++card) {
                SquarePicture at = squares;
                at.origin = {1000.0f + 1100 * (card % 5), 1000.0f + 1100 * (card / 5)};
                const bool sharp = pdf.surface().sharpPicture({at, handle});
                // Once refused, refused for the rest of the run.
                QVERIFY2(sharp == (card < c.sharpCards), c.file);
                sharpCards += sharp ? 1 : 0;
            }
            QCOMPARE(sharpCards, c.sharpCards);
            QVERIFY(pdf.surface().finish());
            std::set<int> objects;
            int drawn = 0;
            for (const Pdf::ImageUse& use : pdf.images()) {
                if (use.type == "image") {
                    ++drawn;
                    objects.insert(use.object);
                }
            }
            // The squares of the cards refused are one image; a photo drawn sharp is one image.
            QCOMPARE(drawn, file->isVectors() ? 10 - c.sharpCards : 10);
            QCOMPARE(objects.size(), size_t(1));
        }
    }

    // An exception from the paint engine (memory it could not have) never leaves the surface,
    // neither from a drawing call nor from finish(): the print fails with a message, and
    // nothing is drawn after it.
    void anExceptionUnderThePainterIsAFailedPrint()
    {
        for (const bool atEnd : {true, false}) {
            if (!atEnd && UnderAddressSanitizer) {
                // Qt is built without exceptions: one thrown from under a drawing call leaves the
                // locals of QPainter's frames behind, which the leak checker would report. An
                // exception as the engine ends passes through none.
                continue;
            }
            Pdf pdf;
            ThrowingDevice canvas(atEnd ? ThrowingEngine::AtEnd : ThrowingEngine::AtImage);
            QtPrinterSurface& s = pdf.surface();
            s.setCanvas(&canvas, {});
            s.fillRect({0, 0, 1440, 1440}, Red);
            s.squares(randomPicture({1000, 1000}, 4, 4, 100, 1));
            s.fillRect({0, 0, 1440, 1440}, Red);
            s.endDoc();
            QVERIFY(!s.finish());
            QCOMPARE(QString::fromStdString(s.error()), QString("メモリが足りないため印刷できませんでした。"));
            QCOMPARE(canvas.engine.rects, atEnd ? 2 : 1);
        }
    }

    // Into one file, every document is a page: the next drawing opens it, so ending a document
    // twice or at the end leaves no blank page.
    void documentsOfOneFileArePages()
    {
        Pdf pdf;
        QtPrinterSurface& s = pdf.surface();
        for (int doc = 0; doc < 3; ++doc) {
            s.fillRect({1440.0f * doc, 0, 1440, 1440}, Red);
            s.endDoc();
            s.endDoc();
        }
        QCOMPARE(s.documents(), 3);
        QVERIFY(s.finish());
        QCOMPARE(pdf.pages(), 3);
        // Each page holds its own document only.
        for (int page = 1; page <= 3; ++page) {
            const QImage img = pdf.render(page);
            for (int doc = 0; doc < 3; ++doc) {
                QCOMPARE(img.pixel(144 * doc + 72, 72), doc == page - 1 ? rgbOf(Red) : qRgb(255, 255, 255));
            }
        }
    }

    // To the system printer every document is a job of its own: ending it ends the painting, and
    // the file of a PDF printer is complete at once.
    void aDocumentIsAJobOfItsOwn()
    {
        TestFolder dir;
        const QString path = QString::fromStdString(dir.file("job.pdf"));
        QPdfWriter writer(path);
        QtPrinterSurface s({&writer, false, false, {}, path.toStdString()});
        s.fillRect({0, 0, 1440, 1440}, Red);
        s.endDoc();
        QCOMPARE(run("pdfinfo", {path}).contains(QRegularExpression("Pages:\\s+1\\n")), true);
        QVERIFY(s.finish());
        QCOMPARE(s.documents(), 1);
    }

    // The portrait setting is the page layout's orientation; the page keeps no margins.
    void portraitPagesWithoutMargins()
    {
        Pdf pdf;
        pdf.writer().setPageOrientation(QPageLayout::Landscape);
        pdf.writer().setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        pdf.surface().setPortrait();
        pdf.surface().fillRect({0, 0, 100, 100}, Red);
        QVERIFY(pdf.surface().finish());
        QCOMPARE(pdf.writer().pageLayout().orientation(), QPageLayout::Portrait);
        const QImage page = pdf.render();
        QVERIFY(page.height() > page.width());
        QCOMPARE(page.pixel(0, 0), rgbOf(Red));
    }

    // Nothing printed is never reported as success.
    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("an unwritable file") << "unwritable"
                                            << "PDFファイルに書き込めません。(%1)";
        QTest::newRow("no printer") << "no device"
                                    << "印刷できませんでした。プリンタを確認してください。";
        QTest::newRow("nothing drawn") << "nothing"
                                       << "印刷するものがありませんでした。";
    }

    void failuresAreReported()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);

        TestFolder dir;
        const QString path = QString::fromStdString(dir.file(kind == "unwritable" ? "missing/out.pdf" : "out.pdf"));
        QPdfWriter writer(path);
        QtPrinterSurface s({kind == "no device" ? nullptr : &writer, true, false, {}, path.toStdString()});
        if (kind != "nothing") {
            if (kind == "unwritable") {
                QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
            }
            s.fillRect({0, 0, 100, 100}, Red);
            s.print("text");
            s.endDoc();
            s.squares(randomPicture({0, 0}, 3, 3, 15, 1));
        }
        QVERIFY(!s.finish());
        QVERIFY(s.failed());
        QCOMPARE(QString::fromStdString(s.error()), message.contains("%1") ? message.arg(path) : message);
        QCOMPARE(s.documents(), 0);
    }

    // The sampling surface: the picture as the card paints it, over the card's white. Where the
    // picture covers less than half of a pixel, the card shows what lies below: the pixel is
    // clear (it does not print), its colour the card's for the trace.
    void picturePixelsAreTheCardsPixels()
    {
        QImage img(2, 2, QImage::Format_ARGB32);
        img.setPixel(0, 0, qRgba(255, 0, 0, 255));
        img.setPixel(1, 0, qRgba(0, 0, 0, 0));
        img.setPixel(0, 1, qRgba(0, 0, 255, 127));
        img.setPixel(1, 1, qRgba(0, 255, 0, 128));
        const PixelGrid same = pomelda::picturePixels(img, 2, 2);
        QCOMPARE(same.width, 2);
        QCOMPARE(same.height, 2);
        QCOMPARE(same.at(0, 0), Red);
        QCOMPARE(same.at(1, 0), 0xFFFFFF);
        QCOMPARE(same.clear, (std::vector<bool>{false, true, true, false}));
        QVERIFY(same.drawnAt(0, 0) && !same.drawnAt(1, 0) && !same.drawnAt(0, 1) && same.drawnAt(1, 1));
        // Half covered: green over white, printed as the card shows it.
        QVERIFY(std::abs((same.at(1, 1) & 0xFF) - 127) <= 1);
        QCOMPARE((same.at(1, 1) >> 8) & 0xFF, 255);
        QVERIFY(!same.cut);

        // An opaque picture has no clear pixels at all.
        QImage opaque(3, 3, QImage::Format_RGB32);
        opaque.fill(Qt::blue);
        QVERIFY(pomelda::picturePixels(opaque, 5, 4).clear.empty());

        // Nothing to show prints nothing.
        const PixelGrid none = pomelda::picturePixels(QImage(), 3, 2);
        QCOMPARE(none.colors, std::vector<int32_t>(6, LightGrey));
        QCOMPARE(pomelda::picturePixels(opaque, 0, 5).colors.size(), size_t(0));
    }

    // What lies below a picture's transparent part prints, as the card shows it: a black bar
    // under a picture whose right half is transparent shows on the right, and is covered on
    // the left.
    void whatLiesBelowATransparentPartPrints()
    {
        QImage half(10, 10, QImage::Format_ARGB32);
        half.fill(Qt::transparent);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 5; ++x) {
                half.setPixel(x, y, qRgba(255, 0, 0, 255));
            }
        }
        SquarePicture picture;
        picture.origin = {1440, 1440};
        picture.squareWidth = 150;  // 15 rendered pixels a square
        picture.squareHeight = 150;
        picture.width = 10;
        picture.height = 10;
        picture.pixels = std::make_shared<const PixelGrid>(pomelda::picturePixels(half, 10, 10));
        Pdf pdf;
        pdf.surface().fillRect({1000, 2000, 2500, 300}, Black);  // a bar across the picture
        pdf.surface().squares(picture);
        QVERIFY(pdf.surface().finish());
        const QImage page = pdf.render();
        QCOMPARE(page.pixel(170, 215), qRgb(255, 0, 0));  // covered by the red half
        QCOMPARE(page.pixel(250, 215), qRgb(0, 0, 0));    // below the transparent half
        QCOMPARE(page.pixel(250, 170), qRgb(255, 255, 255));
    }

    // Stretched smoothly as the card stretches it, worked by hand: each pixel's centre is mapped
    // onto the picture and the two (or four) nearest picture pixels are mixed by their distance,
    // the edges holding their own colour; shrunk by an exact factor, a pixel is the mean of those
    // it covers. Each channel within 1 of the worked value.
    void stretchedPixelsAreWorkedOnes_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QList<QRgb>>("want");
        const auto picture = [](int w, int h, const QList<QRgb>& px) {
            QImage img(w, h, QImage::Format_RGB32);
            for (int i = 0; i < w * h; ++i) {
                img.setPixel(i % w, i / w, px[i]);
            }
            return img;
        };
        // Red to blue over 8 pixels: centres at -0.375, -0.125, 0.125 ... 1.375 of the picture.
        QTest::newRow("2 x 1 to 8 x 1") << picture(2, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)}) << QSize(8, 1)
                                        << QList<QRgb>{qRgb(255, 0, 0),  qRgb(255, 0, 0),  qRgb(223, 0, 32),
                                                       qRgb(159, 0, 96), qRgb(96, 0, 159), qRgb(32, 0, 223),
                                                       qRgb(0, 0, 255),  qRgb(0, 0, 255)};
        // The same across rows: a stretch that kept the aspect or swapped the axes fails here.
        QTest::newRow("1 x 2 to 1 x 4") << picture(1, 2, {qRgb(0, 0, 0), qRgb(0, 200, 0)}) << QSize(1, 4)
                                        << QList<QRgb>{qRgb(0, 0, 0), qRgb(0, 50, 0), qRgb(0, 150, 0), qRgb(0, 200, 0)};
        // Both ways: pixel (1, 1) is 9/16 red, 3/16 green, 3/16 blue and 1/16 white.
        QTest::newRow("2 x 2 to 4 x 4")
            << picture(2, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}) << QSize(4, 4)
            << QList<QRgb>{0xff0000, 0xbf3f00, 0x3fbf00, 0x00ff00, 0xbf003f, 0x9f3f3f, 0x5fbf3f, 0x3fff3f,
                           0x3f00bf, 0x5f3fbf, 0x9fbfbf, 0xbfffbf, 0x0000ff, 0x3f3fff, 0xbfbfff, 0xffffff};
        QTest::newRow("4 x 1 to 2 x 1") << picture(4, 1,
                                                   {qRgb(200, 0, 0), qRgb(100, 0, 0), qRgb(0, 100, 0), qRgb(0, 60, 40)})
                                        << QSize(2, 1) << QList<QRgb>{qRgb(150, 0, 0), qRgb(0, 80, 20)};
    }

    void stretchedPixelsAreWorkedOnes()
    {
        QFETCH(QImage, picture);
        QFETCH(QSize, box);
        QFETCH(QList<QRgb>, want);
        const PixelGrid grid = pomelda::picturePixels(picture, box.width(), box.height());
        QCOMPARE(grid.width, box.width());
        QCOMPARE(grid.height, box.height());
        for (int y = 0; y < box.height(); ++y) {
            for (int x = 0; x < box.width(); ++x) {
                const int32_t got = grid.at(x, y);
                const QRgb w = want[y * box.width() + x];
                const bool near = std::abs((got & 0xFF) - qRed(w)) <= 1 &&
                                  std::abs(((got >> 8) & 0xFF) - qGreen(w)) <= 1 &&
                                  std::abs(((got >> 16) & 0xFF) - qBlue(w)) <= 1;
                QVERIFY2(near, qPrintable(QString("pixel (%1, %2): %3, worked %4")
                                              .arg(x)
                                              .arg(y)
                                              .arg(got & 0xFFFFFF, 6, 16, QChar('0'))
                                              .arg(qRgb(qBlue(w), qGreen(w), qRed(w)) & 0xFFFFFF, 6, 16, QChar('0'))));
            }
        }
    }

    // A box too large to sample gives its top-left part, within bounds; the picture's own
    // pixels reach that part (a red picture stays red).
    void aHugeBoxSamplesItsTopLeftPart()
    {
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        const struct {
            int width, height, columns, rows;
        } cases[] = {
            {20000, 20000, 10000, 838},      // 300,000 twips a side
            {4194304, 4194304, 10000, 838},  // the largest box the composer hands on (1e30 twips)
            {200, 60000, 200, 10000},
            {3000, 3000, 3000, 2796},
        };
        for (const auto& c : cases) {
            const PixelGrid grid = pomelda::picturePixels(red, c.width, c.height);
            QCOMPARE(grid.width, c.columns);
            QCOMPARE(grid.height, c.rows);
            QVERIFY(grid.cut);
            QCOMPARE(grid.at(0, 0), Red);
            QCOMPARE(grid.at(c.columns - 1, c.rows - 1), Red);
        }
        QVERIFY(!pomelda::picturePixels(red, 2000, 2000).cut);
    }

    // Boxes of wild size print within a memory cap: no exception leaves the print, the file is
    // written, and the user is told once, naming the items.
    void aHugeBoxPrintsUnderAMemoryCap()
    {
        TestFolder dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (UnderAddressSanitizer) {
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":hard_rss_limit_mb=2500");
        }
        // One malloc arena: the address space the child takes then does not hang on how its
        // threads happen to meet (each arena of its own reserves 64 MB).
        env.insert("MALLOC_ARENA_MAX", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--print-under-cap", QString::fromStdString(dir.path())});
        QVERIFY(child.waitForFinished(300000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString why = out + QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(why));
        QCOMPARE(out, QString("画像1,2（red.png）は大きすぎるので、左上の一部だけを印刷します。\n"));
        QVERIFY(QFileInfo(QString::fromStdString(dir.file("huge.pdf"))).size() > 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--print-under-cap") {
        return printUnderCap(argc, argv);
    }
    QGuiApplication app(argc, argv);
    TestQtSurface test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_qt_surface.moc"
