#include "core/print/print_run.h"

#include "core/base/numbers.h"
#include "core/layout/picture_file.h"
#include "core/layout/sheet_panel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <map>
#include <sys/stat.h>

namespace pomelda {
namespace {

double panelNumber(const Document& st, PanelField f)
{
    return boxNumber(st.panel[f]);
}

// The slots a sheet may have: StartPos counts them in 16 bits.
constexpr int MaxSlots = std::numeric_limits<int16_t>::max() + 1;

}  // namespace

void refreshSheetFromPanel(State& st)
{
    // The same reading as a box's own change handling, value for value; a refresh before a
    // print does not count as a change of the layout.
    const int16_t changed = st.flgChange;
    for (int i = 0; i < PanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        panelChanged(st, f, std::string(st.panel[f]));
    }
    st.flgChange = changed;
    const float nextX = st.WidthLabel + st.GapX;
    const float nextY = st.HeightLabel + st.GapY;
    if (std::isfinite(nextX)) {
        st.NextX = nextX;
    }
    if (std::isfinite(nextY)) {
        st.NextY = nextY;
    }
}

void leaveOutPrinterOffsets(State& st)
{
    st.AdjustX = 0;
    st.AdjustY = 0;
    st.BackAdjustX.reset();
    st.BackAdjustY.reset();
    st.ScaleX = 1;
    st.ScaleY = 1;
    refreshSheetFromPanel(st);
}

std::string sheetCountPrompt(const Document& st)
{
    const double cols = panelNumber(st, PanelField::Col);
    const double rows = panelNumber(st, PanelField::Row);
    return "1面 " + fmtGeneral(static_cast<float>(cols * rows)) + "枚(" + fmtGeneral(static_cast<float>(cols)) + "×" +
           fmtGeneral(static_cast<float>(rows)) + ")を";
}

int sheetsToPrint(std::string_view text)
{
    // A count beyond 16 bits prints nothing rather than tens of thousands of sheets.
    const std::optional<int16_t> count = roundToInt16(boxNumber(text) - 1);
    if (!count) {
        return 0;
    }
    const int sheets = *count + 1;
    return sheets >= 1 && sheets <= MaxSheets ? sheets : 0;
}

int slotsPerSheet(const Document& st)
{
    if (st.ColLabel <= 0 || st.RowLabel <= 0) {
        return 0;
    }
    return std::min(MaxSlots, st.ColLabel * st.RowLabel);
}

std::string printTitle(const std::string& layout)
{
    return layout.empty() ? std::string("Pomelda") : layout;
}

std::string sheetTitle(const std::string& layout, int sheet, int sheets)
{
    return printTitle(layout) + " " + fmtInt(sheet) + "/" + fmtInt(sheets);
}

std::string sheetProgressCaption(int sheet, int card, int cards)
{
    return fmtInt(sheet) + " 枚目 (" + fmtInt(card) + "/" + fmtInt(cards) + ")";
}

namespace {

// The run over `sheets` sheets, each one document of the pages `pages` (the faces in the order
// they print), every slot of each page through PrnEach.
bool runPages(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress, int sheets,
              const std::vector<Side>& pages, const RunHooks& hooks, bool quiet, const SheetRange& range = {})
{
    st.flgTest = 0;
    const int slots = slotsPerSheet(st);
    // A sheet without slots prints nothing: no empty documents go to the printer.
    if (sheets < 1 || slots == 0) {
        return true;
    }
    const auto show = [&](const std::function<void(const std::string&)>& hook, const std::string& text) {
        if (!quiet && hook) {
            hook(text);
        }
    };
    if (!quiet) {
        printer.setPortrait();
    }
    const int total = range.total > 0 ? range.total : sheets;
    for (int k = 1; k <= sheets; ++k) {
        const int sheet = range.first + k;  // of the whole run, from 1
        printer.setTitle(sheetTitle(st.XNameQrn, sheet, total));
        for (size_t page = 0; page < pages.size(); ++page) {
            const Side side = pages[page];
            if (page > 0) {
                printer.newPage();
            }
            for (int j = 0; j < slots; ++j) {
                // A slot the run leaves empty prints nothing.
                if (range.cardAt && !range.cardAt(sheet - 1, j, side)) {
                    continue;
                }
                show(hooks.sheetCaption, sheetProgressCaption(sheet, j + 1, slots));
                show(hooks.slotCaption, std::string("/").append(fmtInt(j + 1)));
                st.StartPos = static_cast<int16_t>(j);
                // A test print started while the run waits on the window would end the page early.
                st.flgTest = 0;
                PrnEach(st, printer, faces.of(side), progress, side);
                if (hooks.stopRequested && hooks.stopRequested()) {
                    // The cards printed so far make the sheet's last page: it is ended, not dropped.
                    show(hooks.slotCaption, "");
                    printer.endDoc();
                    return false;
                }
            }
        }
        show(hooks.slotCaption, "");
        printer.endDoc();
    }
    return true;
}

}  // namespace

bool printSheetRange(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress, int sheets,
                     PrintSides sides, const RunHooks& hooks, bool quiet, const SheetRange& range)
{
    switch (sides) {
    case PrintSides::Front: return runPages(st, printer, faces, progress, sheets, {Side::Front}, hooks, quiet, range);
    case PrintSides::Back: return runPages(st, printer, faces, progress, sheets, {Side::Back}, hooks, quiet, range);
    case PrintSides::Both: break;
    }
    printer.setTwoSided(true);
    // The printer is given back its own sides however the run ends.
    struct OneSidedAfter {
        PrinterSurface& p;
        ~OneSidedAfter() { p.setTwoSided(false); }
    } after{printer};
    return runPages(st, printer, faces, progress, sheets, {Side::Front, Side::Back}, hooks, quiet, range);
}

bool printRun(State& st, PrinterSurface& printer, CardView& view, PrintProgress& progress, int sheets,
              const RunHooks& hooks, bool quiet)
{
    return runPages(st, printer, CardFaces{view, view}, progress, sheets, {Side::Front}, hooks, quiet);
}

PrintSides sidesOf(const Document& doc, PrintSides asked)
{
    return asked == PrintSides::Both && !hasBack(doc) ? PrintSides::Front : asked;
}

bool printRun(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress, int sheets,
              PrintSides sides, const RunHooks& hooks, bool quiet)
{
    if (sides == PrintSides::Front) {
        return printRun(st, printer, faces.front, progress, sheets, hooks, quiet);
    }
    return printSheetRange(st, printer, faces, progress, sheets, sides, hooks, quiet, SheetRange{});
}

namespace {

// Whether a card of `slot` (every slot of the page when below 0) on the page of `side` lands
// on the paper.
bool anyCardOnPage(const State& st, PrinterSurface& printer, int slot, Side side)
{
    const TwipsRect paper = printer.printableArea();
    // A printer that has no page to tell of (no device at all) fails the print on its own.
    if (!(paper.width > 0 && paper.height > 0)) {
        return true;
    }
    const auto onPaper = [&](int n) {
        const TwipsRect card = slotOnPage(st, n, side);
        // The scales move a card's corner about the drawing origin; its size stays.
        const float left = card.left * st.ScaleX;
        const float top = card.top * st.ScaleY;
        return left <= paper.right() && left + card.width >= paper.left && top <= paper.bottom() &&
               top + card.height >= paper.top;
    };
    if (slot >= 0) {
        return onPaper(std::min(slot, MaxSlots - 1));
    }
    const int slots = slotsPerSheet(st);
    for (int n = 0; n < slots; ++n) {
        if (onPaper(n)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool anyCardOnPaper(const State& st, PrinterSurface& printer, int slot)
{
    return anyCardOnPage(st, printer, slot, Side::Front);
}

bool anyCardOnPaper(const State& st, PrinterSurface& printer, PrintSides sides, int slot)
{
    const bool front = sides != PrintSides::Back && anyCardOnPage(st, printer, slot, Side::Front);
    return front || (sides != PrintSides::Front &&
                     anyCardOnPage(st, printer, slot < 0 ? slot : backingSlot(st, slot), Side::Back));
}

std::vector<MissingPicture> missingPictures(const State& st, const CardView& view,
                                            const std::function<std::string(const std::string&)>& pathOf, Side side)
{
    const Face& face = faceOf(st, side);
    // A file named by many items is looked up once.
    std::map<std::string, bool> missing;
    const auto isMissing = [&](const std::string& name) {
        const auto known = missing.find(name);
        if (known != missing.end()) {
            return known->second;
        }
        const std::string path = name.starts_with('/') ? name : pathOf ? pathOf(name) : st.folder + "/" + name;
        struct stat info {};
        // Missing as the picture reader sees it: no entry of that name, or no folder on its way.
        const bool gone = ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
        missing.emplace(name, gone);
        return gone;
    };
    std::vector<MissingPicture> out;
    for (int i = 0; i < face.NumPic && static_cast<size_t>(i) < face.DataPic.size(); ++i) {
        if (!view.pictureShown(i)) {
            continue;
        }
        const std::string& name = face.DataPic[static_cast<size_t>(i)].Name;
        const std::string file = pictureFileOf(name);
        if (file.find('\0') == std::string::npos && isMissing(file)) {
            out.push_back({i + 1, file, side});
        }
    }
    return out;
}

std::string pictureItemName(int item, Side side)
{
    return std::string(side == Side::Back ? "裏画像" : "画像") + fmtInt(item);
}

std::string missingPicturesMessage(const std::vector<MissingPicture>& missing)
{
    std::string text = "次の画像のファイルがみつかりません。画面に表示されているとおりに印刷します。";
    const size_t named = std::min(missing.size(), static_cast<size_t>(MaxMissingNamed));
    for (size_t n = 0; n < named; ++n) {
        text += "\r\n" + pictureItemName(missing[n].item, missing[n].side) + "：" + missing[n].file;
    }
    if (missing.size() > named) {
        text += "\r\nほか " + fmtInt(static_cast<long long>(missing.size() - named)) + " 件";
    }
    return text;
}

Miniature buildMiniature(const Document& st, float dialogWidth, float dialogHeight)
{
    const double cols = panelNumber(st, PanelField::Col);
    const double rows = panelNumber(st, PanelField::Row);
    const double cardWidth = panelNumber(st, PanelField::Width);
    const double cardHeight = panelNumber(st, PanelField::Height);
    // Slot i stands in column i mod columns and row i \ columns, columns as a whole number.
    const std::optional<int16_t> wholeCols = roundToInt16(cols);
    if (!wholeCols || *wholeCols <= 0 || !(rows > 0) || !(cardWidth > 0) || !(cardHeight > 0)) {
        return {};
    }
    Miniature m;
    m.WidthShp = static_cast<float>(dialogWidth * 0.8 / cols);
    m.HeightShp = static_cast<float>(m.WidthShp * cardHeight / cardWidth);
    if (!std::isfinite(m.WidthShp) || !std::isfinite(m.HeightShp)) {
        return {};
    }
    const double last = cols * rows - 1;
    const int count = last >= MaxSlots ? MaxSlots : roundToInt16(last).value_or(-1) + 1;
    m.Shp1.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const float top = static_cast<float>((i / *wholeCols) * m.HeightShp + 0.078 * dialogHeight);
        const float left = static_cast<float>((i % *wholeCols) * m.WidthShp + 0.09 * dialogWidth);
        m.Shp1.push_back({left, top, m.WidthShp, m.HeightShp});
    }
    return m;
}

int chooseSlot(const State& st, const Miniature& m, TwipsPoint p)
{
    putDbg(st, "WidthShp = " + fmtGeneral(m.WidthShp) + ", HeightShp = " + fmtGeneral(m.HeightShp));
    for (size_t n = 0; n < m.Shp1.size(); ++n) {
        const TwipsRect& r = m.Shp1[n];
        const std::string i = fmtInt(static_cast<long long>(n));
        putDbg(st, "X = " + fmtGeneral(p.x) + ", Shp1(" + i + ").Left = " + fmtGeneral(r.left) +
                       ", Y = " + fmtGeneral(p.y) + ", Shp1(" + i + ").Top = " + fmtGeneral(r.top));
        // The first slot that holds the point: on a shared edge, the lower-numbered one.
        if (r.left <= p.x && p.x <= r.left + m.WidthShp && r.top <= p.y && p.y <= r.top + m.HeightShp) {
            putDbg(st, "StartPos = " + i);
            return static_cast<int>(n);
        }
    }
    return -1;
}

void testPrint(State& st, PrinterSurface& printer, CardView& view, PrintProgress& progress, int slot)
{
    st.StartPos = static_cast<int16_t>(std::clamp(slot, 0, MaxSlots - 1));
    printer.setTitle(printTitle(st.XNameQrn));
    printer.setHighQuality();
    printer.setPortrait();
    // The page ends with this card, whichever print command was started last.
    st.flgTest = 1;
    PrnEach(st, printer, view, progress);
}

void testPrint(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress, int slot,
               PrintSides sides)
{
    if (sides == PrintSides::Front) {
        testPrint(st, printer, faces.front, progress, slot);
        return;
    }
    const int16_t front = static_cast<int16_t>(std::clamp(slot, 0, MaxSlots - 1));
    const bool both = sides == PrintSides::Both;
    if (both) {
        printer.setTwoSided(true);
    }
    printer.setTitle(printTitle(st.XNameQrn));
    printer.setHighQuality();
    printer.setPortrait();
    if (both) {
        st.StartPos = front;
        st.flgTest = 0;
        PrnEach(st, printer, faces.front, progress, Side::Front);
        printer.newPage();
    }
    // The back in the slot of the back page that lies behind the chosen one; its card ends the
    // document.
    st.StartPos = static_cast<int16_t>(std::clamp(backingSlot(st, front), 0, MaxSlots - 1));
    st.flgTest = 1;
    PrnEach(st, printer, faces.back, progress, Side::Back);
    st.StartPos = front;
    if (both) {
        printer.setTwoSided(false);
    }
}

}  // namespace pomelda
