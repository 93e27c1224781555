#include "gui/print/qt_surface.h"

#include <QPagedPaintDevice>

#include <utility>

namespace pomelda {

// A first outline: every operation is still to be drawn.
QtPrinterSurface::QtPrinterSurface(Target target) : target_(std::move(target)) {}
QtPrinterSurface::~QtPrinterSurface() = default;
void QtPrinterSurface::setPortrait() {}
void QtPrinterSurface::setHighQuality() {}
void QtPrinterSurface::setScaleTwips() {}
void QtPrinterSurface::setFont(const std::string&, float, bool, bool) {}
void QtPrinterSurface::setTextColor(int32_t) {}
bool QtPrinterSurface::isMonochrome() const
{
    return false;
}
void QtPrinterSurface::setCurrentX(float) {}
void QtPrinterSurface::setCurrentY(float) {}
float QtPrinterSurface::currentX() const
{
    return 0;
}
float QtPrinterSurface::currentY() const
{
    return 0;
}
void QtPrinterSurface::print(const std::string&) {}
float QtPrinterSurface::textWidth(const std::string&)
{
    return 0;
}
void QtPrinterSurface::setPenWidth(int) {}
void QtPrinterSurface::line(TwipsPoint, TwipsPoint, int32_t) {}
void QtPrinterSurface::fillRect(const TwipsRect&, int32_t) {}
void QtPrinterSurface::squares(const SquarePicture&) {}
void QtPrinterSurface::endDoc() {}
bool QtPrinterSurface::finish()
{
    return !failed();
}

}  // namespace pomelda
