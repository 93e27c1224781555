// Feeds any bytes to the SVG check that runs before Qt's SVG renderer, then draws what it lets
// through: entities, <use> chains and embedded images must end in checked text or a refusal,
// never a crash, a hang, or a renderer that reads a file itself.

#include "gui/pictures/svg_guard.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_svg";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Smaller than the loader's limits, so that a run explores rather than draws.
    const pomelda::SvgLimits limits{4 * 1024 * 1024, 5000, 16.0 * 1024 * 1024, 2000};
    const auto checked = pomelda::checkSvg(bytes, QStringLiteral("."), limits);
    if (!checked) {
        return 0;
    }
    if (checked->text.size() > 3 * limits.maxTextBytes || checked->imageBytes > limits.maxImageBytes) {
        std::abort();
    }
    QSvgRenderer svg(checked->text);
    if (svg.isValid()) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
    }
    return 0;
}
