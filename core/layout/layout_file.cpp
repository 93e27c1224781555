#include "core/layout/layout_file.h"

#include "core/base/folder.h"
#include "core/base/numbers.h"
#include "core/base/save_text.h"
#include "core/base/text.h"
#include "core/layout/card_stock.h"

#include <cmath>
#include <new>
#include <type_traits>

namespace pomelda {
namespace {

template <size_t N>
int findKey(const char* const (&table)[N], std::string_view key)
{
    for (size_t i = 0; i < N; ++i) {
        if (key == table[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string s(std::string_view v)
{
    return std::string(v);
}

// The value rules. Each leaves the field alone when the value does not pass.
void setNumber(float& field, std::string_view v)
{
    if (auto f = toSingle(v)) {
        field = *f;
    }
}

void setWhole(int16_t& field, std::string_view v)
{
    if (auto n = toWhole16(v)) {
        field = *n;
    }
}

void setLeading(int16_t& field, std::string_view v)
{
    if (auto n = roundToInt16(leadingNumber(v))) {
        field = *n;
    }
}

void setLeading(int32_t& field, std::string_view v)
{
    if (auto n = roundToInt32(leadingNumber(v))) {
        field = *n;
    }
}

int16_t onValue(std::string_view v)
{
    return v == "ON" ? -1 : 0;
}

const char* onOff(int16_t v)
{
    return v == 0 ? OnOff[1] : OnOff[0];
}

// Stores a value into its field by the field's rule.
template <class Item>
void readField(Item& it, const Field<Item>& f, std::string_view v)
{
    switch (f.rule) {
    case Rule::Number: setNumber(it.*f.single, v); break;
    case Rule::Whole: setWhole(it.*f.i16, v); break;
    case Rule::Leading:
        if (f.i16) {
            setLeading(it.*f.i16, v);
        } else {
            setLeading(it.*f.i32, v);
        }
        break;
    case Rule::Text: it.*f.text = s(v); break;
    case Rule::On:
    case Rule::OnWhenSet: it.*f.i16 = onValue(v); break;
    case Rule::Kind:
        if (int kind = findKey(BarKind, v); kind >= 0) {
            it.*f.i16 = static_cast<int16_t>(kind);
        }
        break;
    case Rule::NumericText:
        if (isNumber(v)) {
            it.*f.text = s(v);
        }
        break;
    }
}

// A field's value as the debug log shows it after a store.
template <class Item>
std::string storedText(const Item& it, const Field<Item>& f)
{
    if (f.text) {
        return it.*f.text;
    }
    if (f.i32) {
        return std::to_string(it.*f.i32);
    }
    if (f.i16) {
        return std::to_string(it.*f.i16);
    }
    return fmtGeneral(it.*f.single);
}

// What an item line says about its item: the item number and the field name after it.
struct ItemKey {
    bool placed = false;  // a usable item number followed by a field name
    int n = 0;
    std::string_view str3;
};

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
    // The number is what its digits say: 000001 is item 1. Items run from 1 to 32767; anything
    // else cannot be placed in a 16-bit count.
    size_t first = 0;
    while (first < digits && rest[first] == '0') {
        ++first;
    }
    if (digits - first > 5) {
        return k;
    }
    int n = 0;
    for (size_t i = first; i < digits; ++i) {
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

std::string posText(size_t Pos)
{
    return std::to_string(Pos);
}

// The section parsers share one body: the line, as setPara has taken it apart, sets the count
// of its section and one field of its item.
template <class Item>
void parseItem(State& st, Face& face, const Section<Item>& sec, std::string_view Str1, const KvLine& kv,
               std::string_view key)
{
    const bool dbg = st.dbg.on() && sec.parser != nullptr;
    if (dbg) {
        putDbg(st, "**** Enter " + s(sec.parser) + " Str1 = [" + s(Str1) + "], Pos = " + posText(kv.Pos));
        putDbg(st, "Str2 = [" + s(kv.key) + "]");
    }
    ItemKey k = itemKey(key, sec.word);
    if (k.placed) {
        const size_t index = static_cast<size_t>(k.n - 1);
        face.*sec.count = static_cast<int16_t>(k.n);
        std::vector<Item>& items = face.*sec.items;
        ensureElement(items, index);
        Item& it = items[index];
        if (dbg) {
            putDbg(st, s(sec.countName) + ":" + std::to_string(face.*sec.count));
            putDbg(st, "str3 = [" + s(k.str3) + "]");
        }
        for (const Field<Item>& f : sec.fields) {
            if (k.str3 != f.key) {
                continue;
            }
            if (dbg && f.traceValue) {
                putDbg(st, s(f.traceValue) + s(kv.value) + "]");
            }
            readField(it, f, kv.value);
            if (dbg && f.traceStored) {
                putDbg(st, s(sec.arrayName) + "(" + std::to_string(index) + ")." + f.traceStored + ":[" +
                               storedText(it, f) + "]");
            }
            break;
        }
    }
    if (dbg) {
        if (sec.exitRepeatsLine) {
            putDbg(st, "**** Exit  " + s(sec.parser) + " Str1 = [" + s(Str1) + "], Pos = " + posText(kv.Pos));
        } else {
            putDbg(st, "**** Exit  " + s(sec.parser) + " ****");
        }
    }
}

void setParaBar(State& st, std::string_view Str1, const KvLine& kv)
{
    parseItem(st, st, BarItems, Str1, kv, kv.key);
}
void setParaStr(State& st, Face& face, std::string_view Str1, const KvLine& kv, std::string_view key)
{
    parseItem(st, face, StrItems, Str1, kv, key);
}
void setParaPic(State& st, Face& face, std::string_view Str1, const KvLine& kv, std::string_view key)
{
    parseItem(st, face, PicItems, Str1, kv, key);
}
void setParaLin(State& st, Face& face, std::string_view Str1, const KvLine& kv, std::string_view key)
{
    parseItem(st, face, LinItems, Str1, kv, key);
}

// An item line of a face: its section decided by the line's first characters as they stand
// (`head`, the line after the face's word), its item by `key`, the key after the face's word.
// False for a line of no item section.
bool setParaItem(State& st, Side side, std::string_view Str1, std::string_view head, const KvLine& kv,
                 std::string_view key)
{
    Face& face = faceOf(st, side);
    if (startsWith(head, StrItems.word)) {
        setParaStr(st, face, Str1, kv, key);
        return true;
    }
    if (startsWith(head, PicItems.word)) {
        setParaPic(st, face, Str1, kv, key);
        return true;
    }
    if (startsWith(head, LinItems.word)) {
        setParaLin(st, face, Str1, kv, key);
        return true;
    }
    return false;
}

}  // namespace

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
    if (startsWith(Str1, BarItems.word)) {
        setParaBar(st, Str1, kv);
        return;
    }
    if (setParaItem(st, Side::Front, Str1, Str1, kv, kv.key)) {
        return;
    }
    // A back item's line: its face's word where the line starts, as the key starts after trimming.
    if (const std::string_view back = BackWord; startsWith(Str1, back) && startsWith(kv.key, back)) {
        if (setParaItem(st, Side::Back, Str1, Str1.substr(back.size()), kv, kv.key.substr(back.size()))) {
            return;
        }
    }
    std::string_view v = kv.value;
    if (kv.key == PaperKey) {
        if (const std::optional<Paper> paper = paperFromText(v)) {
            st.paper = *paper;
        }
        return;
    }
    if (kv.key == OrientationKey) {
        st.Landscape = v == LandscapeWord;
        return;
    }
    if (kv.key == MergeFileKey) {
        st.MergeFile = std::string(v);
        return;
    }
    switch (findKey(BufPara, kv.key)) {
    case 0:
        if (auto f = toSingle(v); f && netMargin(*f, st.AdjustY)) {
            st.yy0 = *netMargin(*f, st.AdjustY);
        }
        break;
    case 1:
        if (auto f = toSingle(v); f && netMargin(*f, st.AdjustX)) {
            st.xx0 = *netMargin(*f, st.AdjustX);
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

bool panelTextReadsBack(const State& st, PanelField f)
{
    int key = 0;
    switch (f) {
    case PanelField::TopMargin: key = 0; break;
    case PanelField::LeftMargin: key = 1; break;
    case PanelField::Width:
    case PanelField::Height: return true;
    case PanelField::Col: key = 4; break;
    case PanelField::Row: key = 5; break;
    case PanelField::GapX: key = 6; break;
    case PanelField::GapY: key = 7; break;
    }
    // The line as the writer puts it, taken apart as the reader does.
    const std::string line = std::string(BufPara[key]) + "=" + oneLine(st.panel[f]);
    if (line.size() > MaxLineBytes) {
        return false;
    }
    const KvLine kv = splitKv(line);
    if (!kv.usable() || findKey(BufPara, kv.key) != key) {
        return false;
    }
    const auto same = [](std::optional<float> read, float held) { return read && *read == held; };
    switch (f) {
    case PanelField::TopMargin: {
        const auto v = toSingle(kv.value);
        return v && same(netMargin(*v, st.AdjustY), st.yy0);
    }
    case PanelField::LeftMargin: {
        const auto v = toSingle(kv.value);
        return v && same(netMargin(*v, st.AdjustX), st.xx0);
    }
    case PanelField::GapX: return same(toSingle(kv.value), st.GapX);
    case PanelField::GapY: return same(toSingle(kv.value), st.GapY);
    case PanelField::Col: return toWhole16(kv.value) == std::optional<int16_t>(st.ColLabel);
    case PanelField::Row: return toWhole16(kv.value) == std::optional<int16_t>(st.RowLabel);
    default: return true;
    }
}

void loadLayoutLines(State& st, std::string_view fileBytes)
{
    for (TextLineReader r(fileBytes); r.next();) {
        if (!r.tooLong()) {
            setPara(st, r.text());
        }
    }
    st.NextX = st.WidthLabel + st.GapX;
    st.NextY = st.HeightLabel + st.GapY;
}

namespace {

// A load starts from no items of any kind, barcodes included, on A4 (a file that names no
// paper), and clears the two flags.
void emptyForLoad(State& st)
{
    emptyItems(st, true);
    st.paper = a4Paper();
    st.Landscape = false;
    st.MergeFile.clear();
    st.flgChange = 0;
    st.flgFin = 0;
}

// The sheet settings a layout file may change.
struct Sheet {
    float yy0, xx0, WidthLabel, HeightLabel;
    int16_t ColLabel, RowLabel;
    float GapX, GapY;
    Paper paper;
    bool Landscape;
    std::string MergeFile;
};

Sheet sheetOf(const State& st)
{
    return {st.yy0,  st.xx0,  st.WidthLabel, st.HeightLabel, st.ColLabel, st.RowLabel,
            st.GapX, st.GapY, st.paper,      st.Landscape,   st.MergeFile};
}

void restoreSheet(State& st, const Sheet& saved)
{
    st.yy0 = saved.yy0;
    st.xx0 = saved.xx0;
    st.WidthLabel = saved.WidthLabel;
    st.HeightLabel = saved.HeightLabel;
    st.ColLabel = saved.ColLabel;
    st.RowLabel = saved.RowLabel;
    st.GapX = saved.GapX;
    st.GapY = saved.GapY;
    st.paper = saved.paper;
    st.Landscape = saved.Landscape;
    st.MergeFile = saved.MergeFile;
}

// Parses a file that has been read. When memory runs out part way, the file counts as one that
// cannot be read: its memory is given back, the items are emptied and the sheet settings are
// as they were before it, ready for the fallback.
bool parsed(State& st, TextLines& file)
{
    const Sheet before = sheetOf(st);
    try {
        loadLayoutLines(st, file.bytes);
        return true;
    } catch (const std::bad_alloc&) {
        std::string().swap(file.bytes);
        emptyForLoad(st);
        restoreSheet(st, before);
        return false;
    }
}

}  // namespace

bool ReadXX(State& st)
{
    for (;;) {
        emptyForLoad(st);
        TextLines file;
        if (isBareFileName(st.XNameQrn) && readText(st.path(programFileName(st.folder, st.XNameQrn, ".qrn")), file) &&
            parsed(st, file)) {
            return true;
        }
        st.ui->msgBox(st.XNameQrn + ".qrn がありません(2)");
        if (st.XNameQrn == "Sample") {
            endProgram(st);
            return false;
        }
        st.XNameQrn = "Sample";
    }
}

bool chkOutCol(const State& st)
{
    std::string list;
    for (int i = 0; i < st.NumBar; ++i) {
        if (!isNumber(st.DataBar[static_cast<size_t>(i)].OutputColumn)) {
            if (!list.empty()) {
                list += ',';
            }
            list += std::to_string(i + 1);
        }
    }
    if (list.empty()) {
        return false;
    }
    st.ui->msgBox("バーコード" + list + "の出力列が不正です");
    return true;
}

namespace {

// Lays out one file line, key + "=" + value + CR LF, at the end of `out`; returns the line
// (without its end) for the trace. The view is valid until `out` next grows. A value is
// written as one line whatever it holds, so that no text can end its line and start a key of
// its own: each line break in it is written as a space.
std::string_view appendLine(std::string& out, std::string_view pre, std::string_view key, std::string_view value)
{
    const size_t start = out.size();
    out.append(pre).append(key).append(1, '=');
    appendOneLine(out, value);
    const std::string_view line(out.data() + start, out.size() - start);
    out.append("\r\n");
    return line;
}

// Plain decimal into a reused buffer, so that a large layout costs no allocation per value.
std::string_view general(std::string& buf, float v)
{
    buf = fmtGeneral(v);
    return buf;
}

std::string_view integer(std::string& buf, long long v)
{
    buf = std::to_string(v);
    return buf;
}

}  // namespace

namespace {

// The text of one field as the writer writes it.
template <class Item>
std::string_view fieldText(std::string& buf, const Item& it, const Field<Item>& f)
{
    switch (f.rule) {
    case Rule::Number: return general(buf, it.*f.single);
    case Rule::Whole:
    case Rule::Leading: return f.i16 ? integer(buf, it.*f.i16) : integer(buf, it.*f.i32);
    case Rule::Text:
    case Rule::NumericText: return it.*f.text;
    case Rule::On:
    case Rule::OnWhenSet: return onOff(it.*f.i16);
    case Rule::Kind: {
        const int16_t k = it.*f.i16;
        return BarKind[(k >= 0 && k < 5) ? k : 0];
    }
    }
    return {};
}

// Where the front's items of a section are: the barcodes are the document's own whichever face
// is shown, since they never move with the faces.
template <class Item>
const Face& frontItems(const State& st, const Section<Item>&)
{
    if constexpr (std::is_same_v<Item, BarItem>) {
        return st;
    } else {
        return faceOf(st, Side::Front);
    }
}

// Each kind walks its array in order, skips deleted items and numbers the others from 1.
template <class Item>
void appendSection(const State& st, const Face& face, std::string_view prefix, const Section<Item>& sec,
                   std::string& out, std::string& buf)
{
    const bool dbg = st.dbg.on() && sec.table != nullptr;
    const std::vector<Item>& items = face.*sec.items;
    const int count = face.*sec.count;
    std::string pre;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        const Item& it = items[static_cast<size_t>(i)];
        if (it.Deleted != 0) {
            continue;
        }
        pre = std::string(prefix) + sec.word + std::to_string(++k);
        int f = 0;
        for (const Field<Item>& field : sec.fields) {
            if (!fieldWritten(it, field)) {
                ++f;
                continue;
            }
            std::string_view value = fieldText(buf, it, field);
            if (dbg && field.traceWritten) {
                putDbg(st, s(sec.arrayName) + "(" + std::to_string(i) + ")." + field.traceWritten + " = " +
                               storedText(it, field));
            }
            std::string_view line = appendLine(out, pre, field.key, value);
            if (dbg) {
                putDbg(st, s(sec.table) + "(" + std::to_string(f) + ") = [" + field.key + "], Buf1 = " + s(line));
            }
            ++f;
        }
    }
}

}  // namespace

std::string layoutText(const State& st)
{
    const bool dbg = st.dbg.on();
    std::string out;
    // About 40 bytes a line: one allocation for the whole file as a rule.
    size_t lines = 0;
    const Face& back = faceOf(st, Side::Back);
    forEachSection([&](const auto& sec) {
        lines += static_cast<size_t>(std::max<int>(frontItems(st, sec).*sec.count, 0)) * sec.fields.size();
    });
    forEachBackSection(
        [&](const auto& sec) { lines += static_cast<size_t>(std::max<int>(back.*sec.count, 0)) * sec.fields.size(); });
    out.reserve(512 + lines * 48);
    if (st.FlgDbg == 1) {
        out.append("DBG=ON\r\n");
        putDbg(st, "Buf1 = DBG=ON");
    }
    std::string buf;
    for (int i = 0; i < 8; ++i) {
        std::string_view value;
        switch (i) {
        case 0: value = st.panel[PanelField::TopMargin]; break;
        case 1: value = st.panel[PanelField::LeftMargin]; break;
        case 2: value = general(buf, st.WidthLabel); break;
        case 3: value = general(buf, st.HeightLabel); break;
        case 4: value = st.panel[PanelField::Col]; break;
        case 5: value = st.panel[PanelField::Row]; break;
        case 6: value = st.panel[PanelField::GapX]; break;
        default: value = st.panel[PanelField::GapY]; break;
        }
        std::string_view line = appendLine(out, {}, BufPara[i], value);
        if (dbg) {
            putDbg(st, "BufPara(" + std::to_string(i) + ") = " + BufPara[i] + ", Buf1 = " + std::string(line));
        }
    }
    if (!(st.paper == a4Paper())) {
        appendLine(out, {}, PaperKey, paperText(st.paper));
    }
    if (st.Landscape) {
        appendLine(out, {}, OrientationKey, LandscapeWord);
    }
    if (!st.MergeFile.empty()) {
        appendLine(out, {}, MergeFileKey, st.MergeFile);
    }
    forEachSection([&](const auto& sec) { appendSection(st, frontItems(st, sec), {}, sec, out, buf); });
    forEachBackSection([&](const auto& sec) { appendSection(st, back, BackWord, sec, out, buf); });
    return out;
}

namespace {

// What holds the first number the writer takes from the model that has no decimal form, named
// as the user knows it ("画像2の位置", "名刺幅"); empty when every number has one. Infinity and NaN
// have none, and writing them as some other number would lose them without a word. An item is
// named by its kind's file word and its number in the layout as it stands (deleted ones
// counted), as every other message names it; its number is a place or a size.
std::string unwritable(const State& st)
{
    if (!std::isfinite(st.WidthLabel)) {
        return "名刺幅";
    }
    if (!std::isfinite(st.HeightLabel)) {
        return "名刺高さ";
    }
    std::string bad;
    const auto check = [&](const Face& face, std::string_view prefix, const auto& sec) {
        const auto& items = face.*sec.items;
        for (int i = 0; i < face.*sec.count && bad.empty(); ++i) {
            const auto& it = items[static_cast<size_t>(i)];
            if (it.Deleted != 0) {
                continue;
            }
            for (const auto& f : sec.fields) {
                if (f.single && !std::isfinite(it.*f.single)) {
                    const std::string_view key = f.key;
                    const bool size = key == "幅" || key == "高さ";
                    bad = std::string(prefix) + sec.word + std::to_string(i + 1) + (size ? "の大きさ" : "の位置");
                    break;
                }
            }
        }
    };
    forEachSection([&](const auto& sec) { check(frontItems(st, sec), {}, sec); });
    forEachBackSection([&](const auto& sec) { check(faceOf(st, Side::Back), BackWord, sec); });
    return bad;
}

}  // namespace

bool WriteXX(State& st)
{
    const char* const failed = "設定ファイルの保存に失敗しました。";
    putDbg(st, "**** Enter WriteXX ****");
    if (const std::string bad = unwritable(st); !bad.empty()) {
        st.ui->msgBox("[" + st.XNameQrn + "]に書込めません。\r\n" + bad + "が不正です。\r\n" + failed);
        return false;
    }
    if (!saveText(st.ui, st.folder, st.XNameQrn, ".qrn", layoutText(st), st.writeFaults, failed)) {
        return false;
    }
    st.flgChange = 0;
    return true;
}

}  // namespace pomelda
