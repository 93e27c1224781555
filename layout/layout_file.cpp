/*
 * Turns the lines of a .qrn layout file into the fields of State and back. Loading starts in
 * ReadXX, which empties the items, reads the lines and passes them through loadLayoutLines to
 * setPara; that picks a section by the line's first characters and hands item lines to the
 * section's own setter. Saving goes the other way: layoutLines renders the state and WriteXX
 * encodes and writes the result. Both directions rest on the same key tables, whose order is the
 * contract between the case numbers of the setters and the value arrays of layoutLines. A value
 * that fails its rule mostly leaves the field as it was.
 */
#include "layout/layout_file.h"

#include "common/numbers.h"
#include "common/save_text.h"
#include "common/text.h"

#include <cerrno>

namespace pomelda {
namespace {

// Exact, case-sensitive search that gives the position of the first match, or -1, which the
// switches below send to their default. The position is what the callers act on, so moving an
// entry in a table changes which field a key sets.
int findKey(const char* const* table, size_t n, std::string_view key)
{
    for (size_t i = 0; i < n; ++i) {
        if (key == table[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Takes the length from the array's type, so a table that gains an entry is searched to its end
// with no count to keep in step.
template <size_t N>
int findKey(const char* const (&table)[N], std::string_view key)
{
    return findKey(table, N, key);
}

// An owning copy, needed where a view is joined to a std::string in a trace message or stored in
// an item.
std::string s(std::string_view v) { return std::string(v); }

// The value rules. Each leaves the field alone when the value does not pass.
void setNumber(float& field, std::string_view v)
{
    if (auto f = toSingle(v)) {
        field = *f;
    }
}

// Goes through toWhole16, a separate rule from the leadingNumber and rounding pair that line
// widths and colours use below.
void setWhole(int16_t& field, std::string_view v)
{
    if (auto n = toWhole16(v)) {
        field = *n;
    }
}

// Rounds whatever leadingNumber takes from the text; a result that roundToInt16 refuses leaves the
// field untouched.
void setLeading16(int16_t& field, std::string_view v)
{
    if (auto n = roundToInt16(leadingNumber(v))) {
        field = *n;
    }
}

void setLeading32(int32_t& field, std::string_view v)
{
    if (auto n = roundToInt32(leadingNumber(v))) {
        field = *n;
    }
}

// Unlike the setters above, this has no "leave alone" result: anything but the exact text ON, such
// as "on" or an empty value, gives 0 and overwrites the field.
int16_t onValue(std::string_view v) { return v == "ON" ? -1 : 0; }

// Every nonzero value is written as the first entry, so 1 and -1 look the same in the file. That
// entry has to be the text onValue compares with, or bold and italic would not survive a save and
// a load.
const char* onOff(int16_t v) { return v == 0 ? OnOff[1] : OnOff[0]; }

// What an item line says about its item: the item number and the field name after it.
struct ItemKey {
    bool placed = false;  // a usable item number followed by a field name
    int n = 0;
    // A view into the key given to itemKey, so it must not outlive that key.
    std::string_view str3;
};

// Splits a key into section word, item number and field name. The word is skipped by its length
// without being compared, so the caller must have matched it already, and substr throws if the key
// is shorter than the word. After the word, "12Top" gives n = 12 and str3 = "Top", while "12"
// alone or "Top" alone leaves placed false.
ItemKey itemKey(std::string_view Str2, std::string_view word)
{
    ItemKey k;
    std::string_view rest = Str2.substr(word.size());
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        ++digits;
    }
    if (digits == rest.size()) {
        return k;  // no field name follows
    }
    // Item numbers run from 1 to 32767; anything else cannot be placed in a 16-bit count.
    if (digits == 0 || digits > 5) {
        return k;
    }
    // With at most five digits n cannot pass 99999, so the int does not overflow and the range
    // test sees the true value: "40000" is refused there. Leading zeros count as digits, so "007"
    // gives 7 but "000001" has already been turned away.
    int n = 0;
    for (size_t i = 0; i < digits; ++i) {
        n = n * 10 + (rest[i] - '0');
    }
    if (n < 1 || n > 32767) {
        return k;
    }
    k.placed = true;
    k.n = n;
    k.str3 = rest.substr(digits);
    return k;
}

std::string posText(size_t Pos) { return std::to_string(Pos); }

}  // namespace

// Sets one field of one text item. Pos serves the trace only. The item's number becomes NumStr
// even when the field name is unknown, so the count follows the last placed line; layoutLines
// numbers upwards, which makes the last number the highest.
void setParaStr(State& st, std::string_view Str1, size_t Pos)
{
    const bool dbg = st.dbg.on();
    KvLine kv = splitKv(Str1);
    if (dbg) {
        putDbg(st, "**** Enter setParaStr Str1 = [" + s(Str1) + "], Pos = " + posText(Pos));
        putDbg(st, "Str2 = [" + s(kv.key) + "]");
    }
    ItemKey k = itemKey(kv.key, ItemKind[0]);
    if (k.placed) {
        st.NumStr = static_cast<int16_t>(k.n);
        // Item n lives at index n - 1. The element has to exist before the reference is taken,
        // because growing the container may move its elements.
        ensureElement(st.DataStr, static_cast<size_t>(k.n - 1));
        StrItem& it = st.DataStr[static_cast<size_t>(k.n - 1)];
        if (dbg) {
            putDbg(st, "NumStr:" + std::to_string(st.NumStr));
            putDbg(st, "str3 = [" + s(k.str3) + "]");
        }
        std::string_view v = kv.value;
        // The case numbers are positions in BufParaStr and match the order of the 13 values
        // layoutLines writes for a text.
        switch (findKey(BufParaStr, k.str3)) {
        case 0: setNumber(it.Top, v); break;
        case 1: setNumber(it.Left, v); break;
        case 2: setNumber(it.Width, v); break;
        case 3: setWhole(it.FontSize, v); break;
        case 4: it.FontName = s(v); break;
        case 5: it.FontBold = onValue(v); break;
        case 6: it.FontItalic = onValue(v); break;
        case 7:
            it.Caption = s(v);
            if (dbg) {
                putDbg(st, "Str3:[" + s(v) + "]");
                putDbg(st, "DataStr(" + std::to_string(k.n - 1) + ").Caption:[" + it.Caption + "]");
            }
            break;
        case 8:
            if (dbg) {
                putDbg(st, "**** 色 **** Str3:[" + s(v) + "]");
            }
            setLeading32(it.Color, v);
            if (dbg) {
                putDbg(st, "DataStr(" + std::to_string(k.n - 1) + ").Color:[" + std::to_string(it.Color) + "]");
            }
            break;
        case 9: setWhole(it.AlignType, v); break;
        case 10: setWhole(it.AlignTargetType, v); break;
        case 11: setWhole(it.AlignTargetNo, v); break;
        case 12: setNumber(it.AlignDistance, v); break;
        default: break;
        }
    }
    if (dbg) {
        putDbg(st, "**** Exit  setParaStr Str1 = [" + s(Str1) + "], Pos = " + posText(Pos));
    }
}

// The same steps for a picture item, with NumPic as the count. Here height comes before width, and
// the name is stored as it stands, without a check.
void setParaPic(State& st, std::string_view Str1, size_t Pos)
{
    const bool dbg = st.dbg.on();
    KvLine kv = splitKv(Str1);
    if (dbg) {
        putDbg(st, "**** Enter setParaPic Str1 = [" + s(Str1) + "], Pos = " + posText(Pos));
        putDbg(st, "Str2 = [" + s(kv.key) + "]");
    }
    ItemKey k = itemKey(kv.key, ItemKind[1]);
    if (k.placed) {
        st.NumPic = static_cast<int16_t>(k.n);
        ensureElement(st.DataPic, static_cast<size_t>(k.n - 1));
        PicItem& it = st.DataPic[static_cast<size_t>(k.n - 1)];
        if (dbg) {
            putDbg(st, "NumPic:" + std::to_string(st.NumPic));
            putDbg(st, "str3 = [" + s(k.str3) + "]");
        }
        std::string_view v = kv.value;
        switch (findKey(BufParaPic, k.str3)) {
        case 0:
            if (dbg) {
                putDbg(st, "上余白 str3 = [" + s(v) + "]");
            }
            setNumber(it.Top, v);
            break;
        case 1: setNumber(it.Left, v); break;
        case 2: setNumber(it.Height, v); break;
        case 3: setNumber(it.Width, v); break;
        case 4: it.Name = s(v); break;
        case 5: setWhole(it.AlignType, v); break;
        case 6: setWhole(it.AlignTargetType, v); break;
        case 7: setWhole(it.AlignTargetNo, v); break;
        case 8: setNumber(it.AlignDistance, v); break;
        default: break;
        }
    }
    if (dbg) {
        putDbg(st, "**** Exit  setParaPic ****");
    }
}

// The same steps for a line item, which has two end points instead of a box.
void setParaLin(State& st, std::string_view Str1, size_t Pos)
{
    const bool dbg = st.dbg.on();
    KvLine kv = splitKv(Str1);
    if (dbg) {
        putDbg(st, "**** Enter setParaLin Str1 = [" + s(Str1) + "], Pos = " + posText(Pos));
        putDbg(st, "Str2 = [" + s(kv.key) + "]");
    }
    ItemKey k = itemKey(kv.key, ItemKind[2]);
    if (k.placed) {
        st.NumLin = static_cast<int16_t>(k.n);
        ensureElement(st.DataLin, static_cast<size_t>(k.n - 1));
        LinItem& it = st.DataLin[static_cast<size_t>(k.n - 1)];
        if (dbg) {
            putDbg(st, "NumLin:" + std::to_string(st.NumLin));
            putDbg(st, "str3 = [" + s(k.str3) + "]");
        }
        std::string_view v = kv.value;
        // Kept in a variable because the trace indexes the table with it; the test for 0 to 3
        // keeps the -1 of an unknown name out of that index.
        int key = findKey(BufParalin, k.str3);
        if (dbg && key >= 0 && key <= 3) {
            putDbg(st, std::string(BufParalin[key]) + " str3 = [" + s(v) + "]");
        }
        switch (key) {
        case 0: setNumber(it.x1, v); break;
        case 1: setNumber(it.y1, v); break;
        case 2: setNumber(it.x2, v); break;
        case 3: setNumber(it.y2, v); break;
        case 4: setLeading16(it.Width, v); break;
        case 5:
            if (dbg) {
                putDbg(st, "Str3:[" + s(v) + "]");
            }
            setLeading32(it.Color, v);
            if (dbg) {
                putDbg(st, "Datalin(" + std::to_string(k.n - 1) + ").Color:[" + std::to_string(it.Color) + "]");
            }
            break;
        case 6: setWhole(it.AlignType, v); break;
        case 7: setWhole(it.AlignTargetType, v); break;
        case 8: setWhole(it.AlignTargetNo, v); break;
        case 9: setNumber(it.AlignDistance, v); break;
        default: break;
        }
    }
    if (dbg) {
        putDbg(st, "**** Exit  setParaLin ****");
    }
}

// Bar codes follow the same numbering as the other items but leave no trace, so Pos goes unused.
void setParaBar(State& st, std::string_view Str1, size_t /*Pos*/)
{
    KvLine kv = splitKv(Str1);
    ItemKey k = itemKey(kv.key, BarSection);
    if (!k.placed) {
        return;
    }
    st.NumBar = static_cast<int16_t>(k.n);
    ensureElement(st.DataBar, static_cast<size_t>(k.n - 1));
    BarItem& it = st.DataBar[static_cast<size_t>(k.n - 1)];
    std::string_view v = kv.value;
    switch (findKey(BufParaBar, k.str3)) {
    case 0: setNumber(it.Top, v); break;
    case 1: setNumber(it.Left, v); break;
    case 2: setNumber(it.Height, v); break;
    case 3:
        // The file holds the kind by name and the item holds its index in BarKind. An unknown name
        // keeps the kind the item already has.
        if (int kind = findKey(BarKind, v); kind >= 0) {
            it.Kind = static_cast<int16_t>(kind);
        }
        break;
    case 4: setWhole(it.Digits, v); break;
    case 5: setWhole(it.HRI, v); break;
    case 6:
        // The column stays text although it must pass as a number; chkOutCol puts the stored text
        // to the same test.
        if (isNumber(v)) {
            it.OutputColumn = s(v);
        }
        break;
    default: break;
    }
}

// Routes one line of the file. Each section returns at once, so a line that starts with a
// section's word never reaches the sheet keys, even when its item number is unusable.
void setPara(State& st, std::string_view Str1)
{
    if (st.dbg.on()) {
        putDbg(st, "Enter setPara Str1 = [" + s(Str1) + "]");
    }
    KvLine kv = splitKv(Str1);
    if (!kv.usable()) {
        return;
    }
    // The section is decided by the line's first characters as they stand.
    if (startsWith(Str1, BarSection)) {
        setParaBar(st, Str1, kv.Pos);
        return;
    }
    if (startsWith(Str1, ItemKind[0])) {
        setParaStr(st, Str1, kv.Pos);
        return;
    }
    if (startsWith(Str1, ItemKind[1])) {
        setParaPic(st, Str1, kv.Pos);
        return;
    }
    if (startsWith(Str1, ItemKind[2])) {
        setParaLin(st, Str1, kv.Pos);
        return;
    }
    std::string_view v = kv.value;
    switch (findKey(BufPara, kv.key)) {
    case 0:
        if (auto f = toSingle(v)) {
            // The file's margin includes the printer's offset, and yy0 is kept without it: 10 in
            // the file with AdjustY at 1.5 gives 8.5. The offsets therefore have to be set before
            // a layout is loaded. The left margin works the same way.
            st.yy0 = *f - st.AdjustY;
        }
        break;
    case 1:
        if (auto f = toSingle(v)) {
            st.xx0 = *f - st.AdjustX;
        }
        break;
    case 2: setNumber(st.WidthLabel, v); break;
    case 3: setNumber(st.HeightLabel, v); break;
    case 4: setWhole(st.ColLabel, v); break;
    case 5: setWhole(st.RowLabel, v); break;
    case 6: setNumber(st.GapX, v); break;
    case 7: setNumber(st.GapY, v); break;
    default: break;
    }
}

// Applies the lines in order, so a repeated key ends with its last valid value. It clears nothing
// itself: a sheet field with no line in the file keeps the value it had.
void loadLayoutLines(State& st, const std::vector<std::string>& lines)
{
    for (const auto& l : lines) {
        setPara(st, l);
    }
    // The pitch from one label to the next, worked out after the last line because size and gap
    // may come in any order. A width of 50 with a gap of 2 gives 52.
    st.NextX = st.WidthLabel + st.GapX;
    st.NextY = st.HeightLabel + st.GapY;
}

namespace {

// Resets items and flags but not the sheet's sizes, margins or counts. The vectors restart with
// two default elements while the counts are 0, so the counts, not the vector sizes, tell how many
// items there are.
void emptyForLoad(State& st)
{
    st.NumBar = st.NumStr = st.NumPic = st.NumLin = 0;
    st.flgChange = 0;
    st.flgFin = 0;
    st.DataStr.assign(2, StrItem{});
    st.DataPic.assign(2, PicItem{});
    st.DataLin.assign(2, LinItem{});
    st.DataBar.assign(2, BarItem{});
}

}  // namespace

// Loads the layout named by XNameQrn and returns false only after asking the program to end. The
// old items are gone before the file is opened, so a failure does not bring them back.
bool ReadXX(State& st)
{
    emptyForLoad(st);
    std::vector<std::string> lines;
    // The name is checked first, so one that isBareFileName refuses is never made into a path. The
    // loop makes two attempts at most: the named file, then Sample, whose own failure ends it.
    // After a fallback XNameQrn stays "Sample", so a later save goes there.
    while (!(isBareFileName(st.XNameQrn) && readTextLines(st.path(st.XNameQrn + ".qrn"), lines))) {
        st.ui->msgBox(st.XNameQrn + ".qrn がありません(2)");
        if (st.XNameQrn == "Sample") {
            st.ui->endProgram();
            return false;
        }
        st.XNameQrn = "Sample";
    }
    loadLayoutLines(st, lines);
    return true;
}

// True means that something is wrong and the user has been told. The message counts from 1: bad
// columns at indexes 0 and 2 are listed as "1,3".
bool chkOutCol(const State& st)
{
    std::string list;
    for (int i = 0; i < st.NumBar; ++i) {
        if (!isNumber(st.DataBar[static_cast<size_t>(i)].OutputColumn)) {
            list += (list.empty() ? "" : ",") + std::to_string(i + 1);
        }
    }
    if (list.empty()) {
        return false;
    }
    st.ui->msgBox("バーコード" + list + "の出力列が不正です");
    return true;
}

// Renders the state as key=value lines without changing it. Deleted items are left out and the
// rest are renumbered from 1 within their section, so of three bars with the second deleted, the
// third is written as number 2.
std::vector<std::string> layoutLines(const State& st)
{
    const bool dbg = st.dbg.on();
    std::vector<std::string> out;
    // Room for the debug line and 8 sheet lines, plus each item's field count. One bar and two
    // texts need at most 9 + 7 + 26 = 42; deleted items only make the estimate generous.
    out.reserve(9 + static_cast<size_t>(st.NumBar) * 7 + static_cast<size_t>(st.NumStr) * 13 +
                static_cast<size_t>(st.NumPic) * 9 + static_cast<size_t>(st.NumLin) * 10);
    if (st.FlgDbg == 1) {
        out.emplace_back("DBG=ON");
        putDbg(st, "Buf1 = DBG=ON");
    }
    // In the order of BufPara. Margins, counts and gaps are the panel's text as it stands; only
    // width and height are formatted from numbers. xx0 and yy0 would not do for the margins, since
    // setPara has taken the offsets off them and would do so again at the next load.
    const std::string sheet[8] = {st.panel[PanelField::TopMargin], st.panel[PanelField::LeftMargin],
                                  fmtGeneral(st.WidthLabel),       fmtGeneral(st.HeightLabel),
                                  st.panel[PanelField::Col],       st.panel[PanelField::Row],
                                  st.panel[PanelField::GapX],      st.panel[PanelField::GapY]};
    for (int i = 0; i < 8; ++i) {
        out.push_back(std::string(BufPara[i]) + "=" + sheet[i]);
        if (dbg) {
            putDbg(st, "BufPara(" + std::to_string(i) + ") = " + BufPara[i] + ", Buf1 = " + out.back());
        }
    }

    // i walks the stored items and k counts those written; k starts over for every section.
    int k = 0;
    for (int i = 0; i < st.NumBar; ++i) {
        const BarItem& b = st.DataBar[static_cast<size_t>(i)];
        if (b.Deleted != 0) {
            continue;
        }
        std::string pre = std::string(BarSection) + std::to_string(++k);
        // In the order of BufParaBar. A kind outside 0 to 4, such as -1 or 7, is written as the
        // first name instead of indexing past the table.
        const std::string vals[7] = {fmtGeneral(b.Top),   fmtGeneral(b.Left), fmtGeneral(b.Height),
                                     BarKind[(b.Kind >= 0 && b.Kind < 5) ? b.Kind : 0],
                                     fmtInt(b.Digits),    fmtInt(b.HRI),      b.OutputColumn};
        for (int f = 0; f < 7; ++f) {
            out.push_back(pre + BufParaBar[f] + "=" + vals[f]);
        }
    }

    k = 0;
    for (int i = 0; i < st.NumStr; ++i) {
        const StrItem& t = st.DataStr[static_cast<size_t>(i)];
        if (t.Deleted != 0) {
            continue;
        }
        std::string pre = std::string(ItemKind[0]) + std::to_string(++k);
        // Must stay in step with BufParaStr and the cases of setParaStr: a value moved here alone
        // would be saved under another field's key.
        const std::string vals[13] = {fmtGeneral(t.Top),        fmtGeneral(t.Left),  fmtGeneral(t.Width),
                                      fmtInt(t.FontSize),       t.FontName,          onOff(t.FontBold),
                                      onOff(t.FontItalic),      t.Caption,           fmtInt(t.Color),
                                      fmtInt(t.AlignType),      fmtInt(t.AlignTargetType),
                                      fmtInt(t.AlignTargetNo),  fmtGeneral(t.AlignDistance)};
        for (int f = 0; f < 13; ++f) {
            if (dbg && f == 5) {
                putDbg(st, "DataStr(" + std::to_string(i) + ").FontBold = " + std::to_string(t.FontBold));
            }
            out.push_back(pre + BufParaStr[f] + "=" + vals[f]);
            if (dbg) {
                putDbg(st, "BufParaStr(" + std::to_string(f) + ") = [" + BufParaStr[f] + "], Buf1 = " + out.back());
            }
        }
    }

    k = 0;
    for (int i = 0; i < st.NumPic; ++i) {
        const PicItem& p = st.DataPic[static_cast<size_t>(i)];
        if (p.Deleted != 0) {
            continue;
        }
        std::string pre = std::string(ItemKind[1]) + std::to_string(++k);
        // Height precedes width, as in setParaPic.
        const std::string vals[9] = {fmtGeneral(p.Top),      fmtGeneral(p.Left),
                                     fmtGeneral(p.Height),   fmtGeneral(p.Width),
                                     p.Name,                 fmtInt(p.AlignType),
                                     fmtInt(p.AlignTargetType), fmtInt(p.AlignTargetNo),
                                     fmtGeneral(p.AlignDistance)};
        for (int f = 0; f < 9; ++f) {
            out.push_back(pre + BufParaPic[f] + "=" + vals[f]);
            if (dbg) {
                putDbg(st, "BufParaPic(" + std::to_string(f) + ") = [" + BufParaPic[f] + "], Buf1 = " + out.back());
            }
        }
    }

    k = 0;
    for (int i = 0; i < st.NumLin; ++i) {
        const LinItem& l = st.DataLin[static_cast<size_t>(i)];
        if (l.Deleted != 0) {
            continue;
        }
        std::string pre = std::string(ItemKind[2]) + std::to_string(++k);
        const std::string vals[10] = {fmtGeneral(l.x1),        fmtGeneral(l.y1),       fmtGeneral(l.x2),
                                      fmtGeneral(l.y2),        fmtInt(l.Width),        fmtInt(l.Color),
                                      fmtInt(l.AlignType),     fmtInt(l.AlignTargetType),
                                      fmtInt(l.AlignTargetNo), fmtGeneral(l.AlignDistance)};
        for (int f = 0; f < 10; ++f) {
            out.push_back(pre + BufParalin[f] + "=" + vals[f]);
            if (dbg) {
                putDbg(st, "BufParalin(" + std::to_string(f) + ") = [" + BufParalin[f] + "], Buf1 = " + out.back());
            }
        }
    }
    return out;
}

// Saves the layout under XNameQrn and returns whether it was written. All lines are encoded before
// the file is touched, so text that cannot be encoded stops the save with the file as it was.
bool WriteXX(State& st)
{
    putDbg(st, "**** Enter WriteXX ****");
    std::vector<std::string> encoded;
    if (!encodeForSave(st.ui, layoutLines(st), encoded)) {
        return false;
    }
    // A name that is not a bare file name is turned into an open failure with EINVAL, so it takes
    // the same message and return path as a file that cannot be opened.
    WriteResult r = isBareFileName(st.XNameQrn)
                        ? writeLinesAtomic(st.path(st.XNameQrn + ".qrn"), encoded, st.writeFaults)
                        : WriteResult{WriteResult::OpenFailed, EINVAL};
    if (r.status == WriteResult::OpenFailed) {
        st.ui->msgBox("[" + st.XNameQrn + "]がひらけません。(Err:" + std::to_string(r.err) +
                      ")\r\n設定ファイルの保存に失敗しました。");
        return false;
    }
    if (r.status == WriteResult::WriteFailed) {
        st.ui->msgBox("[" + st.XNameQrn + "]に書込めません。\r\n設定ファイルの保存に失敗しました。");
        return false;
    }
    // Cleared only once the write has succeeded, so after a failed save the layout still counts as
    // changed.
    st.flgChange = 0;
    return true;
}

}  // namespace pomelda
