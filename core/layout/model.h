#pragma once
// The one in-memory document and the program's state around it. Field names follow the
// vocabulary everybody on the project uses (DataStr, NumStr, yy0, flgChange...).
//
// Units: string items and the sheet in millimetres; picture and line geometry in twips of the
// main window's client area. Yes/no fields hold -1 and 0.

#include "core/base/debuglog.h"
#include "core/base/platform.h"
#include "core/base/textfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pomelda {

struct StrItem {
    friend bool operator==(const StrItem&, const StrItem&) = default;
    float Top = 0;
    float Left = 0;
    float Width = 0;
    int16_t FontSize = 0;
    std::string FontName;
    int16_t FontBold = 0;
    int16_t FontItalic = 0;
    std::string Caption;
    int32_t Color = 0;
    int16_t AlignType = 0;
    int16_t AlignTargetType = 0;
    int16_t AlignTargetNo = 0;
    float AlignDistance = 0;
    int16_t Deleted = 0;
    // Written top to bottom (縦書き) from the string's top-left corner, and with numbers of one or
    // two digits standing upright side by side in its column (縦中横). Yes/no, written only when on.
    int16_t Vertical = 0;
    int16_t UprightNumbers = 0;
};

struct PicItem {
    friend bool operator==(const PicItem&, const PicItem&) = default;
    float Top = 0;
    float Left = 0;
    float Height = 0;
    float Width = 0;
    std::string Name;
    int16_t AlignType = 0;
    int16_t AlignTargetType = 0;
    int16_t AlignTargetNo = 0;
    float AlignDistance = 0;
    int16_t Deleted = 0;
};

struct LinItem {
    friend bool operator==(const LinItem&, const LinItem&) = default;
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    int16_t Width = 0;
    int32_t Color = 0;
    int16_t AlignType = 0;
    int16_t AlignTargetType = 0;
    int16_t AlignTargetNo = 0;
    float AlignDistance = 0;
    int16_t Deleted = 0;
};

struct BarItem {
    friend bool operator==(const BarItem&, const BarItem&) = default;
    float Top = 0;
    float Left = 0;
    float Height = 0;
    int16_t Kind = 0;
    int16_t Digits = 0;
    int16_t HRI = 0;
    std::string OutputColumn;
    int16_t Deleted = 0;
};

// The eight boxes of the sheet settings panel, in the order Enter cycles through them.
enum class PanelField { TopMargin, LeftMargin, Width, Height, GapY, GapX, Col, Row };
inline constexpr int PanelFieldCount = 8;

// The texts of the sheet settings panel as the user typed them. The window keeps them in step
// with its boxes; the layout writer saves some of them text for text.
struct PanelTexts {
    std::string text[PanelFieldCount];
    friend bool operator==(const PanelTexts&, const PanelTexts&) = default;
    std::string& operator[](PanelField f) { return text[static_cast<int>(f)]; }
    const std::string& operator[](PanelField f) const { return text[static_cast<int>(f)]; }
};

// A sheet of paper as it lies in the printer, in mm.
struct Paper {
    std::string name;
    float width = 0;
    float height = 0;
    friend bool operator==(const Paper&, const Paper&) = default;
};

// The paper of a layout that names none: every layout before papers were remembered is on it.
inline Paper a4Paper()
{
    return {"A4", 210, 297};
}

// The two faces of the card. The front is the card as every layout has it; the back (裏面) is
// empty until the user designs it.
enum class Side : int16_t { Front = 0, Back = 1 };

// The items of one face of the card. Each array holds at least as many elements as its count;
// an emptied one holds exactly two zeroed elements. Barcodes belong to the front alone: a back
// face's barcode array stays empty.
struct Face {
    std::vector<StrItem> DataStr = std::vector<StrItem>(2);
    std::vector<PicItem> DataPic = std::vector<PicItem>(2);
    std::vector<LinItem> DataLin = std::vector<LinItem>(2);
    std::vector<BarItem> DataBar = std::vector<BarItem>(2);
    int16_t NumStr = 0;
    int16_t NumPic = 0;
    int16_t NumLin = 0;
    int16_t NumBar = 0;

