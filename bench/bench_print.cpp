// Times a print run to PDF through the Qt printer surface: 10 sheets of the sample layout's 10
// cards, the card carrying one more picture item of 1500 x 1500 twips (100 x 100 screen pixels)
// showing a photo-like 200 x 200 PNG. Three ways of drawing the picture squares:
//   ours       the squares as one lossless image, one image object for the whole file;
//   fillRect   one plain fillRect a square, the way one printer call a pixel goes;
//   drawImage  each picture as a new image drawn without the lossless hint (Qt may store JPEG).
// Each way runs in a process of its own, so that its peak memory is its own.
//
// What we hold ours to: at least 10 x smaller and 10 x faster than fillRect, within 2 x of
// drawImage in time and size, no JPEG image in the file, and the first card's picture rendered
// by pdftoppm exactly as the fillRect file renders it, away from the picture's border. Exits 1
// when a goal is missed.
//
// The run goes through the print commands' core (printRun, PrnEach, the rasteriser) with the
// card as a refresh shows the model.
//
// Usage: bench_print [repetitions [folder]]   (default 3; the median time is shown; the PDF files
//        are kept in the folder when one is named)
//        (bench_print --run WAY FOLDER OUT.pdf is one run, as the bench starts it)

#include "core/design/card.h"
#include "core/layout/layout_file.h"
#include "core/print/composer.h"
#include "core/print/model_view.h"
#include "core/print/print_run.h"
#include "core/shell/sheet_panel.h"
#include "gui/fonts/fonts.h"
#include "gui/pictures/picture_set.h"
#include "gui/print/picture_pixels.h"
#include "gui/print/qt_surface.h"
#include "support/test_folder.h"
#include "timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace pomelda;
using pomelda::bench::Clock;
using pomelda::bench::median;
using pomelda::bench::msSince;

constexpr int Sheets = 10;
const char* const Photo = "photo.png";
constexpr TwipsRect PhotoBox{3650, 380, 1500, 1500};

// ---- The job ------------------------------------------------------------------------------

// A photo-like picture: smooth gradients with noise on top, so that no two neighbours match.
void writePhoto(const QString& path)
{
    QImage img(200, 200, QImage::Format_RGB32);
    QRandomGenerator rng(20240607);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const double r = std::hypot(x - 70.0, y - 120.0);
            const int noise = static_cast<int>(rng.bounded(25)) - 12;
            img.setPixel(x, y,
                         qRgb(std::clamp(int(128 + 100 * std::sin(x / 31.0)) + noise, 0, 255),
                              std::clamp(int(40 + y) + noise, 0, 255), std::clamp(int(230 - r) + noise, 0, 255)));
        }
    }
    img.save(path, "png");
}

// Passes every call on; the ways of drawing a picture override squares().
class Forwarding : public PrinterSurface {
public:
    explicit Forwarding(PrinterSurface& to) : to_(to) {}
    void setPortrait() override { to_.setPortrait(); }
    void setHighQuality() override { to_.setHighQuality(); }
    void setScaleTwips() override { to_.setScaleTwips(); }
    void setFont(const std::string& n, float s, bool b, bool i) override { to_.setFont(n, s, b, i); }
    void setTextColor(int32_t c) override { to_.setTextColor(c); }
    bool isMonochrome() const override { return to_.isMonochrome(); }
    void setCurrentX(float x) override { to_.setCurrentX(x); }
    void setCurrentY(float y) override { to_.setCurrentY(y); }
    float currentX() const override { return to_.currentX(); }
    float currentY() const override { return to_.currentY(); }
    void print(const std::string& t) override { to_.print(t); }
    float textWidth(const std::string& t) override { return to_.textWidth(t); }
    void setPenWidth(int p) override { to_.setPenWidth(p); }
    void line(TwipsPoint a, TwipsPoint b, int32_t c) override { to_.line(a, b, c); }
    void fillRect(const TwipsRect& r, int32_t c) override { to_.fillRect(r, c); }
    void squares(const SquarePicture& p) override
    {
        notePicture(p);
        to_.squares(p);
    }
    void endDoc() override { to_.endDoc(); }

