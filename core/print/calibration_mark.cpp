#include "core/print/calibration_mark.h"

#include "core/base/numbers.h"
#include "core/print/scaled_surface.h"
#include "core/printer/profile.h"

#include <cmath>

namespace pomelda {

TwipsPoint farMarkCorner(const TwipsRect& printable)
{
    return {printable.left + printable.width - FarMarkInset, printable.top + printable.height - FarMarkInset};
}

TwipsPoint drawCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer)
{
    const TwipsPoint far = farMarkCorner(printer.printableArea());
    withProfileScale(st, printer, [&](PrinterSurface& p) {
        // The printer's own pen: nothing here sets its width, and the mark is black.
        p.line({0, 0}, {MarkArm, 0}, 0);
        p.line({0, 0}, {0, MarkArm}, 0);
        p.line(far, {far.x - MarkArm, far.y}, 0);
        p.line(far, {far.x, far.y - MarkArm}, 0);
    });
    return far;
}

TwipsPoint printCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer)
{
    printer.setPortrait();
    const TwipsPoint far = drawCalibrationMark(st, printer);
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

PrintedMark markOnPage(const PrinterOffsets& st, const MarkPage& page)
{
    return {farMarkCorner(page.printable), st.ScaleX, st.ScaleY, page.paperWidth, page.paperHeight};
}

std::string offPaperMessage(int box, float paper)
{
    return std::string("左上の角の位置が用紙の外になります。「") + (box == NearTop ? "上から" : "左から") +
           "」には0mm以上" + fmtGeneral(paper) + "mm未満の値を入力してください。";
}

std::string scaleRangeMessage(int box, float scale)
{
    // To a thousandth, as a person reads a scale.
    const auto shown = static_cast<float>(std::round(static_cast<double>(scale) * 1000) / 1000);
    return std::string("右下の角の位置から求めた") + (box == FarTop ? "縦" : "横") + "の倍率(" + fmtGeneral(shown) +
           ")が、プリンタの倍率として考えられる" + fmtGeneral(MinCalibratedScale) + "から" +
           fmtGeneral(MaxCalibratedScale) + "の範囲にありません。右下の角の位置を測り直してください。";
}

std::optional<CalibrationBox> storeCalibration(State& st, const std::string (&boxes)[CalibrationBoxCount],
                                               const std::optional<PrintedMark>& mark)
{
    const auto fault = [&st](CalibrationBox box, const std::string& message) {
        st.ui->msgBox(message);
        return std::optional<CalibrationBox>(box);
    };
    std::string typed[CalibrationBoxCount];
    std::optional<float> value[CalibrationBoxCount];
    for (int i = 0; i < CalibrationBoxCount; ++i) {
        typed[i] = typedNumber(boxes[i]);
        value[i] = toSingle(typed[i]);
    }
    for (CalibrationBox b : {NearTop, NearLeft}) {
        if (!value[b]) {
            return fault(b, BadEntryMessage);
        }
    }
    // The origin is where the printer draws the near corner: on the paper, or no card could land
    // there.
    const bool paperKnown = mark && mark->paperWidth > 0 && mark->paperHeight > 0;
    const float paperHeight = paperKnown ? mark->paperHeight : DefaultPaperHeight;
    const float paperWidth = paperKnown ? mark->paperWidth : DefaultPaperWidth;
    for (CalibrationBox b : {NearTop, NearLeft}) {
        const float paper = b == NearTop ? paperHeight : paperWidth;
        if (!(*value[b] >= 0 && *value[b] < paper)) {
            return fault(b, offPaperMessage(b, paper));
        }
    }
    const bool withFar = !typed[FarTop].empty() || !typed[FarLeft].empty();
    float scaleY = st.ScaleY;
    float scaleX = st.ScaleX;
    if (withFar) {
        for (CalibrationBox b : {FarTop, FarLeft}) {
            if (!value[b]) {
                return fault(b, BadEntryMessage);
            }
        }
        if (!mark) {
            return fault(FarTop, NoMarkMessage);
        }
        // The far corner is as far from the near one on the paper as the printer stretched it;
        // each direction from its own distances and its own scale.
        const auto y = scaleFromMeasure(mark->far.y / TwipPerMm, *value[FarTop] - *value[NearTop], mark->scaleY);
        if (!y) {
            return fault(FarTop, BadEntryMessage);
        }
        const auto x = scaleFromMeasure(mark->far.x / TwipPerMm, *value[FarLeft] - *value[NearLeft], mark->scaleX);
        if (!x) {
            return fault(FarLeft, BadEntryMessage);
        }
        if (!(*y >= MinCalibratedScale && *y <= MaxCalibratedScale)) {
            return fault(FarTop, scaleRangeMessage(FarTop, *y));
        }
        if (!(*x >= MinCalibratedScale && *x <= MaxCalibratedScale)) {
            return fault(FarLeft, scaleRangeMessage(FarLeft, *x));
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

BackMarkPlace backMarkTarget(const PrinterOffsets& st)
{
    return {st.AdjustY + BackMarkInset, st.AdjustX + BackMarkInset};
}

BackPageOffsets backPageOffsets(const PrinterOffsets& st)
{
    return {st.BackAdjustY.value_or(st.AdjustY), st.BackAdjustX.value_or(st.AdjustX)};
}

PrintedBackMark backMarkOnPage(const PrinterOffsets& st, float paperWidth, float paperHeight)
{
    PrintedBackMark mark;
    if (paperWidth > 0 && paperHeight > 0) {
        mark.paperWidth = paperWidth;
        mark.paperHeight = paperHeight;
    }
    const BackMarkPlace target = backMarkTarget(st);
    const BackPageOffsets back = backPageOffsets(st);
    // Seen on the back, the corner stands paperWidth - fromRight from the left edge; the page is
    // drawn from the back page's origin, which lies at the back offsets.
    mark.corner = {(mark.paperWidth - target.fromRight - back.x) * TwipPerMm, (target.fromTop - back.y) * TwipPerMm};
    return mark;
}

PrintedBackMark drawBackCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer, float paperWidth,
                                        float paperHeight)
{
    const PrintedBackMark mark = backMarkOnPage(st, paperWidth, paperHeight);
    const TwipsPoint c = mark.corner;
    withProfileScale(st, printer, [&](PrinterSurface& p) {
        // The mirror of the front's near L: the arms run left and down.
        p.line(c, {c.x - MarkArm, c.y}, 0);
        p.line(c, {c.x, c.y + MarkArm}, 0);
    });
    return mark;
}

PrintedBackMark printBackCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer, float paperWidth,
                                         float paperHeight)
{
    printer.setPortrait();
    const PrintedBackMark mark = drawBackCalibrationMark(st, printer, paperWidth, paperHeight);
    printer.endDoc();
    return mark;
}

PrintedBackMark printCalibrationMarksTwoSided(const PrinterOffsets& st, PrinterSurface& printer, float paperWidth,
                                              float paperHeight)
{
    printer.setPortrait();
    printer.setTwoSided(true);
    drawCalibrationMark(st, printer);
    printer.newPage();
    const PrintedBackMark mark = drawBackCalibrationMark(st, printer, paperWidth, paperHeight);
    printer.endDoc();
    return mark;
}

std::optional<BackPageOffsets> backOffsetsFromMeasure(const PrintedBackMark& mark, float fromTop, float fromRight)
{
    // The corner landed at the origin plus what it was drawn at: the origin is the measure less
    // that, from the left edge for the one across.
    const double y = static_cast<double>(fromTop) - mark.corner.y / TwipPerMm;
    const double x = static_cast<double>(mark.paperWidth) - fromRight - mark.corner.x / TwipPerMm;
    const auto fy = static_cast<float>(y);
    const auto fx = static_cast<float>(x);
    if (!std::isfinite(fy) || !std::isfinite(fx)) {
        return std::nullopt;
    }
    return BackPageOffsets{fy, fx};
}

std::string backOffPaperMessage(int box, float paper)
{
    return std::string("右上の角の位置が用紙の外になります。「") + (box == NearTop ? "上から" : "右から") +
           "」には0mm以上" + fmtGeneral(paper) + "mm未満の値を入力してください。";
}

std::optional<CalibrationBox> storeBackCalibration(State& st, const std::string (&boxes)[2],
                                                   const PrintedBackMark& mark)
{
    const auto fault = [&st](CalibrationBox box, const std::string& message) {
        st.ui->msgBox(message);
        return std::optional<CalibrationBox>(box);
    };
    std::optional<float> value[2];
    for (int i = 0; i < 2; ++i) {
        value[i] = toSingle(typedNumber(boxes[i]));
    }
    for (CalibrationBox b : {NearTop, NearLeft}) {
        if (!value[b]) {
            return fault(b, BadEntryMessage);
        }
    }
    for (CalibrationBox b : {NearTop, NearLeft}) {
        const float paper = b == NearTop ? mark.paperHeight : mark.paperWidth;
        if (!(*value[b] >= 0 && *value[b] < paper)) {
            return fault(b, backOffPaperMessage(b, paper));
        }
    }
    // The back page's origin is on the paper, as the front's is, or no card could land there.
    const std::optional<BackPageOffsets> back = backOffsetsFromMeasure(mark, *value[NearTop], *value[NearLeft]);
    if (!back || !(back->y >= 0 && back->y < mark.paperHeight)) {
        return fault(NearTop, BackOriginOffPaperMessage);
    }
    if (!(back->x >= 0 && back->x < mark.paperWidth)) {
        return fault(NearLeft, BackOriginOffPaperMessage);
    }
    st.BackAdjustY = back->y;
    st.BackAdjustX = back->x;
    return std::nullopt;
}

}  // namespace pomelda