    friend bool operator==(const Face&, const Face&) = default;
};

// The layout itself: its items, their counts, the sheet settings and the panel texts, as a
// layout file holds them and as undo takes them back. A value: it can be copied and compared.
//
// The face being designed lives in the document's own item arrays (DataStr, DataPic, DataLin),
// so that everything that works on the card works on the face shown; the other face waits in
// `otherFace`. showSide() exchanges them.
struct Document : Face {
    // The face whose items are in the arrays above, and the other one's items.
    Side shownSide = Side::Front;
    Face otherFace;

    // Sheet settings (mm). TopMargin and LeftMargin are the panel texts; yy0 and xx0 are the
    // margins net of the printer offsets.
    PanelTexts panel;
    float yy0 = 0;
    float xx0 = 0;
    float WidthLabel = 0;
    float HeightLabel = 0;
    int16_t ColLabel = 0;
    int16_t RowLabel = 0;
    float GapX = 0;
    float GapY = 0;
    float NextX = 0;
    float NextY = 0;
    // The paper the sheet is printed on: the paper of the card-stock preset it was chosen from.
    Paper paper = a4Paper();
    // The sheet is held turned a quarter, its long side across (a sheet of upright cards): its
    // margins, columns and rows are measured on the paper so held, and the printer, which takes
    // the paper upright, is sent the sheet turned onto the page.
    bool Landscape = false;
    // The merge table the layout prints from (差し込みファイル), as the layout file keeps it:
    // relative to the layout's folder when it lies in it (rememberedTablePath), else absolute.
    // Empty for none: the layout prints its strings as they stand.
    std::string MergeFile;

    friend bool operator==(const Document&, const Document&) = default;
};

// The printer profile in use: its name, its offsets (mm) and its scales. A printer that prints a
// little too wide or too narrow is corrected by scaling every printed position about the drawing
// origin: 1 prints as drawn.
struct PrinterOffsets {
    float AdjustY = 0;
    float AdjustX = 0;
    // The offsets of the back page of the printer (a duplex unit, or a sheet turned by hand),
    // when the profile has them: measured on the back as the user sees it.
    std::optional<float> BackAdjustY;
    std::optional<float> BackAdjustX;
    float ScaleX = 1;
    float ScaleY = 1;
    std::string XNamePrn;
};

// How the layout is being worked on: its name and whether it has changed since it was read or
// written, the item being edited, the mouse work on the card, and the modes of the dialogs.
struct EditState {
    std::string XNameQrn;
    int16_t flgChange = 0;
    int16_t flgFin = 0;

    int16_t SelectedKind = 0;
    int16_t SelectedStr = 0;
    int16_t SelectedPic = 0;
    int16_t SelectedLin = 0;
    int16_t ModeInpStr = 0;
    int16_t flgTest = 0;     // 1 while a test print is under way
    int16_t StartPos = 0;    // the slot the composer prints next, from 0, row by row
    int16_t InpNumMode = 0;  // the number dialog's mode: 1 alignment distance, else sheet count
    int16_t AlignMode = 0;   // the alignment that waits for its distance: 1 left, 2 right
    int16_t stsLine = 0;
    // The mouse work on the card. The pointer shape is one setting for the whole application and
    // also the mode the next press takes: 0 arrow, 5 move, 6 line end, 7 height, 9 width.
    int16_t MousePointer = 0;
    int16_t CurrStr = 0;  // the string last under the pointer or pressed
    int16_t CurrPic = 0;  // the picture last under the pointer or pressed
    int16_t CurrLin = 0;  // the line the last successful line hit test found
    int16_t flgDrag = 0;  // 1 while a string or picture is dragged
    // The pointer at the press: relative to the pressed string or picture, or in the client area
    // for a line, where a whole-line move takes it on at every step.
    float DragX = 0;
    float DragY = 0;
    int16_t EdgeX = 0;        // the side edge a press on a picture grabbed: 1 left, 2 right, 0 neither
    int16_t EdgeY = 0;        // 1 the top edge, 2 the bottom edge
    bool flgNearEnd = false;  // the last line hit found the end point (x2, y2) rather than the start
    int16_t flgMoveLin = 0;   // 1 while CurrLin is moved whole
    float FixX = 0;           // the end that stays put while an end of CurrLin is dragged
    float FixY = 0;
    float MovX = 0;  // the end that follows the pointer
    float MovY = 0;