    // The box of the largest picture of the first page, for the render comparison.
    TwipsRect firstPhoto{};
    int pictures = 0;

protected:
    void notePicture(const SquarePicture& p)
    {
        ++pictures;
        if (firstPhoto.width == 0 && p.width * p.squareWidth >= 1000) {
            firstPhoto = {p.origin.x, p.origin.y, float(p.width * p.squareWidth), float(p.height * p.squareHeight)};
        }
    }
    PrinterSurface& to_;
};

// (a) One printer call a square.
class FillRectEach : public Forwarding {
public:
    using Forwarding::Forwarding;
    void squares(const SquarePicture& p) override
    {
        notePicture(p);
        for (int32_t r = 0; r < p.height; ++r) {
            for (int32_t c = 0; c < p.width; ++c) {
                if (p.drawnAt(c, r)) {
                    to_.fillRect(p.square(c, r), p.colorAt(c, r));
                }
            }
        }
    }
};

// (b) Each picture a new image, drawn as Qt draws an image by default.
class PlainImage : public Forwarding {
public:
    PlainImage(QtPrinterSurface& qt) : Forwarding(qt), qt_(qt) {}
    void squares(const SquarePicture& p) override
    {
        notePicture(p);
        QPainter* painter = qt_.painter();
        if (painter == nullptr) {
            return;
        }
        QImage img(p.width, p.height, QImage::Format_ARGB32);
        for (int32_t r = 0; r < p.height; ++r) {
            for (int32_t c = 0; c < p.width; ++c) {
                const int32_t v = p.colorAt(c, r);
                img.setPixel(c, r, p.drawnAt(c, r) ? qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF) : 0);
            }
        }
        painter->drawImage(qt_.toDevice(TwipsRect{p.origin.x, p.origin.y, float(p.width * p.squareWidth),
                                                  float(p.height * p.squareHeight)}),
                           img);
    }

private:
    QtPrinterSurface& qt_;
};

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// One run of one way: prints "ms kb pictures pages box" on standard output.
int runOnce(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    installJapaneseFonts();
    const std::string way = argv[2];
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString out = QString::fromLocal8Bit(argv[4]);

    State st;
    st.folder = folder.toStdString();
    std::string bytes;
    if (!readFileBytes(st.path("Sample.qrn"), bytes)) {
        std::fprintf(stderr, "bench_print: no Sample.qrn\n");
        return 2;
    }
    loadLayoutLines(st, bytes);
    fillPanel(st);
    ensureElement(st.DataPic, static_cast<size_t>(st.NumPic));
    PicItem& photo = st.DataPic[static_cast<size_t>(st.NumPic)];
    photo = PicItem{};
    photo.Left = PhotoBox.left;
    photo.Top = PhotoBox.top;
    photo.Width = PhotoBox.width;
    photo.Height = PhotoBox.height;
    photo.Name = Photo;
    ++st.NumPic;

    // The card as a refresh shows the model, its pictures read by the card's rule.
    PictureSet pictures;
    ModelCardView view(st, ScreenScale{15, 15}, [&](const PicItem& item, int32_t width, int32_t height) {
        return pomelda::picturePixels(printedPicture(pictures, folder, item.Name).image, width, height);
    });
    QuietProgress progress;
    const RunHooks hooks{[](const std::string&) {}, [](const std::string&) {}};

    const auto t0 = Clock::now();
    QPdfWriter writer(out);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QtPrinterSurface qt({&writer, true, false, {}, out.toStdString()});
    Forwarding ours(qt);
    FillRectEach each(qt);
    PlainImage plain(qt);
    Forwarding& surface = way == "fillRect"    ? static_cast<Forwarding&>(each)
                          : way == "drawImage" ? static_cast<Forwarding&>(plain)
                                               : ours;
    printRun(st, surface, view, progress, Sheets, hooks);
    const bool ok = qt.finish();
    const double ms = msSince(t0);
    if (!ok) {
        std::fprintf(stderr, "bench_print: %s\n", qt.error().c_str());
        return 2;
    }
    const TwipsRect& b = surface.firstPhoto;
    std::printf("%.1f %ld %d %d %.2f %.2f %.2f %.2f\n", ms, peakKb(), surface.pictures, qt.documents(), b.left, b.top,
                b.width, b.height);
    return 0;
}

