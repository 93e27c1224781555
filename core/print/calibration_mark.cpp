#include "core/print/calibration_mark.h"

#include "core/print/scaled_surface.h"
#include "core/printer/profile.h"

namespace pomelda {

TwipsPoint farMarkCorner(const TwipsRect& printable)
{
    return {printable.left + printable.width - FarMarkInset, printable.top + printable.height - FarMarkInset};
}

TwipsPoint printCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer)
{
    printer.setPortrait();
    const TwipsPoint far = farMarkCorner(printer.printableArea());
    withProfileScale(st, printer, [&](PrinterSurface& p) {
        // The printer's own pen: nothing here sets its width, and the mark is black.
        p.line({0, 0}, {MarkArm, 0}, 0);
        p.line({0, 0}, {0, MarkArm}, 0);
        p.line(far, {far.x - MarkArm, far.y}, 0);
        p.line(far, {far.x, far.y - MarkArm}, 0);
    });
    printer.endDoc();
    return far;
}

std::optional<float> scaleFromMeasure(float span, float measured, float current)
{
    if (!(measured > 0) || !(span > 0)) {
        return std::nullopt;
    }
    // The mark printed `span` x `current` wide came out `measured`: the printer stretches by
    // measured / (span x current), and the scale undoes that.
    const double scale = static_cast<double>(current) * span / measured;
    if (!isUsableScale(scale) || !isUsableScale(static_cast<float>(scale))) {
        return std::nullopt;
    }
    return static_cast<float>(scale);
}

}  // namespace pomelda
