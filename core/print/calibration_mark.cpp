/*
 * Calibration runs in two steps: a page with two corner marks is printed, then the distances
 * measured on it become the model's offsets and scales. The far corner returned by the print comes
 * back in the second step as the drawn distance to set against the measured one. With both far
 * boxes empty, only the offsets change.
 */
#include "core/print/calibration_mark.h"

#include "core/base/numbers.h"
#include "core/base/text.h"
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
    // Negated comparisons refuse NaN as well as 0 and below.
    if (!(measured > 0) || !(span > 0)) {
        return std::nullopt;
    }
    // The mark printed `span` x `current` wide came out `measured`: the printer stretches by
    // measured / (span x current), and the scale undoes that.
    const double scale = static_cast<double>(current) * span / measured;
    // Tested again as a float, since narrowing can turn a tiny double into 0. Example: a span of
    // 200 measured as 202 at scale 1 gives 200 / 202, about 0.990.
    if (!isUsableScale(scale) || !isUsableScale(static_cast<float>(scale))) {
        return std::nullopt;
    }
    return static_cast<float>(scale);
}

std::optional<CalibrationBox> storeCalibration(State& st, const std::string (&boxes)[CalibrationBoxCount],
                                               const std::optional<PrintedMark>& mark)
{
    const auto fault = [&st](CalibrationBox box, const char* message) {
        st.ui->msgBox(message);
        return std::optional<CalibrationBox>(box);
    };
    std::optional<float> value[CalibrationBoxCount];
    for (int i = 0; i < CalibrationBoxCount; ++i) {
        value[i] = toSingle(boxes[i]);
    }
    for (CalibrationBox b : {NearTop, NearLeft}) {
        if (!value[b]) {
            return fault(b, BadEntryMessage);
        }
    }
    const bool withFar = !trimSpaces(boxes[FarTop]).empty() || !trimSpaces(boxes[FarLeft]).empty();
    // Held in locals until every box has passed, so a bad FarLeft cannot leave a new ScaleY beside
    // an old ScaleX.
    float scaleY = st.ScaleY;
    float scaleX = st.ScaleX;
    if (withFar) {
        for (CalibrationBox b : {FarTop, FarLeft}) {
            if (!value[b]) {
                return fault(b, BadEntryMessage);
            }
        }
        // The mark carries the scales it was printed with, and those are corrected, because the
        // model's own may have changed since that print.
        if (!mark) {
            return fault(FarTop, PrintMarkFirstMessage);
        }
        // The far corner is as far from the near one on the paper as the printer stretched it.
        const auto y = scaleFromMeasure(mark->far.y / TwipPerMm, *value[FarTop] - *value[NearTop], mark->scaleY);
        // A far distance no greater than the near one, such as 5 against 5, gives a measure of 0
        // or less and ends here.
        if (!y) {
            return fault(FarTop, BadEntryMessage);
        }
        const auto x = scaleFromMeasure(mark->far.x / TwipPerMm, *value[FarLeft] - *value[NearLeft], mark->scaleX);
        if (!x) {
            return fault(FarLeft, BadEntryMessage);
        }
        scaleY = *y;
        scaleX = *x;
    }
    st.AdjustY = *value[NearTop];
    st.AdjustX = *value[NearLeft];
    st.ScaleY = scaleY;
    st.ScaleX = scaleX;
    marginsFollowOffsets(st);
    return std::nullopt;
}

}  // namespace pomelda
