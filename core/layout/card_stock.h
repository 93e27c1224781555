#pragma once
// Card-stock presets: the geometry of common pre-cut sheets, which fill the eight boxes of the
// sheet settings panel at one choice. A preset is geometry only (the paper, the margins from the
// paper's corner, the card, the gaps and the counts); where a printer actually puts its drawing
// origin stays with the printer profile.
//
// Two files hold them, one preset a line, "NAME=PAPER,PAPERWIDTH,PAPERHEIGHT,TOP,LEFT,WIDTH,
// HEIGHT,GAPY,GAPX,COLUMNS,ROWS" (mm, the boxes in the panel's order): the list that ships with
// the program, read where it is installed so that an upgrade brings its new sheets, and the
// user's own list in the program's folder, which no install ever writes.

#include "core/base/platform.h"
#include "core/layout/model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

// The papers a user's own sheet can be on, in the order the dialog offers them (A4 first). A
// sheet of vertical cards lies across the paper, hence the papers turned as well.
const std::vector<Paper>& knownPapers();

// A layout's paper as its file holds it (the value of PaperKey): the name of a known paper, or
// NAME,WIDTH,HEIGHT (mm) for another; nothing for a value that names no paper.
std::optional<Paper> paperFromText(std::string_view text);
std::string paperText(const Paper& p);

struct CardStock {
    std::string name;
    Paper paper;
    // The eight boxes, gross margins as the panel shows them (from the paper's corner).
    float TopMargin = 0;
    float LeftMargin = 0;
    float WidthLabel = 0;
    float HeightLabel = 0;
    float GapY = 0;
    float GapX = 0;
    int16_t ColLabel = 0;
    int16_t RowLabel = 0;
    friend bool operator==(const CardStock&, const CardStock&) = default;
};

// The shipped list (read from the shipped files) and the user's own (in the program's folder).
inline constexpr const char* ShippedStockName = "CardStock";
inline constexpr const char* OwnStockName = "MyCardStock";
inline constexpr const char* StockExt = ".txt";

// One line of a list file, or nothing for a comment, a blank or a damaged line: not
// NAME=eleven fields, a number that is not one, a paper, card or count of no size, or a
// negative margin or gap.
std::optional<CardStock> parseCardStockLine(std::string_view line);
// The line a preset is written as.
std::string cardStockLine(const CardStock& s);

// The most presets one list file gives the chooser. A list is read in time that grows with its
// length alone, but a chooser of many thousand names helps nobody, and each change of the panel
// looks for the preset it shows.
inline constexpr size_t MaxCardStocks = 3000;

// The presets of a list file's bytes (code page 932) in their order; damaged lines and a second
// preset of a name already listed are skipped, and so is every preset past the first
// MaxCardStocks, counted in `leftOut` when it is given. A missing or unreadable file has none.
std::vector<CardStock> parseCardStocks(std::string_view bytes, size_t* leftOut = nullptr);
std::vector<CardStock> readCardStockFile(const std::string& path, size_t* leftOut = nullptr);

// The shipped presets first, then the user's own.
struct CardStockList {
    std::vector<CardStock> stocks;
    size_t shipped = 0;  // how many of them came with the program
    // The presets of each file that were not kept, past MaxCardStocks.
    size_t shippedLeftOut = 0;
    size_t ownLeftOut = 0;
    // Whether the user's own list holds as many presets as a list gives the chooser, so that
    // one more would not be shown.
    bool ownFull() const { return stocks.size() - shipped >= MaxCardStocks; }
};
// Reads both lists: the shipped one from `shippedFolder`, the user's own from `ownFolder`.
CardStockList readCardStocks(const std::string& shippedFolder, const std::string& ownFolder);
// Empty when every preset of both files was kept; otherwise the one message that tells, for each
// file, how many presets were read and how many were left out.
std::string leftOutMessage(const CardStockList& list);
// What 台紙登録 says when the user's own list is full.
std::string ownListFullMessage();

// How far the slots of a preset reach past its paper, in mm (0 when they stay on it).
struct Overhang {
    double across = 0;
    double down = 0;
    bool fits() const { return across <= 0 && down <= 0; }
};
Overhang overhang(const CardStock& s);
// Empty when the slots fit on the paper; otherwise the message that refuses the preset, saying
// by how much it is too wide and/or too long: in mm, or, by as much as the paper or more, as
// more than the paper's width or height.
std::string fitMessage(const CardStock& s);

// Empty when the window can hold the preset's card; otherwise the message that refuses it. The
// card must fit the preview as the width and height boxes allow (MaxCardWidth x MaxCardHeight).
std::string cardSizeMessage(const CardStock& s);

// Whether the preset's sheet is held turned: a paper that lies across (wider than tall, as for
// upright cards) goes into the printer upright all the same, and the sheet is turned onto it.
bool heldTurned(const CardStock& s);

// The text a preset puts into box `f`.
std::string stockBoxText(const CardStock& s, PanelField f);

// The sheet the panel shows, as a preset named `name` on `paper`: each box read by the panel's
// number rule, the counts rounded half to even. Nothing when a count does not fit 16 bits.
std::optional<CardStock> stockFromPanel(const PanelTexts& panel, const std::string& name, const Paper& paper);
// Whether the panel shows exactly the sheet of preset `s`.
bool panelShows(const PanelTexts& panel, const CardStock& s);

// Why `name` cannot name a new preset of `list` (empty: it can): empty, an "=" (which ends the
// name in the file), a leading apostrophe (a comment), a line break, or a name already listed.
// Blanks at both ends do not count.
std::string stockNameProblem(std::string_view name, const std::vector<CardStock>& list);
// Why a sheet cannot be kept as a preset at all (empty: it can): no card, no slot or a negative
// margin or gap, or slots off its paper.
std::string stockProblem(const CardStock& s);

// Adds `s` at the end of the user's own list in `folder`, keeping every line already there byte
// for byte. Characters that Shift_JIS cannot hold are asked about first. A failure is reported
// through `ui`; true when the list was written.
bool addOwnCardStock(Platform* ui, const std::string& folder, const CardStock& s, WriteFaults* faults = nullptr);

}  // namespace pomelda
