/*
 * Keeps a log of the drawing calls a print makes and turns it into text or groups for checking.
 * The setters for font, text colour, position and pen both log a call and store the value, and
 * later text and line calls copy the stored values into their own entries, so an entry can be read
 * without those before it. Entries are appended in call order through one helper. The queries at
 * the end read the log without changing it.
 */
#include "core/print/recording_surface.h"

#include "core/base/numbers.h"
#include "core/base/text.h"

namespace pomelda {
namespace {

std::string num(float v)
{
    return fmtGeneral(v);
}

std::string point(TwipsPoint p)
{
    return std::string("(").append(num(p.x)).append(", ").append(num(p.y)).append(")");
}

// The style words appear only when set, so a plain font ends with its size.
std::string fontText(const RecordedFont& f)
{
    return f.name + " " + num(f.size) + (f.bold ? " bold" : "") + (f.italic ? " italic" : "");
}

}  // namespace

// Builds the line from the fields this kind fills in; the others still hold their defaults and are
// not shown.
std::string RecordedCall::describe() const
{
    using K = Kind;
    switch (kind) {
    case K::Portrait: return "portrait";
    case K::HighQuality: return "high quality";
    case K::ScaleTwips: return "scale twips";
    case K::Font: return "font " + fontText(font);
    case K::TextColor: return "text color " + fmtInt(color);
    case K::CurrentX: return "x " + num(at.x);
    case K::CurrentY: return "y " + num(at.y);
    case K::Print: return "print [" + text + "] at " + point(at) + " in " + fontText(font) + " color " + fmtInt(color);
    case K::TextWidth: return "width of [" + text + "] in " + fontText(font);
    case K::PrintVertical:
        return "print vertical [" + text + "] at " + point(at) + " in " + fontText(font) + " color " + fmtInt(color) +
               (uprightNumbers ? " upright numbers" : "");
    case K::VerticalWidth:
        return "vertical width of [" + text + "] in " + fontText(font) + (uprightNumbers ? " upright numbers" : "");
    case K::PenWidth: return "pen " + fmtInt(pen);
    case K::Line: return "line " + point(from) + " " + point(to) + " color " + fmtInt(color) + " pen " + fmtInt(pen);
    case K::FillRect:
        return "fill " + point({rect.left, rect.top}) + " " + num(rect.width) + " x " + num(rect.height) + " color " +
               fmtInt(color);
    case K::Squares:
        return "squares " + fmtInt(picture.width) + " x " + fmtInt(picture.height) + " at " + point(picture.origin) +
               " of " + fmtInt(picture.squareWidth) + " x " + fmtInt(picture.squareHeight);
    // The box is worked out by SharpPicture itself, so the text follows the same rule as a surface
    // that draws: 10 squares of 15 twips across give a width of 150.
    case K::SharpPicture: {
        const SharpPicture sharp{picture, file};
        const TwipsRect box = sharp.box();
        return "file picture at " + point({box.left, box.top}) + " " + num(box.width) + " x " + num(box.height);
    }
    case K::EndDoc: return "end document";
    case K::NewPage: return "new page";
    }
    // Reached only by a value outside the enum. With no default in the switch, a compiler can warn
    // when a new kind has no line here.
    return {};
}

// The reference points into `calls` and may dangle once another call is added, so callers fill in
// the entry at once and do not keep it.
RecordedCall& RecordingSurface::add(RecordedCall::Kind kind)
{
    RecordedCall& c = calls.emplace_back();
    c.kind = kind;
    return c;
}

void RecordingSurface::setPortrait()
{
    add(RecordedCall::Kind::Portrait);
}

void RecordingSurface::setHighQuality()
{
    add(RecordedCall::Kind::HighQuality);
}

void RecordingSurface::setScaleTwips()
{
    add(RecordedCall::Kind::ScaleTwips);
}

void RecordingSurface::setFont(const std::string& name, float size, bool bold, bool italic)
{
    font_ = {name, size, bold, italic};
    add(RecordedCall::Kind::Font).font = font_;
}

void RecordingSurface::setTextColor(int32_t color)
{
    textColor_ = color;
    add(RecordedCall::Kind::TextColor).color = color;
}

void RecordingSurface::setCurrentX(float x)
{
    x_ = x;
    // Paired with the stored y, so `at` is the full position after the move although the
    // transcript shows only x.
    add(RecordedCall::Kind::CurrentX).at = {x, y_};
}

void RecordingSurface::setCurrentY(float y)
{
    y_ = y;
    add(RecordedCall::Kind::CurrentY).at = {x_, y};
}

// Leaves the current position where it was: a second print without a move is logged at the same
// point.
void RecordingSurface::print(const std::string& text)
{
    RecordedCall& c = add(RecordedCall::Kind::Print);
    c.text = text;
    c.at = {x_, y_};
    c.font = font_;
    c.color = textColor_;
}

// Measuring is logged too, so an added or dropped measurement changes the transcript. With 100
// twips a character, five characters measure 500.
float RecordingSurface::textWidth(const std::string& text)
{
    RecordedCall& c = add(RecordedCall::Kind::TextWidth);
    c.text = text;
    c.font = font_;
    if (widthRule) {
        return widthRule(text, font_);
    }
    return static_cast<float>(charCount(text)) * twipsPerChar;
}

void RecordingSurface::printVertical(const std::string& text, bool uprightNumbers)
{
    RecordedCall& c = add(RecordedCall::Kind::PrintVertical);
    c.text = text;
    c.at = {x_, y_};
    c.font = font_;
    c.color = textColor_;
    c.uprightNumbers = uprightNumbers;
}

float RecordingSurface::verticalWidth(const std::string& text, bool uprightNumbers)
{
    RecordedCall& c = add(RecordedCall::Kind::VerticalWidth);
    c.text = text;
    c.font = font_;
    c.uprightNumbers = uprightNumbers;
    // One column's width whatever the text, even when it is empty; `widthRule` is not asked.
    return twipsPerChar;
}

void RecordingSurface::setPenWidth(int pixels)
{
    pen_ = pixels;
    add(RecordedCall::Kind::PenWidth).pen = pixels;
}

void RecordingSurface::line(TwipsPoint from, TwipsPoint to, int32_t color)
{
    RecordedCall& c = add(RecordedCall::Kind::Line);
    c.from = from;
    c.to = to;
    c.color = color;
    c.pen = pen_;
}

void RecordingSurface::fillRect(const TwipsRect& r, int32_t color)
{
    RecordedCall& c = add(RecordedCall::Kind::FillRect);
    c.rect = r;
    c.color = color;
}

void RecordingSurface::squares(const SquarePicture& picture)
{
    add(RecordedCall::Kind::Squares).picture = picture;
}

// With a budget of 2, the first two pictures are logged as files and bring it down to 0; the third
// is logged as squares and answers false. A negative budget is never counted down, so it does not
// run out.
bool RecordingSurface::sharpPicture(const SharpPicture& picture)
{
    if (sharpBudget == 0) {
        squares(picture.squares);
        return false;
    }
    if (sharpBudget > 0) {
        --sharpBudget;
    }
    RecordedCall& c = add(RecordedCall::Kind::SharpPicture);
    c.picture = picture.squares;
    c.file = picture.file;
    return true;
}

void RecordingSurface::endDoc()
{
    add(RecordedCall::Kind::EndDoc);
}

// Logged as its own kind instead of ending the document as the base class does, so documents()
// keeps both pages in one group.
void RecordingSurface::newPage()
{
    add(RecordedCall::Kind::NewPage);
}

// Returns copies, so the result stays valid while more calls are logged.
std::vector<RecordedCall> RecordingSurface::of(RecordedCall::Kind kind) const
{
    std::vector<RecordedCall> out;
    for (const auto& c : calls) {
        if (c.kind == kind) {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::vector<RecordedCall>> RecordingSurface::documents() const
{
    // Starts with one open group, so even an empty log gives one group. A line, an end and another
    // line give two groups: the line with its end, then the second line alone.
    std::vector<std::vector<RecordedCall>> out(1);
    for (const auto& c : calls) {
        out.back().push_back(c);
        if (c.kind == RecordedCall::Kind::EndDoc) {
            out.emplace_back();
        }
    }
    return out;
}

std::string RecordingSurface::transcript() const
{
    std::string out;
    for (const auto& c : calls) {
        out += c.describe();
        out += '\n';
    }
    return out;
}

}  // namespace pomelda
