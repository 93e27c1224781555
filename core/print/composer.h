#pragma once
// The sheet composer PrnEach and the picture rasteriser: the card drawn once on the printer in
// one slot of the sheet, and a picture drawn as the squares of its on-screen pixels.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "core/print/printer_surface.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pomelda {

// What the card preview shows, as the composer needs it.
class CardView {
public:
    virtual ~CardView() = default;
    // The card rectangle Shp0, in twips of the client area.
    virtual TwipsRect card() const = 0;
    // Twips per screen pixel.
    virtual ScreenScale screen() const = 0;
    // The text the card shows for string item i.
    virtual std::string shownText(int i) const = 0;
    // Whether picture item i is shown on the card, and its box in twips of the client area.
    virtual bool pictureShown(int i) const = 0;
    virtual TwipsRect pictureBox(int i) const = 0;
    // The pixels of picture item i as the card shows it, stretched to `width` x `height`
    // screen pixels: the rasteriser's sampling surface. A view lives for one run and samples
    // each picture once a size, so every card of the run is given the same grid; never null.
    virtual std::shared_ptr<const PixelGrid> picturePixels(int i, int32_t width, int32_t height) = 0;
    // The file picture item i shows, for a print of sharp pictures; null when it shows none of
    // its own (no file named, or one that cannot be read), and then its squares print.
    virtual std::shared_ptr<const FilePicture> pictureFile(int) { return nullptr; }

    // What the composer has to tell the user about a picture item. Each is told once a run: a
    // run of a thousand items of one picture says it in one message, naming the items.
    enum class Word {
        Cut,          // too large to sample whole: its top-left part prints
        Unprintable,  // too large to sample at all: nothing of it prints
        NotSharp,     // beyond what the printer writes of files in a run: its squares print
    };
    struct Noted {
        Word word;
        int item;          // from 0
        std::string file;  // the name the item gives its file
    };
    // Notes `word` for picture item `item` naming `file`, unless it was noted before in this run
    // (NotSharp: for any item of that file, since the printer stops drawing the file itself).
    void note(Word word, int item, const std::string& file);
    // What was noted since the last call, in the order noted.
    std::vector<Noted> takeNoted();

private:
    std::set<std::pair<Word, int>> toldItems_;
    std::set<std::string> notSharpFiles_;
    std::vector<Noted> noted_;
};

// The one message that tells `noted`: a line for each word and file, naming its items as the
// layout counts them (the first MaxNamedItems, then how many more). Empty for nothing noted.
inline constexpr size_t MaxNamedItems = 10;
std::string pictureWordsMessage(const std::vector<CardView::Noted>& noted);

// What a long print shows while it runs: the progress caption (lblCount of the main window) and
// the busy pointer. A print from the window runs on a thread of its own, so the window needs no
// turns from it.
class PrintProgress {
public:
    using Clock = std::chrono::steady_clock;
    // A caption that changes faster than this cannot be read: a run's progress is captioned at
    // most this often.
    static constexpr Clock::duration CaptionInterval = std::chrono::milliseconds(100);

    virtual ~PrintProgress() = default;
    virtual void setCaption(const std::string& text) = 0;
    virtual void setBusy(bool busy) = 0;

    // Whether the run's progress is worth captioning now: the first time, and then once
    // CaptionInterval has passed since the last time it was. A caption that ends a step (the
    // empty one after a picture) is set whatever this says, so that the last state always shows.
    virtual bool captionDue()
    {
        const Clock::time_point t = now();
        if (lastCaption_ && t - *lastCaption_ < CaptionInterval) {
            return false;
        }
        lastCaption_ = t;
        return true;
    }

protected:
    virtual Clock::time_point now() const { return Clock::now(); }

private:
    std::optional<Clock::time_point> lastCaption_;
};

// The progress of a print that nobody watches: the batch output, benchmarks, tests. Its
// captions are never worth making.
class QuietProgress : public PrintProgress {
public:
    void setCaption(const std::string&) override {}
    void setBusy(bool) override {}
    bool captionDue() override { return false; }
};

struct RasterArgs {
    int32_t P_Left = 0;    // screen pixels
    int32_t P_Top = 0;     // screen pixels
    int32_t P_Width = 0;   // screen pixels
    int32_t P_Height = 0;  // screen pixels
    float P_X = 0;         // printer twips added to every horizontal position
    float P_Y = 0;         // printer twips added to every vertical position
};

