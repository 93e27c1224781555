#pragma once
// A printer surface that prints nothing and keeps every call, for tests and for tracing what a
// print would send. Text widths follow a simple rule, so that the place of an aligned string can
// be worked out by hand.

#include "core/print/printer_surface.h"

#include <functional>
#include <string>
#include <vector>

namespace pomelda {

struct RecordedFont {
    std::string name;
    float size = 0;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const RecordedFont&, const RecordedFont&) = default;
};

struct RecordedCall {
    enum class Kind {
        Portrait,
        HighQuality,
        ScaleTwips,
        Font,
        TextColor,
        CurrentX,
        CurrentY,
        Print,
        TextWidth,
        PrintVertical,
        VerticalWidth,
        PenWidth,
        Line,
        FillRect,
        Squares,
        SharpPicture,
        EndDoc,
        NewPage,
    };
    Kind kind = Kind::EndDoc;
    RecordedFont font;            // Font; for Print and TextWidth the font in use
    std::string text;             // Print, TextWidth, PrintVertical, VerticalWidth
    TwipsPoint at;                // Print, PrintVertical: the current position; CurrentX, CurrentY: the new value
    TwipsPoint from, to;          // Line
    TwipsRect rect;               // FillRect
    int32_t color = 0;            // TextColor, Line, FillRect; Print: the text colour in use
    int pen = 1;                  // PenWidth: the new width; Line: the width in use
    bool uprightNumbers = false;  // PrintVertical, VerticalWidth
    SquarePicture picture;        // Squares; SharpPicture: the squares whose box the file fills
    std::shared_ptr<const FilePicture> file;  // SharpPicture

    // One readable line: "line (800, 410) (1760, 410) color 255 pen 6".
    std::string describe() const;
};

class RecordingSurface : public PrinterSurface {
public:
    // Whether the printer answers that it prints in monochrome.
    bool monochrome = false;
    // Twips a character (not a byte) of text is wide, whatever the font, unless `widthRule` is set.
    // A vertical text's column is one character wide.
    float twipsPerChar = 100;
    std::function<float(const std::string& text, const RecordedFont& font)> widthRule;
    // What printableArea() answers: an A4 page less 5 mm all round unless set.
    TwipsRect printable{0, 0, 200 * TwipPerMm, 287 * TwipPerMm};
    // How many sharp pictures it draws from their files before it answers that the run's budget
    // is spent and records their squares instead; unbounded unless set.
    int sharpBudget = -1;

    std::vector<RecordedCall> calls;
    // The titles set, in order (kept apart from the calls, which they do not draw).
    std::vector<std::string> titles;
    // What setTwoSided was given, in order.
    std::vector<bool> twoSided;
    // The page's turn last given, and how many times one that turns was given (kept apart from
    // the calls: the calls hold the points of the sheet as the composer placed them).
    PageTurn turn;
    int turnsGiven = 0;

    void setTitle(const std::string& title) override { titles.push_back(title); }
    void setPortrait() override;
    void setHighQuality() override;
    void setScaleTwips() override;
    void setFont(const std::string& name, float size, bool bold, bool italic) override;
    void setTextColor(int32_t color) override;
    bool isMonochrome() const override { return monochrome; }
    void setCurrentX(float x) override;
    void setCurrentY(float y) override;
    float currentX() const override { return x_; }
    float currentY() const override { return y_; }
    void print(const std::string& text) override;
    float textWidth(const std::string& text) override;
    void printVertical(const std::string& text, bool uprightNumbers) override;
    float verticalWidth(const std::string& text, bool uprightNumbers) override;
    void setPenWidth(int pixels) override;
    void line(TwipsPoint from, TwipsPoint to, int32_t color) override;
    void fillRect(const TwipsRect& r, int32_t color) override;
    void squares(const SquarePicture& picture) override;
    bool sharpPicture(const SharpPicture& picture) override;
    TwipsRect printableArea() override { return printable; }
    void setPageTurn(const PageTurn& t) override
    {
        turn = t;
        turnsGiven += t.turned() ? 1 : 0;
    }
    void endDoc() override;
    void newPage() override;
    void setTwoSided(bool on) override { twoSided.push_back(on); }

    // The calls of one kind, in order.
    std::vector<RecordedCall> of(RecordedCall::Kind kind) const;
    // The calls grouped by document: each ended by an endDoc, the last one still open (possibly
    // empty) at the end.
    std::vector<std::vector<RecordedCall>> documents() const;
    // Every call described, one a line.
    std::string transcript() const;

private:
    RecordedCall& add(RecordedCall::Kind kind);

    RecordedFont font_;
    int32_t textColor_ = 0;
    float x_ = 0;
    float y_ = 0;
    int pen_ = 1;
};

}  // namespace pomelda