// ---- The comparison -----------------------------------------------------------------------

struct Figures {
    double ms = 0;
    long kb = 0;
    qint64 bytes = 0;
    int pictures = 0;
    int pages = 0;
    TwipsRect photo;
};

QString output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(600000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_print: %s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        std::exit(2);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

Figures runWay(const QString& self, const QString& way, const QString& folder, const QString& pdf, int reps)
{
    Figures f;
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        const QStringList v = output(self, {"--run", way, folder, pdf}).split(' ', Qt::SkipEmptyParts);
        if (v.size() < 8) {
            std::fprintf(stderr, "bench_print: the %s run gave no figures\n", qPrintable(way));
            std::exit(2);
        }
        times.push_back(v[0].toDouble());
        f.kb = std::max(f.kb, v[1].toLong());
        f.pictures = v[2].toInt();
        f.pages = v[3].toInt();
        f.photo = {v[4].toFloat(), v[5].toFloat(), v[6].toFloat(), v[7].toFloat()};
    }
    f.ms = median(times);
    f.bytes = QFileInfo(pdf).size();
    return f;
}

// The image encodings pdfimages lists, and the number of image objects.
struct Images {
    int jpeg = 0;
    int uses = 0;
    QSet<int> objects;
};

Images imagesOf(const QString& pdf)
{
    Images im;
    const QStringList lines = output("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(' ', Qt::SkipEmptyParts);
        if (f.size() > 10 && f[2] == "image") {
            ++im.uses;
            im.objects.insert(f[10].toInt());
            if (f[8] == "jpeg") {
                ++im.jpeg;
            }
        }
    }
    return im;
}

// The first card's photo on page 1 of both files, rendered at 480 dpi (5 pixels a square, so
// that pdftoppm draws the image unsmoothed), compared one square in from the picture's border.
// Where a square's edge falls inside a pixel, a filled rectangle and an image pixel may round
// that pixel to different sides; every pixel wholly inside a square must be equal.
struct RenderCompare {
    int compared = 0;  // pixels wholly inside their square
    int differ = 0;    // of those, the ones that differ
    int edges = 0;     // pixels on the squares' edges that differ
};

