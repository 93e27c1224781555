#pragma once
// The calibration print: an L-shaped corner mark at the printer's drawing origin, whose corner the
// user measures from the paper's edges to find the printer's offsets, and a second L at the far
// corner of the printable area, whose corner gives the printer's scale.

#include "core/layout/model.h"
#include "core/print/printer_surface.h"

#include <optional>
#include <string>

namespace pomelda {

// Each arm of an L, in printer twips (about 8.8 mm).
inline constexpr float MarkArm = 500;
// How far inside the far corner of the printable area the far L's corner stands (10 mm), so that
// a scale of a few percent still keeps all of it on the printable area.
inline constexpr float FarMarkInset = 10 * TwipPerMm;

// Where the far L's corner is drawn on a printable area, before the profile's scales: its arms
// run left and up from it.
TwipsPoint farMarkCorner(const TwipsRect& printable);

// Prints both marks on one page in portrait, through the profile's scales as every print is, so
// that a mark printed after a calibration shows whether it took. Returns the far corner drawn
// (before the scales).
TwipsPoint printCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer);

// The scale that makes the far corner land where it should: `span` is the far corner's distance
// from the origin as drawn (mm, before the scales), `measured` how far apart the user found the
// two corners on the paper (mm), `current` the scale the mark was printed with. Nothing when the
// measure cannot give a scale (not above 0).
std::optional<float> scaleFromMeasure(float span, float measured, float current);

// The mark as it was printed: its far corner before the scales, and the scales it printed with.
struct PrintedMark {
    TwipsPoint far;
    float scaleX = 1;
    float scaleY = 1;
};

// The four boxes of the calibration dialog, in the order they are checked: the near corner
// from the paper's top and left edge, then the far corner from the same edges (mm).
enum CalibrationBox { NearTop, NearLeft, FarTop, FarLeft };
inline constexpr int CalibrationBoxCount = 4;
inline constexpr const char* BadEntryMessage = "入力が不正です";
inline constexpr const char* PrintMarkFirstMessage =
    "右下の位置を使うには、先に [ 印 刷 ] でカギ形を印刷してください。";

// 設 定 of the calibration dialog. The near boxes must each hold a number; the far boxes may
// both be left empty, which keeps the scales, or must give a scale each, from the mark printed
// (`mark`). The first box at fault is returned, after its message; nothing is stored then.
// Otherwise AdjustY and AdjustX become the near distances, the scales those worked out, and yy0
// and xx0 follow, so the next print uses them at once.
std::optional<CalibrationBox> storeCalibration(State& st, const std::string (&boxes)[CalibrationBoxCount],
                                               const std::optional<PrintedMark>& mark);

}  // namespace pomelda
