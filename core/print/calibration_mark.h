#pragma once
// The calibration print: an L-shaped corner mark at the printer's drawing origin, whose corner the
// user measures from the paper's edges to find the printer's offsets, and a second L at the far
// corner of the printable area, whose corner gives the printer's scale.

#include "core/layout/model.h"
#include "core/print/printer_surface.h"

#include <optional>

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

}  // namespace pomelda