RenderCompare compareRenders(const QString& a, const QString& b, const TwipsRect& box, const QString& folder)
{
    constexpr int Dpi = 480;
    constexpr double Square = 15;  // twips
    const int x = int(std::floor(box.left * Dpi / 1440)) - 10;
    const int y = int(std::floor(box.top * Dpi / 1440)) - 10;
    const int w = int(std::ceil(box.width * Dpi / 1440)) + 20;
    const int h = int(std::ceil(box.height * Dpi / 1440)) + 20;
    QImage img[2];
    const QString files[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const QString prefix = folder + "/render-" + QFileInfo(files[i]).baseName();
        output("pdftoppm",
               {"-r", QString::number(Dpi), "-png", "-f", "1", "-l", "1", "-singlefile", "-x", QString::number(x), "-y",
                QString::number(y), "-W", QString::number(w), "-H", QString::number(h), files[i], prefix});
        img[i] = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }
    RenderCompare rc;
    if (img[0].isNull() || img[0].size() != img[1].size()) {
        rc.differ = -1;
        return rc;
    }
    // Each pixel once, from one square inside the picture's border: a pixel wholly inside its
    // square must be equal, one that an edge passes through may not be.
    const double side = Square * Dpi / 1440;
    const double left0 = box.left * Dpi / 1440 - x;
    const double top0 = box.top * Dpi / 1440 - y;
    const auto within = [side](int p, double origin) {
        const double from = origin + std::floor((p + 0.5 - origin) / side) * side;
        return p >= from && p + 1 <= from + side;
    };
    for (int py = int(std::ceil(top0 + side)); py + 1 <= top0 + box.height * Dpi / 1440 - side; ++py) {
        for (int px = int(std::ceil(left0 + side)); px + 1 <= left0 + box.width * Dpi / 1440 - side; ++px) {
            const bool same = img[0].pixel(px, py) == img[1].pixel(px, py);
            if (within(px, left0) && within(py, top0)) {
                ++rc.compared;
                rc.differ += same ? 0 : 1;
            } else if (!same) {
                ++rc.edges;
            }
        }
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--run") {
        return runOnce(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    // The files go to a temporary folder, or to the folder named, which keeps them.
    pomelda::test::TestFolder dir;
    const QString folder =
        argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : QString::fromStdString(dir.path());
    QDir().mkpath(folder);
    QFile::remove(folder + "/Sample.qrn");
    QFile::remove(folder + "/Msgbox02.ico");
    for (const char* name : {"Sample.qrn", "Msgbox02.ico"}) {
        if (!QFile::copy(QStringLiteral(POMELDA_DATA_DIR "/") + name, folder + "/" + name)) {
            std::fprintf(stderr, "bench_print: cannot copy %s\n", name);
            return 2;
        }
    }
    writePhoto(folder + "/" + Photo);

    const QString self = QCoreApplication::applicationFilePath();
    const QString ways[3] = {"ours", "fillRect", "drawImage"};
    Figures f[3];
    for (int i = 0; i < 3; ++i) {
        f[i] = runWay(self, ways[i], folder, folder + "/" + ways[i] + ".pdf", reps);
    }
    const Images ourImages = imagesOf(folder + "/ours.pdf");
    const Images plainImages = imagesOf(folder + "/drawImage.pdf");
    const RenderCompare rc = compareRenders(folder + "/ours.pdf", folder + "/fillRect.pdf", f[0].photo, folder);

    std::printf("%d sheets of the sample card with a 100 x 100 pixel photo, through the composer (%d pictures, %d "
                "pages)\n",
                Sheets, f[0].pictures, f[0].pages);
    std::printf("%-10s %10s %10s %12s\n", "", "time ms", "peak MB", "size KB");
    for (int i = 0; i < 3; ++i) {
        std::printf("%-10s %10.1f %10.1f %12.1f\n", qPrintable(ways[i]), f[i].ms, f[i].kb / 1024.0,
                    f[i].bytes / 1024.0);
    }
    const double fasterA = f[1].ms / f[0].ms;
    const double smallerA = double(f[1].bytes) / double(f[0].bytes);
    const double timeB = f[0].ms / f[2].ms;
    const double sizeB = double(f[0].bytes) / double(f[2].bytes);
    std::printf("fillRect / ours: %.1f x the time, %.1f x the size\n", fasterA, smallerA);
    std::printf("ours / drawImage: %.2f x the time, %.2f x the size\n", timeB, sizeB);
    std::printf("images in ours: %d drawn, %lld object(s), %d JPEG; in drawImage: %d drawn, %d JPEG\n", ourImages.uses,
                static_cast<long long>(ourImages.objects.size()), ourImages.jpeg, plainImages.uses, plainImages.jpeg);
    std::printf("first photo rendered at 480 dpi, ours against fillRect: %d of %d pixels inside the squares "
                "differ; %d pixels cut by the squares' edges round to the other side\n",
                rc.differ, rc.compared, rc.edges);

    bool ok = true;
    auto goal = [&](bool met, const char* what) {
        if (!met) {
            std::printf("MISSED: %s\n", what);
            ok = false;
        }
    };
    goal(fasterA >= 10, "10 x faster than fillRect");
    goal(smallerA >= 10, "10 x smaller than fillRect");
    goal(timeB <= 2, "within 2 x of drawImage in time");
    goal(sizeB <= 2, "within 2 x of drawImage in size");
    goal(ourImages.jpeg == 0 && ourImages.uses > 0, "no JPEG image in ours");
    goal(rc.differ == 0 && rc.compared > 0, "the same picture as fillRect, pixel for pixel inside the squares");
    goal(f[0].pages == Sheets && f[1].pages == Sheets && f[2].pages == Sheets, "one page a sheet");
    return ok ? 0 : 1;
}
