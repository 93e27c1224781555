#include "core/layout/layout_file.h"

#include "core/base/numbers.h"
#include "core/base/save_text.h"
#include "core/base/text.h"


namespace pomelda {
namespace {

int findKey(const char* const* table, size_t n, std::string_view key)
{
    for (size_t i = 0; i < n; ++i) {
        if (key == table[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <size_t N>
int findKey(const char* const (&table)[N], std::string_view key)
{
    return findKey(table, N, key);
}

std::string s(std::string_view v) { return std::string(v); }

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

int16_t onValue(std::string_view v) { return v == "ON" ? -1 : 0; }

const char* onOff(int16_t v) { return v == 0 ? OnOff[1] : OnOff[0]; }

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
    // Item numbers run from 1 to 32767; anything else cannot be placed in a 16-bit count.
    if (digits == 0 || digits > 5) {
        return k;
    }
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

namespace {

// The section parsers work on the line as setPara has already taken it apart.
void parseStr(State& st, std::string_view Str1, const KvLine& kv)
{
    const bool dbg = st.dbg.on();
    const size_t Pos = kv.Pos;
    if (dbg) {
        putDbg(st, "**** Enter setParaStr Str1 = [" + s(Str1) + "], Pos = " + posText(Pos));
        putDbg(st, "Str2 = [" + s(kv.key) + "]");
    }
    ItemKey k = itemKey(kv.key, ItemKind[0]);
    if (k.placed) {
        st.NumStr = static_cast<int16_t>(k.n);
        ensureElement(st.DataStr, static_cast<size_t>(k.n - 1));
        StrItem& it = st.DataStr[static_cast<size_t>(k.n - 1)];
        if (dbg) {
            putDbg(st, "NumStr:" + std::to_string(st.NumStr));
            putDbg(st, "str3 = [" + s(k.str3) + "]");
        }
        std::string_view v = kv.value;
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

void parsePic(State& st, std::string_view Str1, const KvLine& kv)
{
    const bool dbg = st.dbg.on();
    const size_t Pos = kv.Pos;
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

void parseLin(State& st, std::string_view Str1, const KvLine& kv)
{
    const bool dbg = st.dbg.on();
    const size_t Pos = kv.Pos;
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

void parseBar(State& st, std::string_view /*Str1*/, const KvLine& kv)
{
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
        if (int kind = findKey(BarKind, v); kind >= 0) {
            it.Kind = static_cast<int16_t>(kind);
        }
        break;
    case 4: setWhole(it.Digits, v); break;
    case 5: setWhole(it.HRI, v); break;
    case 6:
        if (isNumber(v)) {
            it.OutputColumn = s(v);
        }
        break;
    default: break;
    }
}

}  // namespace

void setParaStr(State& st, std::string_view Str1, size_t /*Pos*/)
{
    parseStr(st, Str1, splitKv(Str1));
}

void setParaPic(State& st, std::string_view Str1, size_t /*Pos*/)
{
    parsePic(st, Str1, splitKv(Str1));
}

void setParaLin(State& st, std::string_view Str1, size_t /*Pos*/)
{
    parseLin(st, Str1, splitKv(Str1));
}

void setParaBar(State& st, std::string_view Str1, size_t /*Pos*/)
{
    parseBar(st, Str1, splitKv(Str1));
}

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
        parseBar(st, Str1, kv);
        return;
    }
    if (startsWith(Str1, ItemKind[0])) {
        parseStr(st, Str1, kv);
        return;
    }
    if (startsWith(Str1, ItemKind[1])) {
        parsePic(st, Str1, kv);
        return;
    }
    if (startsWith(Str1, ItemKind[2])) {
        parseLin(st, Str1, kv);
        return;
    }
    std::string_view v = kv.value;
    switch (findKey(BufPara, kv.key)) {
    case 0:
        if (auto f = toSingle(v)) {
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

void loadLayoutLines(State& st, const std::vector<std::string_view>& lines)
{
    for (const auto& l : lines) {
        setPara(st, l);
    }
    st.NextX = st.WidthLabel + st.GapX;
    st.NextY = st.HeightLabel + st.GapY;
}

namespace {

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

bool ReadXX(State& st)
{
    emptyForLoad(st);
    TextLines file;
    while (!(isBareFileName(st.XNameQrn) &&
             readText(st.path(programFileName(st.folder, st.XNameQrn, ".qrn")), file))) {
        st.ui->msgBox(st.XNameQrn + ".qrn がありません(2)");
        if (st.XNameQrn == "Sample") {
            endProgram(st);
            return false;
        }
        st.XNameQrn = "Sample";
    }
    loadLayoutLines(st, file.lines);
    return true;
}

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

namespace {

// Lays out one file line, key + "=" + value + CR LF, at the end of `out`; returns the line
// (without its end) for the trace. The view is valid until `out` next grows.
std::string_view appendLine(std::string& out, std::string_view pre, std::string_view key, std::string_view value)
{
    const size_t start = out.size();
    out.append(pre).append(key).append(1, '=').append(value);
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

std::string layoutText(const State& st)
{
    const bool dbg = st.dbg.on();
    std::string out;
    // About 40 bytes a line: one allocation for the whole file as a rule.
    out.reserve(512 + (static_cast<size_t>(std::max<int>(st.NumBar, 0)) * 7 +
                       static_cast<size_t>(std::max<int>(st.NumStr, 0)) * 13 +
                       static_cast<size_t>(std::max<int>(st.NumPic, 0)) * 9 +
                       static_cast<size_t>(std::max<int>(st.NumLin, 0)) * 10) * 48);
    if (st.FlgDbg == 1) {
        out.append("DBG=ON\r\n");
        putDbg(st, "Buf1 = DBG=ON");
    }
    std::string buf;
    std::string pre;
    const auto log = [&](std::string_view head, int f, std::string_view key, std::string_view line) {
        if (dbg) {
            putDbg(st, std::string(head) + std::to_string(f) + ") = [" + std::string(key) + "], Buf1 = " + std::string(line));
        }
    };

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

    // Each kind walks its array in order, skips deleted items and numbers the others from 1.
    int k = 0;
    for (int i = 0; i < st.NumBar; ++i) {
        const BarItem& b = st.DataBar[static_cast<size_t>(i)];
        if (b.Deleted != 0) {
            continue;
        }
        pre = std::string(BarSection) + std::to_string(++k);
        for (int f = 0; f < 7; ++f) {
            std::string_view value;
            switch (f) {
            case 0: value = general(buf, b.Top); break;
            case 1: value = general(buf, b.Left); break;
            case 2: value = general(buf, b.Height); break;
            case 3: value = BarKind[(b.Kind >= 0 && b.Kind < 5) ? b.Kind : 0]; break;
            case 4: value = integer(buf, b.Digits); break;
            case 5: value = integer(buf, b.HRI); break;
            default: value = b.OutputColumn; break;
            }
            appendLine(out, pre, BufParaBar[f], value);
        }
    }

    k = 0;
    for (int i = 0; i < st.NumStr; ++i) {
        const StrItem& s = st.DataStr[static_cast<size_t>(i)];
        if (s.Deleted != 0) {
            continue;
        }
        pre = std::string(ItemKind[0]) + std::to_string(++k);
        for (int f = 0; f < 13; ++f) {
            std::string_view value;
            switch (f) {
            case 0: value = general(buf, s.Top); break;
            case 1: value = general(buf, s.Left); break;
            case 2: value = general(buf, s.Width); break;
            case 3: value = integer(buf, s.FontSize); break;
            case 4: value = s.FontName; break;
            case 5:
                if (dbg) {
                    putDbg(st, "DataStr(" + std::to_string(i) + ").FontBold = " + std::to_string(s.FontBold));
                }
                value = onOff(s.FontBold);
                break;
            case 6: value = onOff(s.FontItalic); break;
            case 7: value = s.Caption; break;
            case 8: value = integer(buf, s.Color); break;
            case 9: value = integer(buf, s.AlignType); break;
            case 10: value = integer(buf, s.AlignTargetType); break;
            case 11: value = integer(buf, s.AlignTargetNo); break;
            default: value = general(buf, s.AlignDistance); break;
            }
            log("BufParaStr(", f, BufParaStr[f], appendLine(out, pre, BufParaStr[f], value));
        }
    }

    k = 0;
    for (int i = 0; i < st.NumPic; ++i) {
        const PicItem& p = st.DataPic[static_cast<size_t>(i)];
        if (p.Deleted != 0) {
            continue;
        }
        pre = std::string(ItemKind[1]) + std::to_string(++k);
        for (int f = 0; f < 9; ++f) {
            std::string_view value;
            switch (f) {
            case 0: value = general(buf, p.Top); break;
            case 1: value = general(buf, p.Left); break;
            case 2: value = general(buf, p.Height); break;
            case 3: value = general(buf, p.Width); break;
            case 4: value = p.Name; break;
            case 5: value = integer(buf, p.AlignType); break;
            case 6: value = integer(buf, p.AlignTargetType); break;
            case 7: value = integer(buf, p.AlignTargetNo); break;
            default: value = general(buf, p.AlignDistance); break;
            }
            log("BufParaPic(", f, BufParaPic[f], appendLine(out, pre, BufParaPic[f], value));
        }
    }

    k = 0;
    for (int i = 0; i < st.NumLin; ++i) {
        const LinItem& l = st.DataLin[static_cast<size_t>(i)];
        if (l.Deleted != 0) {
            continue;
        }
        pre = std::string(ItemKind[2]) + std::to_string(++k);
        for (int f = 0; f < 10; ++f) {
            std::string_view value;
            switch (f) {
            case 0: value = general(buf, l.x1); break;
            case 1: value = general(buf, l.y1); break;
            case 2: value = general(buf, l.x2); break;
            case 3: value = general(buf, l.y2); break;
            case 4: value = integer(buf, l.Width); break;
            case 5: value = integer(buf, l.Color); break;
            case 6: value = integer(buf, l.AlignType); break;
            case 7: value = integer(buf, l.AlignTargetType); break;
            case 8: value = integer(buf, l.AlignTargetNo); break;
            default: value = general(buf, l.AlignDistance); break;
            }
            log("BufParalin(", f, BufParalin[f], appendLine(out, pre, BufParalin[f], value));
        }
    }
    return out;
}

bool WriteXX(State& st)
{
    putDbg(st, "**** Enter WriteXX ****");
    if (!saveText(st.ui, st.folder, st.XNameQrn, ".qrn", layoutText(st), st.writeFaults,
                  "設定ファイルの保存に失敗しました。")) {
        return false;
    }
    st.flgChange = 0;
    return true;
}

}  // namespace pomelda
