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
// The two Ls of that mark drawn on the page under way, without its orientation or its end.
TwipsPoint drawCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer);

// The scale that makes the far corner land where it should: `span` is the far corner's distance
// from the origin as drawn (mm, before the scales), `measured` how far apart the user found the
// two corners on the paper (mm), `current` the scale the mark was printed with. Nothing when the
// measure cannot give a scale (not above 0).
std::optional<float> scaleFromMeasure(float span, float measured, float current);

// The page the mark prints on, in portrait: what the printer can print there, in twips from its
// drawing origin, and the paper's size in mm (0 when the printer does not tell it).
struct MarkPage {
    TwipsRect printable;
    float paperWidth = 0;
    float paperHeight = 0;
};

// The mark as the printer prints it: its far corner before the scales, the scales it prints
// with, and the paper it prints on (mm, 0 when not known).
struct PrintedMark {
    TwipsPoint far;
    float scaleX = 1;
    float scaleY = 1;
    float paperWidth = 0;
    float paperHeight = 0;
};

// The mark printCalibrationMark would print on `page` now, through the profile's scales.
PrintedMark markOnPage(const PrinterOffsets& st, const MarkPage& page);

// The scales a working printer can need: it prints at most a tenth too large or too small. A
// scale worked out beyond them comes from a mismeasured corner, and would push the cards off
// the paper.
inline constexpr float MinCalibratedScale = 0.9f;
inline constexpr float MaxCalibratedScale = 1.1f;
// The paper the near corner is checked against when the printer does not tell its own: A4, the
// paper every print is on unless the printer says otherwise.
inline constexpr float DefaultPaperWidth = 210;
inline constexpr float DefaultPaperHeight = 297;

// The four boxes of the calibration dialog, in the order they are checked: the near corner
// from the paper's top and left edge, then the far corner from the same edges (mm).
enum CalibrationBox { NearTop, NearLeft, FarTop, FarLeft };
inline constexpr int CalibrationBoxCount = 4;
inline constexpr const char* BadEntryMessage = "入力が不正です";
// The far boxes are filled, but the mark the printer would print is not known: there is no
// printer to print it on.
inline constexpr const char* NoMarkMessage =
    "右下の角の位置を使うには、カギ形を印刷するプリンタが必要です。[ 印 刷 ] か [ﾃｽﾄ印刷] の画面の "
    "[ﾌﾟﾘﾝﾀ設定] でプリンタを選んでください。";

// The message of a near distance that puts the printer's origin off the paper: `box` is
// NearTop or NearLeft, `paper` the paper's height or width (mm).
std::string offPaperMessage(int box, float paper);
// The message of a far distance that gives a scale no working printer needs: `box` is FarTop
// (the vertical scale) or FarLeft (the horizontal one).
std::string scaleRangeMessage(int box, float scale);

// 設 定 of the calibration dialog. The near boxes must each hold a number that puts the origin on
// the paper (from 0 to less than the paper's height and width: the mark's, else A4); the far
// boxes may both be left empty, which keeps the scales, or must give a scale each between 0.9
// and 1.1, from the mark as the printer prints it (`mark`). Boxes are read as typed numbers
// (typedNumber). The first box at fault is returned, after its message; nothing is stored then.
// Otherwise AdjustY and AdjustX become the near distances, the scales those worked out, and yy0
// and xx0 follow, so the next print uses them at once.
std::optional<CalibrationBox> storeCalibration(State& st, const std::string (&boxes)[CalibrationBoxCount],
                                               const std::optional<PrintedMark>& mark);

// The back's mark, printed on the back of a sheet to find the back page's own offsets. The back
// page is laid out for a turn of the sheet about its long edge: a place x mm from the front's
// left edge lies paperWidth - x from the back's left edge as the user sees the back, at the same
// height. The back's L is the mirror of the front's near L: its arms run left and down, and its
// corner should land behind a point BackMarkInset right of and below the front's near corner,
// that is AdjustY + BackMarkInset below the back's top edge and AdjustX + BackMarkInset left of
// its right edge. The inset keeps the mark on the printable area of a back page that is off the
// front's by up to that much (the front's corner itself mirrors onto the very edge of a printer
// whose margins are even).
inline constexpr float BackMarkInset = 10;  // mm

// Where the back's corner should land, seen on the back: from the paper's top edge and from its
// right edge (mm).
struct BackMarkPlace {
    float fromTop = 0;
    float fromRight = 0;
};
BackMarkPlace backMarkTarget(const PrinterOffsets& st);

// The offsets a back page prints by now: each back offset the profile has, else the front's.
struct BackPageOffsets {
    float y = 0;
    float x = 0;
};
BackPageOffsets backPageOffsets(const PrinterOffsets& st);

// The back's mark as the printer prints it: its corner in printer twips from the back page's
// drawing origin (before the scales), and the paper's size it was placed on (mm).
struct PrintedBackMark {
    TwipsPoint corner;
    float paperWidth = DefaultPaperWidth;
    float paperHeight = DefaultPaperHeight;
};

// The back's mark on paper `paperWidth` x `paperHeight` mm (A4 when either is not above 0):
// its corner at the target less the offsets a back page prints by.
PrintedBackMark backMarkOnPage(const PrinterOffsets& st, float paperWidth, float paperHeight);

// Prints the back's mark alone on one page in portrait, through the profile's scales as every
// print is, for a sheet the user has turned about its long edge. Returns the mark as drawn.
PrintedBackMark printBackCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer, float paperWidth,
                                         float paperHeight);
// Prints both faces' marks in one job of two pages asked two-sided on the long edge, for a
// printer that turns the sheet itself: the front's two Ls on the first page, the back's L on the
// second, each through the profile's scales. Returns the back's mark as drawn.
PrintedBackMark printCalibrationMarksTwoSided(const PrinterOffsets& st, PrinterSurface& printer, float paperWidth,
                                              float paperHeight);
// The back's L drawn on the page under way, without its orientation or its end: a job of two
// pages draws the front's mark, then this on its second page.
PrintedBackMark drawBackCalibrationMark(const PrinterOffsets& st, PrinterSurface& printer, float paperWidth,
                                        float paperHeight);

// The back page's offsets from where the user found the back's corner: `fromTop` and
// `fromRight` mm from the back's top and right edges, the mark drawn as `mark`. The scale is the
// printer's one: what the mark was drawn at is what it spans on paper. Nothing when the
// arithmetic leaves single precision.
std::optional<BackPageOffsets> backOffsetsFromMeasure(const PrintedBackMark& mark, float fromTop, float fromRight);

// The messages of the back's measures: a distance off the paper (`box` NearTop or NearLeft, the
// latter the distance from the right edge), and a measure that puts the back page's origin off
// the paper.
std::string backOffPaperMessage(int box, float paper);
inline constexpr const char* BackOriginOffPaperMessage =
    "測った位置では、裏面の印刷基準位置が用紙の外になります。裏面の右上に印刷されたカギ形の角の位置を測り直して"
    "ください。";

// 設 定 of the calibration dialog in its back mode: `boxes` are the distance of the back's corner
// from the back's top edge and from its right edge, as typed. Each must be a number from 0 to
// less than the paper's height or width, and the back page's origin they give must lie on the
// paper. The first box at fault is returned, after its message; nothing is stored then.
// Otherwise BackAdjustY and BackAdjustX are set; the front's offsets and the scales stay.
std::optional<CalibrationBox> storeBackCalibration(State& st, const std::string (&boxes)[2],
                                                   const PrintedBackMark& mark);

}  // namespace pomelda
