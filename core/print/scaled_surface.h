#pragma once
// A printer surface that scales every position about the drawing origin before passing it on,
// for a printer that prints a little too wide or too narrow. Sizes stay as they are: pen widths,
// fonts, text widths and the squares of a picture (and the box a picture's file fills), so that
// only where things land changes.

#include "core/layout/model.h"
#include "core/print/printer_surface.h"

namespace pomelda {

class ScaledSurface : public PrinterSurface {
public:
    ScaledSurface(PrinterSurface& to, float scaleX, float scaleY) : to_(to), sx_(scaleX), sy_(scaleY) {}

    void setTitle(const std::string& title) override { to_.setTitle(title); }
    void setPortrait() override { to_.setPortrait(); }
    void setHighQuality() override { to_.setHighQuality(); }
    void setScaleTwips() override { to_.setScaleTwips(); }
    void setFont(const std::string& name, float size, bool bold, bool italic) override
    {
        to_.setFont(name, size, bold, italic);
    }
    void setTextColor(int32_t color) override { to_.setTextColor(color); }
    bool isMonochrome() const override { return to_.isMonochrome(); }
    void setCurrentX(float x) override { to_.setCurrentX(x * sx_); }
    void setCurrentY(float y) override { to_.setCurrentY(y * sy_); }
    float currentX() const override { return to_.currentX() / sx_; }
    float currentY() const override { return to_.currentY() / sy_; }
    void print(const std::string& text) override { to_.print(text); }
    float textWidth(const std::string& text) override { return to_.textWidth(text); }
    void printVertical(const std::string& text, bool uprightNumbers) override
    {
        to_.printVertical(text, uprightNumbers);
    }
    float verticalWidth(const std::string& text, bool uprightNumbers) override
    {
        return to_.verticalWidth(text, uprightNumbers);
    }
    void setPenWidth(int pixels) override { to_.setPenWidth(pixels); }
    void line(TwipsPoint from, TwipsPoint to, int32_t color) override { to_.line(scaled(from), scaled(to), color); }
    void fillRect(const TwipsRect& r, int32_t color) override
    {
        to_.fillRect({r.left * sx_, r.top * sy_, r.width, r.height}, color);
    }
    void squares(const SquarePicture& picture) override
    {
        SquarePicture moved = picture;
        moved.origin = scaled(picture.origin);
        to_.squares(moved);
    }
    bool sharpPicture(const SharpPicture& picture) override
    {
        SharpPicture moved = picture;
        moved.squares.origin = scaled(picture.squares.origin);
        return to_.sharpPicture(moved);
    }
    TwipsRect printableArea() override { return to_.printableArea(); }
    void endDoc() override { to_.endDoc(); }
    void newPage() override { to_.newPage(); }
    void setTwoSided(bool on) override { to_.setTwoSided(on); }

private:
    TwipsPoint scaled(TwipsPoint p) const { return {p.x * sx_, p.y * sy_}; }

    PrinterSurface& to_;
    float sx_;
    float sy_;
};

// Runs `draw` on `printer` as the profile's scales have it: on the printer itself when both are
// 1, so that a printer without scales gets exactly the calls it always got.
template <class Draw>
void withProfileScale(const PrinterOffsets& st, PrinterSurface& printer, Draw&& draw)
{
    if (st.ScaleX == 1 && st.ScaleY == 1) {
        draw(printer);
        return;
    }
    ScaledSurface scaled(printer, st.ScaleX, st.ScaleY);
    draw(scaled);
}

}  // namespace pomelda
