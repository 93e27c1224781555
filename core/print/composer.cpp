#include "core/print/composer.h"

#include "core/base/numbers.h"
#include "core/base/text.h"
#include "core/design/alignment.h"
#include "core/design/card.h"
#include "core/print/scaled_surface.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

namespace pomelda {
namespace {

// Twips to whole screen pixels, halves to the even neighbour. A wild value (a box from a file
// far off the window) is held to the screen scale's range instead of overflowing.
int32_t screenPixels(double twips, double perPixel)
{
    const double px = twips / perPixel;
    if (std::isnan(px)) {
        return 0;
    }
    return roundToInt32(std::clamp(px, -ScreenScale::PixelLimit, ScreenScale::PixelLimit)).value_or(0);
}

// The screen's twips per pixel as a whole number of printer twips.
int32_t twipsPerPixel(double perPixel)
{
    if (!std::isfinite(perPixel)) {
        return 0;
    }
    return roundToInt32(std::clamp(perPixel, -ScreenScale::PixelLimit, ScreenScale::PixelLimit)).value_or(0);
}

// A colour as its three low bytes: red, green and blue.
int32_t rgbOf(int32_t color)
{
    return color & 0xFFFFFF;
}

// A sheet margin of the panel net of the printer offset. A panel text beyond single precision
// cannot place a card: the model's net margin, which kept the last value that fitted, stands in.
float netPanelMargin(const State& st, PanelField f, float offset, float modelNet)
{
    const float gross = static_cast<float>(boxNumber(st.panel[f]));
    if (!std::isfinite(gross)) {
        return modelNet;
    }
    return netMargin(gross, offset).value_or(modelNet);
}

// The face the card shows a string of no face in; the printed card uses the same.
constexpr const char* DefaultFace = "ＭＳ ゴシック";

void printStrings(const State& st, const Face& face, PrinterSurface& printer, CardView& view, float x0, float y0)
{
    const TwipsRect card = view.card();
    // The card's left edge on the printer, placed as a free string is: a string shown at the
    // origin of the card's strings prints at x0. The printer's offset is already in x0.
    const float cardLeft = x0 + card.left - StringOrigin.x;
    // The trace is asked once a card: without it no line is even formatted, string after string.
    const bool trace = st.dbg.on();
    for (int i = 0; i < face.NumStr; ++i) {
        if (trace) {
            putDbg(st, "x0 = " + fmtGeneral(x0) + ", y0 = " + fmtGeneral(y0));
        }
        // A blank in a fixed face first, so that every string starts from the same printer state.
        printer.setFont("MSゴシック", 12, false, false);
        printer.print(" ");
        printer.setCurrentX(0);
        printer.setCurrentY(0);

        const StrItem& s = face.DataStr[static_cast<size_t>(i)];
        printer.setFont(s.FontName.empty() ? DefaultFace : s.FontName, s.FontSize, s.FontBold != 0, s.FontItalic != 0);
        printer.setTextColor(printer.isMonochrome() ? 0 : rgbOf(s.Color));

        const std::string T = view.shownText(i);
        // A string written top to bottom is placed by its column's width.
        const bool vertical = s.Vertical != 0;
        const float W = vertical ? printer.verticalWidth(T, s.UprightNumbers != 0) : printer.textWidth(T);
        const float freeLeft = x0 + s.Left * TwipPerMm;
        const float x = alignedLeft(s.AlignType, s.AlignDistance, cardLeft, card.width, W, freeLeft);
        printer.setCurrentX(x);
        if (trace && s.AlignType != AlignLeft && s.AlignType != AlignRight && s.AlignType != AlignCentre) {
            putDbg(st, "X0 = " + fmtGeneral(x0) + ", DataStr(" + fmtInt(i) + ").Left = " + fmtGeneral(s.Left));
            putDbg(st, "Printer.CurrentX = " + fmtGeneral(x));
        }
        const float y = y0 + s.Top * TwipPerMm;
        printer.setCurrentY(y);
        if (trace) {
            putDbg(st, "Printer.CurrentY = " + fmtGeneral(y));
            putDbg(st, "frmMain.Label1(" + fmtInt(i) + ").Caption = " + T);
        }
        if (vertical) {
            printer.printVertical(std::string(trimSpaces(T)), s.UprightNumbers != 0);
        } else {
            printer.print(std::string(trimSpaces(T)));
        }
    }
}

void printLines(const Face& face, PrinterSurface& printer, float x0, float y0)
{
    for (int i = 0; i < face.NumLin; ++i) {
        const LinItem l = face.DataLin[static_cast<size_t>(i)];
        if (l.Deleted != 0) {
            continue;
        }
        float x1 = x0 + l.x1 - 200;
        const float y1 = y0 + l.y1 - 90;
        float x2 = x0 + l.x2 - 200;
        const float y2 = y0 + l.y2 - 90;
        if (y1 == y2) {
            // A horizontal line loses 4 % of its length at its right-hand end.
            const float d = std::fabs(x2 - x1) * 0.04f;
            if (x2 > x1) {
                x2 -= d;
            } else {
                x1 -= d;
            }
        }
        printer.setPenWidth(3 * l.Width);
        printer.line({x1, y1}, {x2, y2}, rgbOf(l.Color));
    }
    printer.setPenWidth(1);
}

void notePicture(const Face& face, CardView& view, CardView::Word word, int i)
{
    view.note(word, i, face.DataPic[static_cast<size_t>(i)].Name);
}

void printPictures(const State& st, const Face& face, PrinterSurface& printer, CardView& view, PrintProgress& progress,
                   float x0, float y0)
{
    const TwipsRect card = view.card();
    const ScreenScale screen = view.screen();
    for (int i = 0; i < face.NumPic; ++i) {
        if (!view.pictureShown(i)) {
            continue;
        }
        const TwipsRect box = view.pictureBox(i);
        RasterArgs a;
        a.P_Left = screenPixels(box.left, screen.perPixelX);
        a.P_Top = screenPixels(box.top, screen.perPixelY);
        // Its size in whole pixels by itself, not from the rounded edges: a box one pixel high
        // whose edges both fall on halves still samples one row.
        a.P_Width = std::max(0, screenPixels(box.width, screen.perPixelX));
        a.P_Height = std::max(0, screenPixels(box.height, screen.perPixelY));
        const float K = 40.0f / 3119.0f * card.width + 154;
        a.P_X = x0 - K;
        a.P_Y = y0 - 130;
        // A picture that memory cannot hold is left out: the rest of the card still prints.
        try {
            const std::shared_ptr<const PixelGrid> pixels = view.picturePixels(i, a.P_Width, a.P_Height);
            if (pixels->cut) {
                notePicture(
                    face, view,
                    pixels->width == 0 || pixels->height == 0 ? CardView::Word::Unprintable : CardView::Word::Cut, i);
            }
            // The file is asked for only when it is to print: without the option the printer gets
            // exactly the squares.
            const std::shared_ptr<const FilePicture> file = st.SharpPictures ? view.pictureFile(i) : nullptr;
            if (!rasterise(st, printer, pixels, a, screen, progress, file)) {
                notePicture(face, view, CardView::Word::NotSharp, i);
            }
        } catch (const std::bad_alloc&) {
            progress.setCaption("");
            progress.setBusy(false);
            notePicture(face, view, CardView::Word::Unprintable, i);
        }
    }
}

// What the card's pictures gave to tell, in one message: a run of a thousand items of one
// picture holds the print for one box (or one line of the batch), not a thousand.
void tellNoted(const State& st, CardView& view)
{
    const std::string text = pictureWordsMessage(view.takeNoted());
    if (!text.empty()) {
        st.ui->msgBox(text);
    }
}

// Whether the paper's long edge runs across the sheet (a paper wider than it is high): a turn
// about it then mirrors the rows rather than the columns.
bool longEdgeAcross(const Document& st)
{
    return st.paper.width > st.paper.height;
}

// The corner of the back page's slot 0 on its printer, in mm before the inset: the paper's width
// less the right edge of the front's last column, the top margin, both from the paper's edges
// and then net of the back page's offsets (the front's when the profile has none of its own).
// On a paper whose long edge runs across, the rows are mirrored so: the paper's height less the
// bottom edge of the front's last row, and the left margin.
std::pair<float, float> backOrigin(const State& st)
{
    const double grossLeft =
        static_cast<double>(netPanelMargin(st, PanelField::LeftMargin, st.AdjustX, st.xx0)) + st.AdjustX;
    const double grossTop =
        static_cast<double>(netPanelMargin(st, PanelField::TopMargin, st.AdjustY, st.yy0)) + st.AdjustY;
    double left = grossLeft;
    double top = grossTop;
    if (longEdgeAcross(st)) {
        const int lastRow = st.RowLabel > 0 ? st.RowLabel - 1 : 0;
        top = static_cast<double>(st.paper.height) -
              (grossTop + static_cast<double>(lastRow) * st.NextY + st.HeightLabel);
    } else {
        const int lastColumn = st.ColLabel > 0 ? st.ColLabel - 1 : 0;
        left = static_cast<double>(st.paper.width) -
               (grossLeft + static_cast<double>(lastColumn) * st.NextX + st.WidthLabel);
    }
    left -= st.BackAdjustX.value_or(st.AdjustX);
    top -= st.BackAdjustY.value_or(st.AdjustY);
    return {static_cast<float>(left), static_cast<float>(top)};
}

// A slot's corner on the printer, `insetX` and `insetY` mm inside the pre-cut card, on the page
// of `side`.
TwipsPoint slotCorner(const State& st, int slot, float insetX, float insetY, Side side = Side::Front)
{
    float left = 0;
    float top = 0;
    if (side == Side::Back) {
        std::tie(left, top) = backOrigin(st);
    } else {
        left = netPanelMargin(st, PanelField::LeftMargin, st.AdjustX, st.xx0);
        top = netPanelMargin(st, PanelField::TopMargin, st.AdjustY, st.yy0);
    }
    const float OX = (left + insetX) * TwipPerMm;
    const float OY = (top + insetY) * TwipPerMm;
    // A sheet of no columns has no slot grid: its cards stand in one column, slot n in row n.
    const int column = st.ColLabel > 0 ? slot % st.ColLabel : 0;
    const int row = st.ColLabel > 0 ? slot / st.ColLabel : slot;
    // Slots are counted from 0, so the truncating division is the floor here.
    return {OX + static_cast<float>(column) * st.NextX * TwipPerMm,
            OY + static_cast<float>(row) * st.NextY * TwipPerMm};
}

// The composer's rounding of a card's places is the same in every slot while they stay within
// this many twips of the drawing origin (17 m): single precision then holds them to a tenth of
// a twip, and no printer's coordinates are clamped.
constexpr double AlikeBound = 1e6;

bool within(double v)
{
    return std::isfinite(v) && std::fabs(v) <= AlikeBound;
}

// The rows of line checks that slotsPrintAlike does at most before it gives up and has the
// slots drawn one by one.
constexpr long long MaxLevelChecks = 1000000;

}  // namespace

void CardView::note(Word word, int item, const std::string& file)
{
    if (word == Word::NotSharp ? !notSharpFiles_.insert(file).second : !toldItems_.insert({word, item}).second) {
        return;
    }
    noted_.push_back({word, item, file});
}

std::vector<CardView::Noted> CardView::takeNoted()
{
    std::vector<Noted> out;
    out.swap(noted_);
    return out;
}

std::string pictureWordsMessage(const std::vector<CardView::Noted>& noted)
{
    // A line for each word and file, in the order of their first item.
    using Key = std::pair<CardView::Word, std::string>;
    std::map<Key, std::vector<int>> items;
    std::vector<Key> order;
    for (const CardView::Noted& n : noted) {
        std::vector<int>& of = items[{n.word, n.file}];
        if (of.empty()) {
            order.push_back({n.word, n.file});
        }
        of.push_back(n.item + 1);
    }
    std::string text;
    for (const Key& key : order) {
        const std::vector<int>& numbers = items[key];
        std::string list;
        for (size_t k = 0; k < numbers.size() && k < MaxNamedItems; ++k) {
            if (k > 0) {
                list += ',';
            }
            list += fmtInt(numbers[k]);
        }
        if (numbers.size() > MaxNamedItems) {
            list += " ほか " + fmtInt(static_cast<long long>(numbers.size() - MaxNamedItems)) + " 件";
        }
        const std::string item = "画像" + list + "（" + key.second + "）";
        if (!text.empty()) {
            text += "\r\n";
        }
        switch (key.first) {
        case CardView::Word::Cut: text += item + "は大きすぎるので、左上の一部だけを印刷します。"; break;
        case CardView::Word::Unprintable: text += item + "は大きすぎて印刷できません。"; break;
        case CardView::Word::NotSharp:
            text += item + "は鮮明に印刷できる量を超えたので、以降は画面の表示のとおりに印刷します。";
            break;
        }
    }
    return text;
}

int backingSlot(const Document& st, int slot)
{
    if (st.ColLabel <= 0 || slot < 0) {
        return slot;
    }
    const int column = slot % st.ColLabel;
    if (longEdgeAcross(st)) {
        const int row = slot / st.ColLabel;
        return row >= st.RowLabel ? slot : (st.RowLabel - 1 - row) * st.ColLabel + column;
    }
    return slot - column + (st.ColLabel - 1 - column);
}

TwipsPoint slotShift(const State& st, int slot, Side side)
{
    const TwipsPoint first = slotCorner(st, 0, 1.5f, 0.5f, side);
    const TwipsPoint at = slotCorner(st, slot, 1.5f, 0.5f, side);
    return {at.x - first.x, at.y - first.y};
}

bool slotsPrintAlike(const State& st, const CardView& view, int slots, Side side)
{
    const Face& face = faceOf(st, side);
    if (slots <= 1) {
        return true;
    }
    if (!std::isfinite(st.ScaleX) || !std::isfinite(st.ScaleY)) {
        return false;
    }
    // The slot corners, and the rows that are not the first row's.
    std::vector<float> rowsY;
    for (int j = 0; j < slots; ++j) {
        const TwipsPoint at = slotCorner(st, j, 1.5f, 0.5f, side);
        if (!within(at.x) || !within(at.y)) {
            return false;
        }
        if (rowsY.empty() || rowsY.back() != at.y) {
            rowsY.push_back(at.y);
        }
    }
    const TwipsRect card = view.card();
    if (!within(card.left) || !within(card.width)) {
        return false;
    }
    for (int i = 0; i < face.NumStr && static_cast<size_t>(i) < face.DataStr.size(); ++i) {
        const StrItem& s = face.DataStr[static_cast<size_t>(i)];
        if (!within(s.Left * TwipPerMm) || !within(s.Top * TwipPerMm) || !within(s.AlignDistance * TwipPerMm)) {
            return false;
        }
    }
    long long checks = 0;
    for (int i = 0; i < face.NumLin && static_cast<size_t>(i) < face.DataLin.size(); ++i) {
        const LinItem& l = face.DataLin[static_cast<size_t>(i)];
        if (l.Deleted != 0) {
            continue;
        }
        if (!within(l.x1) || !within(l.y1) || !within(l.x2) || !within(l.y2)) {
            return false;
        }
        // Ends more than a twip apart never round to level; equal ends are level everywhere.
        if (l.y1 == l.y2 || std::fabs(static_cast<double>(l.y1) - l.y2) > 1) {
            continue;
        }
        checks += static_cast<long long>(rowsY.size());
        if (checks > MaxLevelChecks) {
            return false;
        }
        // As the composer works it out for each row.
        const auto level = [&](float y0) { return y0 + l.y1 - 90 == y0 + l.y2 - 90; };
        const bool first = level(rowsY.front());
        for (const float y0 : rowsY) {
            if (level(y0) != first) {
                return false;
            }
        }
    }
    for (int i = 0; i < face.NumPic; ++i) {
        if (!view.pictureShown(i)) {
            continue;
        }
        const TwipsRect box = view.pictureBox(i);
        if (!within(box.left) || !within(box.top) || !within(box.width) || !within(box.height)) {
            return false;
        }
    }
    return true;
}

TwipsRect slotOnPrinter(const State& st, int slot)
{
    const TwipsPoint at = slotCorner(st, slot, 0, 0);
    return {at.x, at.y, st.WidthLabel * TwipPerMm, st.HeightLabel * TwipPerMm};
}

TwipsRect backSlotOnPrinter(const State& st, int slot)
{
    const TwipsPoint at = slotCorner(st, slot, 0, 0, Side::Back);
    return {at.x, at.y, st.WidthLabel * TwipPerMm, st.HeightLabel * TwipPerMm};
}

PrinterOffsets pageOffsets(const State& st, Side side)
{
    PrinterOffsets o = st;
    if (side == Side::Back) {
        o.AdjustX = st.BackAdjustX.value_or(st.AdjustX);
        o.AdjustY = st.BackAdjustY.value_or(st.AdjustY);
    }
    return o;
}

void turnSheet(const State& st, PrinterSurface& printer, Side side)
{
    printer.setPageTurn(pageTurn(st, pageOffsets(st, side)));
}

TwipsRect slotOnPage(const State& st, int slot, Side side)
{
    const TwipsRect onSheet = side == Side::Back ? backSlotOnPrinter(st, slot) : slotOnPrinter(st, slot);
    return pageTurn(st, pageOffsets(st, side)).box(onSheet);
}

bool rasterise(const State& st, PrinterSurface& printer, const std::shared_ptr<const PixelGrid>& pixels,
               const RasterArgs& a, ScreenScale screen, PrintProgress& progress,
               const std::shared_ptr<const FilePicture>& file)
{
    // The trace is asked once: without it no line is even formatted, card after card.
    const bool trace = st.dbg.on();
    if (trace) {
        putDbg(st, "P_Left = " + fmtInt(a.P_Left) + ", P_Top = " + fmtInt(a.P_Top) + ", P_Width = " +
                       fmtInt(a.P_Width) + ", P_Height = " + fmtInt(a.P_Height) + ", P_X = " + fmtGeneral(a.P_X));
    }
    printer.setScaleTwips();
    const int32_t STX = twipsPerPixel(screen.perPixelX);
    const int32_t STY = twipsPerPixel(screen.perPixelY);
    if (trace) {
        putDbg(st, "STX& = " + fmtInt(STX) + ", STY& = " + fmtInt(STY));
    }
    progress.setBusy(true);

    // Only the pixels the sampling surface has can be drawn: a surface smaller than asked for
    // (a picture too large to sample) draws what it holds and no more.
    const PixelGrid* grid = pixels.get();
    const bool whole = grid != nullptr && grid->width >= 0 && grid->height >= 0 &&
                       grid->colors.size() >= static_cast<size_t>(grid->width) * static_cast<size_t>(grid->height) &&
                       (grid->clear.empty() || grid->clear.size() >= grid->colors.size());
    const int32_t columns = whole ? std::clamp(a.P_Width, 0, grid->width) : 0;
    const int32_t rows = whole ? std::clamp(a.P_Height, 0, grid->height) : 0;

    SquarePicture picture;
    picture.origin = {static_cast<float>(static_cast<double>(a.P_Left) * STX) + a.P_X,
                      static_cast<float>(static_cast<double>(a.P_Top) * STY) + a.P_Y};
    picture.squareWidth = STX;
    picture.squareHeight = STY;
    picture.width = columns;
    picture.height = rows;
    picture.pixels = pixels;
    bool anyDrawn = false;

    // The trace writes three lines a pixel. Without it a row is only looked at until the first
    // square to draw is found; the squares go to the surface as the shared grid, not copied card
    // by card.
    // The row under way is captioned as often as a person can read it, not row by row: a run
    // has rows of every picture on every card.
    const std::string head = "処理中 ( ";
    const std::string of = "/ " + fmtInt(a.P_Height) + "）";
    std::string caption;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t I = a.P_Top + row;
        if (progress.captionDue()) {
            char digits[12];
            const auto written = std::to_chars(digits, digits + sizeof digits, row + 1).ptr;
            caption.assign(head).append(digits, written).append(of);
            progress.setCaption(caption);
        }
        if (trace) {
            for (int32_t column = 0; column < columns; ++column) {
                const int32_t J = a.P_Left + column;
                putDbg(st, "I& = " + fmtInt(I) + ", J& = " + fmtInt(J));
                putDbg(st, "RGBColor& = " + fmtInt(grid->at(column, row)));
                const bool drawn = grid->drawnAt(column, row);
                if (drawn) {
                    putDbg(st, "J& * STX& = " + fmtInt(static_cast<long long>(J) * STX) +
                                   ", I& * STY& = " + fmtInt(static_cast<long long>(I) * STY));
                }
                anyDrawn = anyDrawn || drawn;
            }
        } else {
            for (int32_t column = 0; column < columns && !anyDrawn; ++column) {
                anyDrawn = grid->drawnAt(column, row);
            }
        }
    }
    // One call for the whole picture, so that the surface can send it as one image. The file
    // fills the squares' box whatever the squares show: at the screen's size a fine line may be
    // all but lost that the file still holds. A picture cut to what could be sampled prints its
    // squares: the whole file in the cut box would be squeezed.
    bool drawnSharp = true;
    if (file && columns > 0 && rows > 0 && !grid->cut) {
        drawnSharp = printer.sharpPicture({picture, file});
    } else if (anyDrawn) {
        printer.squares(picture);
    }
    progress.setCaption("");
    progress.setBusy(false);
    return drawnSharp;
}

void PrnEach(const State& st, PrinterSurface& printer, CardView& view, PrintProgress& progress, Side side)
{
    if (st.dbg.on()) {
        putDbg(st, "**** Enter PrnEach StartPos = " + fmtInt(st.StartPos) + ", ColLabel = " + fmtInt(st.ColLabel) +
                       ", RowLabel = " + fmtInt(st.RowLabel));
        putDbg(st, "NextX = " + fmtGeneral(st.NextX) + ", NextY = " + fmtGeneral(st.NextY));
    }

    const TwipsPoint at = slotCorner(st, st.StartPos, 1.5f, 0.5f, side);
    const float x0 = at.x;
    const float y0 = at.y;
    const Face& face = faceOf(st, side);

    withProfileScale(st, printer, [&](PrinterSurface& p) {
        turnSheet(st, p, side);
        printStrings(st, face, p, view, x0, y0);
        printLines(face, p, x0, y0);
        printPictures(st, face, p, view, progress, x0, y0);
        tellNoted(st, view);
        if (st.flgTest == 1) {
            p.endDoc();
        }
    });
}

}  // namespace pomelda
