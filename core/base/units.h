#pragma once
// Lengths. The model keeps the sheet and string items in millimetres and pictures and lines in
// twips of the main window's client area; the screen works in pixels and the printer in its own
// twips. Where a length crosses from one of these to another it carries its unit in its type,
// so that a millimetre value can never be handed on as twips by mistake.

#include <algorithm>
#include <cmath>

namespace pomelda {

// Twips per millimetre, in single precision as every computation with it is.
inline constexpr float TwipPerMm = 56.7f;

// Millimetres, single precision.
struct Mm {
    float value = 0;
    friend constexpr bool operator==(Mm, Mm) = default;
};

// Twips (1/1440 inch), single precision.
struct Twips {
    float value = 0;
    friend constexpr bool operator==(Twips, Twips) = default;
};

constexpr Twips toTwips(Mm mm)
{
    return {mm.value * TwipPerMm};
}

constexpr Mm toMm(Twips t)
{
    return {t.value / TwipPerMm};
}

// A point and a rectangle in twips (x to the right, y downwards).
struct TwipsPoint {
    float x = 0;
    float y = 0;
    friend constexpr bool operator==(TwipsPoint, TwipsPoint) = default;
};

struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    constexpr float right() const { return left + width; }
    constexpr float bottom() const { return top + height; }
    friend constexpr bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// The screen's scale: twips per pixel, 1440 / logical DPI (15 at 96 DPI). The one conversion
// between the twips of the client area and its pixels.
struct ScreenScale {
    double perPixelX = 15;
    double perPixelY = 15;

    // Far beyond any screen, well inside int and what Qt can lay out: a wild value from a file
    // (1e30 mm) cannot overflow the conversion.
    static constexpr double PixelLimit = 1 << 22;

    static int round(double twips, double perPixel)
    {
        const double px = twips / perPixel;
        if (std::isnan(px)) {
            return 0;
        }
        return static_cast<int>(std::lround(std::clamp(px, -PixelLimit, PixelLimit)));
    }
    int toPixelsX(double twips) const { return round(twips, perPixelX); }
    int toPixelsY(double twips) const { return round(twips, perPixelY); }
    double toTwipsX(double px) const { return px * perPixelX; }
    double toTwipsY(double px) const { return px * perPixelY; }
};

}  // namespace pomelda