// Draws `pixels` (P_Width x P_Height) as squares of one screen pixel's size in twips, light grey
// and the card's show-through left out, with the progress caption of the row under way whenever
// the progress finds a caption due, and the empty caption at the end. Given the picture's
// `file`, the surface is handed the file for the squares' box instead. False when the surface
// would not draw the file (beyond what it writes of files in a run) and printed the squares in
// its place.
bool rasterise(const State& st, PrinterSurface& printer, const std::shared_ptr<const PixelGrid>& pixels,
               const RasterArgs& args, ScreenScale screen, PrintProgress& progress,
               const std::shared_ptr<const FilePicture>& file = nullptr);

// Where slot `slot` of the sheet lies on the printer, before the profile's scales: the pre-cut
// card's top-left corner in twips from the drawing origin (the sheet's margins net of the
// printer's offsets, then one pitch a column and a row) and the card's size. The composer
// places a card's contents from this corner, 1.5 mm to the right and 0.5 mm down.
TwipsRect slotOnPrinter(const State& st, int slot);

// The back page (裏面) is laid out for a turn of the sheet about its long edge: the card of
// column c on the front is backed by the card of column (columns - 1 - c) on the back page, in
// the same row. This is that slot, counted row by row as every slot is; the rule is its own
// inverse, so it also gives the front slot a back slot backs. A sheet of no columns is one column.
// On a paper wider than it is high the long edge runs across: the row r is backed by the row
// (rows - 1 - r), in the same column.
int backingSlot(const Document& st, int slot);

// Where slot `slot` of the back page lies on the printer, before the profile's scales: the
// mirror of its backing front slot on the paper. On the paper, as the user sees the back, its
// left edge is the paper's width less the front card's right edge (both from the paper's own
// edges: the front's offsets are added back to its place), its top the front card's (on a paper
// wider than it is high: its top the paper's height less the front card's bottom edge, its left
// edge the front card's); it is then taken to the back page's drawing origin by the back offsets
// (BackAdjustX/Y), or by the front's where the profile has none of its own. The card's size
// stays, and the items on it are placed from its top-left corner as on the front: they are not
// mirrored. On a sheet held turned this is the place on the sheet, before its turn.
TwipsRect backSlotOnPrinter(const State& st, int slot);

// The offsets of the page of `side` as the printer takes it: the front's, or the back page's own
// where the profile has them (the front's where it has none).
PrinterOffsets pageOffsets(const State& st, Side side);

// Gives `printer` the turn of the sheet onto the page of `side` (page_turn.h), with that page's
// offsets: none for a sheet held upright, a quarter for one held turned. Every print of the
// sheet's cards or slots gives it before it draws, through the profile's scales.
void turnSheet(const State& st, PrinterSurface& printer, Side side = Side::Front);

// The pre-cut card of slot `slot` where it lands on the page of `side`, before the profile's
// scales: slotOnPrinter (or backSlotOnPrinter) turned with the sheet.
TwipsRect slotOnPage(const State& st, int slot, Side side = Side::Front);

// How far the card of slot `slot` lies from the card of slot 0 on the printer, before the
// profile's scales: the composer places every mark of a card from its slot's corner. The back
// page's slots lie from its slot 0 as the front's do from theirs.
TwipsPoint slotShift(const State& st, int slot, Side side = Side::Front);

// Whether the first `slots` slots of the sheet print alike: each slot's card the same picture as
// slot 0's, moved by its slotShift (and the profile's scales). So it is while every place stays
// well inside what single precision and the printer's coordinates hold, so that the composer's
// sums and the surface's clamping treat every slot the same, and every line is level, or not,
// in every slot alike (a line whose ends differ by a hair may round to level in one row only).
// `side` is the face whose items are looked at and the page whose slots are.
bool slotsPrintAlike(const State& st, const CardView& view, int slots, Side side = Side::Front);

// Draws the card at slot st.StartPos: strings, then lines, then pictures. Ends the document when
// st.flgTest is 1. Changes nothing in the model. `side` says which face's items are drawn
// (faceOf, whichever face the document shows; `view` must show that face) and on which page's
// slot: the front's as it always was, or the back page's (backSlotOnPrinter).
void PrnEach(const State& st, PrinterSurface& printer, CardView& view, PrintProgress& progress,
             Side side = Side::Front);

}  // namespace pomelda
