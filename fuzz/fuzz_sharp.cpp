// Feeds any bytes, as a picture file, to the sharp-picture path of a print: the file read at the
// printer's resolution (a bitmap, a metafile or an SVG, told by its content), then drawn from its
// file on a few cards of a PDF within a small budget of sharp bytes. Every call must end in the
// file drawn, its squares, or a failed print with its message: never an exception leaving the
// surface, a crash, a hang, or a file beyond what the budget allows.

#include "core/print/pixel_grid.h"
#include "core/print/printer_surface.h"
#include "gui/fonts/fonts.h"
#include "gui/print/file_picture.h"
#include "gui/print/qt_surface.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir* folder = nullptr;

// The budget of one input's run, and the most its PDF may hold: the budget's vectors once
// compressed, with room for the squares and the file's own frame.
constexpr qint64 SharpBudget = qint64(2) << 20;
constexpr qint64 MostOutput = 4 * SharpBudget + (qint64(1) << 20);

// Squares of a few colours, some left out, as the rasteriser hands them on.
pomelda::SquarePicture squaresOf(int32_t columns, int32_t rows, int32_t side)
{
    pomelda::PixelGrid grid(columns, rows, {});
    for (int32_t i = 0; i < columns * rows; ++i) {
        grid.colors.push_back(i % 3 == 0 ? pomelda::LightGrey : (i * 2654435761u) & 0xFFFFFF);
    }
    pomelda::SquarePicture p;
    p.squareWidth = side;
    p.squareHeight = side;
    p.width = columns;
    p.height = rows;
    p.pixels = std::make_shared<const pomelda::PixelGrid>(std::move(grid));
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_sharp";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    pomelda::installJapaneseFonts();
    static QTemporaryDir dir;
    folder = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A name without an extension: the loader tells the picture by its content.
    const QString path = folder->filePath(QStringLiteral("picture"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size)) {
            std::abort();
        }
    }
    // Metafile play well inside the fuzzer's own time limit.
    pomelda::FilePictures files(2000);
    const std::shared_ptr<const pomelda::FilePicture> picture = files.get(path);

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(150);
    writer.setPageSize(QPageSize(QPageSize::A4));
    pomelda::QtPrinterSurface surface({&writer, true, false, {}, {}});
    surface.setSharpBudget(SharpBudget);
    try {
        // A small box, a large one, and the small one again at other places: each card asks
        // for the same pixels of a bitmap, and pays again for vectors.
        const struct {
            int32_t columns, rows, side;
            float x, y;
        } cards[] = {
            {8, 6, 15, 1000, 1000},
            {40, 30, 150, 100, 3000},
            {8, 6, 15, 1000.4f, 9000.7f},
            {8, 6, 15, 7001, 1000},
        };
        for (const auto& c : cards) {
            pomelda::SquarePicture squares = squaresOf(c.columns, c.rows, c.side);
            squares.origin = {c.x, c.y};
            if (picture) {
                surface.sharpPicture({squares, picture});
            } else {
                surface.squares(squares);
            }
        }
        surface.endDoc();
        surface.finish();
    } catch (...) {
        // Nothing may leave the surface.
        std::abort();
    }
    if (out.size() > MostOutput) {
        std::abort();
    }
    return 0;
}