    // Names found by the two choosers when their lists were last opened.
    std::vector<std::string> FNameQrn;
    int16_t NumFile = 0;
    std::vector<std::string> FNamePrn;
    int16_t NumPrn = 0;
};

// Where the program keeps its files and how it reaches the desktop and the trace.
struct Environment {
    // The program's folder, where every file of the program lives.
    std::string folder = ".";
    Platform* ui = &Platform::silent();  // never null
    bool programEnded = false;           // set by endProgram(): nothing more may run
    int16_t FlgDbg = 0;
    DebugLog dbg;
    // Pictures print from their files at the printer's resolution rather than as the squares of
    // their screen pixels: the settings file's fourth line, off unless it is there.
    bool SharpPictures = false;
    WriteFaults* writeFaults = nullptr;  // tests only

    // Path of a file of the program's folder, by its bare name.
    std::string path(const std::string& name) const { return folder + "/" + name; }
};

// The whole program's state, in its four parts. Code that only reads a part takes that part.
struct State : Document, PrinterOffsets, EditState, Environment {};

// Appends one line to the debug log when it is on.
inline void putDbg(const Environment& st, std::string_view text)
{
    st.dbg.put(text);
}

// A margin net of the printer's offset (yy0 = margin - AdjustY, xx0 = margin - AdjustX), or
// nothing when the difference overflows single precision: such a margin is not stored.
inline std::optional<float> netMargin(float margin, float offset)
{
    const float net = margin - offset;
    if (!std::isfinite(net)) {
        return std::nullopt;
    }
    return net;
}

// Ends the program through the desktop and records that it has ended, so that every caller
// up the chain can tell by asking the state.
inline void endProgram(State& st)
{
    st.programEnded = true;
    st.ui->endProgram();
}

// Puts the items of `side` in the document's arrays, and the other face's in otherFace; nothing
// when that face is shown already. Barcodes stay where they are.
void showSide(Document& d, Side side);

// The string, picture and line items of `side` as they stand, whichever face is shown. Their
// barcode arrays mean nothing: the front's barcodes are the document's own whichever is shown.
Face& faceOf(Document& d, Side side);
const Face& faceOf(const Document& d, Side side);

// Whether the back of the card has an item that is not deleted: a layout without one prints and
// is written as a layout of one face.
bool hasBack(const Document& d);

// Empties the string, picture and line items, and the barcode items too with `withBarcodes`:
// each array becomes two zeroed elements and its count 0, on both faces, and the front is
// shown. Nothing else changes. A load empties all four kinds; clrData the three that are shown.
void emptyItems(State& st, bool withBarcodes);

// Empties the string, picture and line items, traced. Barcode items, the sheet settings, the
// names and the flags stay as they are. The preview hides its elements itself.
void clrData(State& st);

// Grows an item array so that it holds element `index`, keeping its contents. Growth is
// geometric, so reading a file with many items stays linear.
template <class T>
void ensureElement(std::vector<T>& v, size_t index)
{
    if (v.size() <= index) {
        if (v.capacity() <= index) {
            v.reserve(std::max(index + 1, v.capacity() * 2));
        }
        v.resize(index + 1);
    }
}

}  // namespace pomelda
