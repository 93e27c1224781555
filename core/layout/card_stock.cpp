/*
 * Reads, judges, words and stores presets of card sheets, kept as text with one name=value line
 * each, and converts them to and from the texts of the sheet panel. Reading goes from the file's
 * bytes through parseCardStocks to parseCardStockLine; cardStockLine writes a line back, so both
 * must keep the same field order. The shipped list and the user's own are read separately and
 * joined, shipped first. A preset that parses need not be usable: fitMessage, cardSizeMessage and
 * stockProblem judge it and return an empty string when they have nothing to report. Only
 * addOwnCardStock writes to a file.
 */
#include "core/layout/card_stock.h"

#include "core/base/folder.h"
#include "core/base/numbers.h"
#include "core/base/save_text.h"
#include "core/base/text.h"
#include "core/layout/sheet_panel.h"

#include <cerrno>
#include <cmath>
#include <unordered_set>

namespace pomelda {
namespace {

// Sums of a few single values in mm are off by far less than this; a sheet that ends within
// it of the paper's edge ends on it.
constexpr double FitTolerance = 0.005;

// The paper's name, width and height, the top and left margins, the card's width and height, the
// vertical and horizontal gaps, then columns and rows.
constexpr int FieldCount = 11;

// Empty fields are kept: "a,,b" gives three, and an empty value gives one empty field, so the
// result has at least one entry. The fields are views into `value`, which must outlive them.
std::vector<std::string_view> splitFields(std::string_view value)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        out.push_back(trimSpaces(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) {
            return out;
        }
        start = comma + 1;
    }
}

// A length of the file: a number of single precision, at least `least` (exclusive when `above`).
std::optional<float> length(std::string_view s, bool above)
{
    const std::optional<float> v = toSingle(s);
    // Both comparisons are negated so that a NaN would be refused too. Zero is accepted for
    // margins and gaps, but not for sizes.
    if (!v || (above ? !(*v > 0) : !(*v >= 0))) {
        return std::nullopt;
    }
    return v;
}

// mm as the messages show them: to a hundredth, without trailing zeros.
std::string mmText(double v)
{
    return fmtGeneral(static_cast<float>(std::round(v * 100) / 100));
}

std::string paperShown(const Paper& p)
{
    return p.name + " " + fmtGeneral(p.width) + "×" + fmtGeneral(p.height) + "mm";
}

// The span of `count` cards of `side` with `gap` between them, after `margin`.
double span(float margin, int count, float side, float gap)
{
    // There is one gap fewer than there are cards: a margin of 11, 5 cards of 55 and gaps of 2
    // give 11 + 275 + 8 = 294. Widening to double before multiplying keeps single-precision
    // rounding and overflow out of the sum.
    return static_cast<double>(margin) + count * static_cast<double>(side) + (count - 1) * static_cast<double>(gap);
}

}  // namespace

const std::vector<Paper>& knownPapers()
{
    // Built at the first call and kept, so the returned reference stays valid after the call.
    static const std::vector<Paper> papers = {
        {"A4", 210, 297},
        {"A4横", 297, 210},
        {"US Letter", 215.9f, 279.4f},
        {"US Letter横", 279.4f, 215.9f},
    };
    return papers;
}

// Takes a known name alone or "name,width,height". A known name with its own measurements is not
// replaced by the known paper: "A4,200,300" gives a paper called A4 of 200 by 300.
std::optional<Paper> paperFromText(std::string_view text)
{
    const std::string_view name = trimSpaces(text);
    for (const Paper& p : knownPapers()) {
        if (name == p.name) {
            return p;
        }
    }
    const std::vector<std::string_view> f = splitFields(name);
    if (f.size() != 3 || f[0].empty()) {
        return std::nullopt;
    }
    const auto w = length(f[1], true), h = length(f[2], true);
    if (!w || !h || !std::isfinite(*w) || !std::isfinite(*h)) {
        return std::nullopt;
    }
    return Paper{std::string(f[0]), *w, *h};
}

std::string paperText(const Paper& p)
{
    // Only a paper equal to a known one is shortened to its name; any other carries its
    // measurements, so that paperFromText can read either form back.
    for (const Paper& known : knownPapers()) {
        if (known == p) {
            return p.name;
        }
    }
    return p.name + "," + fmtGeneral(p.width) + "," + fmtGeneral(p.height);
}

std::optional<CardStock> parseCardStockLine(std::string_view line)
{
    const KvLine kv = splitKv(line);
    // A preset has a name, and one beginning with an apostrophe would be written as a comment.
    if (!kv.usable() || kv.key.empty() || startsWith(kv.key, "'")) {
        return std::nullopt;
    }
    const std::vector<std::string_view> f = splitFields(kv.value);
    // The count must match exactly. A comma inside the paper's name would shift the fields after
    // it, and the extra field it makes gets the line refused.
    if (f.size() != FieldCount || f[0].empty()) {
        return std::nullopt;
    }
    CardStock s;
    s.name = std::string(kv.key);
    s.paper.name = std::string(f[0]);
    const auto pw = length(f[1], true), ph = length(f[2], true);
    // Margins and gaps have the vertical value first, sizes the width first. A swapped pair would
    // still parse, so the order here has to match the written one.
    const auto top = length(f[3], false), left = length(f[4], false);
    const auto w = length(f[5], true), h = length(f[6], true);
    const auto gy = length(f[7], false), gx = length(f[8], false);
    const auto cols = toWhole16(f[9]), rows = toWhole16(f[10]);
    // One bad field refuses the whole line; no default takes its place.
    if (!pw || !ph || !top || !left || !w || !h || !gy || !gx || !cols || !rows || *cols < 1 || *rows < 1) {
        return std::nullopt;
    }
    s.paper.width = *pw;
    s.paper.height = *ph;
    s.TopMargin = *top;
    s.LeftMargin = *left;
    s.WidthLabel = *w;
    s.HeightLabel = *h;
    s.GapY = *gy;
    s.GapX = *gx;
    s.ColLabel = *cols;
    s.RowLabel = *rows;
    return s;
}

std::string cardStockLine(const CardStock& s)
{
    std::string line = s.name + "=" + s.paper.name + "," + fmtGeneral(s.paper.width) + "," + fmtGeneral(s.paper.height);
    // The counter is cast to PanelField, so the enumerators must run from 0 in the order in which
    // parseCardStockLine reads the fields after the paper's.
    for (int i = 0; i < PanelFieldCount; ++i) {
        line += "," + stockBoxText(s, static_cast<PanelField>(i));
    }
    return line;
}

std::vector<CardStock> parseCardStocks(std::string_view bytes, size_t* leftOut)
{
    std::vector<CardStock> out;
    std::unordered_set<std::string> names;
    size_t over = 0;
    TextLineReader lines(bytes);
    while (lines.next()) {
        if (lines.tooLong()) {
            continue;
        }
        std::optional<CardStock> s = parseCardStockLine(lines.text());
        // The first preset of a name wins. A later one of the same name, like a line that does not
        // parse or is too long, is dropped without being counted as left out.
        if (!s || names.contains(s->name)) {
            continue;
        }
        // Past the limit the loop goes on only to count the presets that are left out.
        if (out.size() == MaxCardStocks) {
            ++over;
            continue;
        }
        // The name has to be copied into the set before the move below, after which s->name can no
        // longer be relied on.
        names.insert(s->name);
        out.push_back(std::move(*s));
    }
    if (leftOut) {
        *leftOut = over;
    }
    return out;
}

std::vector<CardStock> readCardStockFile(const std::string& path, size_t* leftOut)
{
    // Set before the read, so that the caller also finds 0 when the file cannot be read and
    // parseCardStocks is not reached.
    if (leftOut) {
        *leftOut = 0;
    }
    TextLines text;
    if (!readText(path, text)) {
        return {};
    }
    return parseCardStocks(text.bytes, leftOut);
}

CardStockList readCardStocks(const std::string& shippedFolder, const std::string& ownFolder)
{
    CardStockList list;
    list.stocks = readCardStockFile(shippedFolder + "/" + programFileName(shippedFolder, ShippedStockName, StockExt),
                                    &list.shippedLeftOut);
    // Taken before the user's own are appended: indexes below `shipped` are shipped presets, those
    // from it on are the user's, and leftOutMessage gets the number of own presets by subtraction.
    list.shipped = list.stocks.size();
    // The user's own come after the shipped ones; one that shares a shipped preset's name (a
    // sheet that a newer list ships too) stays listed, since it may differ.
    for (CardStock& s :
         readCardStockFile(ownFolder + "/" + programFileName(ownFolder, OwnStockName, StockExt), &list.ownLeftOut)) {
        list.stocks.push_back(std::move(s));
    }
    return list;
}

std::string leftOutMessage(const CardStockList& list)
{
    std::string out;
    const auto tell = [&](const char* name, size_t kept, size_t left) {
        if (left == 0) {
            return;
        }
        if (!out.empty()) {
            out += "\r\n";
        }
        out += std::string("台紙の一覧 ") + name + StockExt + " には台紙が多すぎるので、初めの" + std::to_string(kept) +
               "件だけを読み込みました。残りの" + std::to_string(left) + "件は選べません。";
    };
    tell(ShippedStockName, list.shipped, list.shippedLeftOut);
    tell(OwnStockName, list.stocks.size() - list.shipped, list.ownLeftOut);
    return out;
}

std::string ownListFullMessage()
{
    return "自分の台紙はすでに" + std::to_string(MaxCardStocks) + "件あるので、これ以上は登録できません。";
}

Overhang overhang(const CardStock& s)
{
    Overhang o;
    o.across = span(s.LeftMargin, s.ColLabel, s.WidthLabel, s.GapX) - s.paper.width;
    o.down = span(s.TopMargin, s.RowLabel, s.HeightLabel, s.GapY) - s.paper.height;
    // A negative difference is room to spare and becomes 0, and so does an excess within
    // FitTolerance: 0.004 mm over still fits, 0.01 mm over is reported.
    o.across = o.across > FitTolerance ? o.across : 0;
    o.down = o.down > FitTolerance ? o.down : 0;
    return o;
}

std::string fitMessage(const CardStock& s)
{
    const Overhang o = overhang(s);
    if (o.fits()) {
        return {};
    }
    // An amount as large as the paper itself is told as that: in mm it could be a number of
    // forty digits, or none at all beyond single precision.
    std::string by;
    // Both directions may be over at once; `by` then holds the part across first, and the part
    // down is joined to it with a separator.
    if (o.across > 0) {
        by = "横に" + (o.across < s.paper.width ? mmText(o.across) + "mm" : std::string("用紙の幅以上"));
    }
    if (o.down > 0) {
        by += (by.empty() ? "" : "、") + std::string("縦に") +
              (o.down < s.paper.height ? mmText(o.down) + "mm" : std::string("用紙の高さ以上"));
    }
    return "「" + s.name + "」は用紙（" + paperShown(s.paper) + "）に収まりません。\r\n名刺の並びが" + by +
           "はみ出します。";
}

std::string cardSizeMessage(const CardStock& s)
{
    // A card exactly at the limits is accepted. Width and height are each held to their own limit;
    // the card is not tried turned by a quarter.
    if (s.WidthLabel <= MaxCardWidth.value && s.HeightLabel <= MaxCardHeight.value) {
        return {};
    }
    return "「" + s.name + "」の名刺（" + mmText(s.WidthLabel) + "×" + mmText(s.HeightLabel) +
           "mm）は、画面で作れる名刺（幅" + mmText(MaxCardWidth.value) + "mm、高さ" + mmText(MaxCardHeight.value) +
           "mmまで）より大きいので選べません。";
}

bool heldTurned(const CardStock& s)
{
    // A square sheet counts as not turned.
    return s.paper.width > s.paper.height;
}

std::string stockBoxText(const CardStock& s, PanelField f)
{
    switch (f) {
    case PanelField::TopMargin: return fmtGeneral(s.TopMargin);
    case PanelField::LeftMargin: return fmtGeneral(s.LeftMargin);
    case PanelField::Width: return fmtGeneral(s.WidthLabel);
    case PanelField::Height: return fmtGeneral(s.HeightLabel);
    case PanelField::GapY: return fmtGeneral(s.GapY);
    case PanelField::GapX: return fmtGeneral(s.GapX);
    case PanelField::Col: return fmtInt(s.ColLabel);
    case PanelField::Row: return fmtInt(s.RowLabel);
    }
    return {};
}

std::optional<CardStock> stockFromPanel(const PanelTexts& panel, const std::string& name, const Paper& paper)
{
    const auto number = [&](PanelField f) { return static_cast<float>(boxNumber(panel[f])); };
    const auto cols = roundToInt16(boxNumber(panel[PanelField::Col]));
    const auto rows = roundToInt16(boxNumber(panel[PanelField::Row]));
    // Only a count that does not fit 16 bits stops the conversion. A count of zero or a negative
    // margin passes through and is left for stockProblem to refuse.
    if (!cols || !rows) {
        return std::nullopt;
    }
    CardStock s;
    s.name = name;
    s.paper = paper;
    s.TopMargin = number(PanelField::TopMargin);
    s.LeftMargin = number(PanelField::LeftMargin);
    s.WidthLabel = number(PanelField::Width);
    s.HeightLabel = number(PanelField::Height);
    s.GapY = number(PanelField::GapY);
    s.GapX = number(PanelField::GapX);
    s.ColLabel = *cols;
    s.RowLabel = *rows;
    return s;
}

bool panelShows(const PanelTexts& panel, const CardStock& s)
{
    // The panel holds neither name nor paper, so both are borrowed from `s` and the comparison
    // rests on the eight panel values. They are compared as numbers, so "55" and "55.0" are the
    // same.
    const std::optional<CardStock> shown = stockFromPanel(panel, s.name, s.paper);
    return shown && *shown == s;
}

// The refusals follow the file format: an equals sign would be taken for the separator, a leading
// apostrophe for a comment, and a line break would split the preset in two. Only the trimmed name
// is judged, and the match against the list is exact, so upper and lower case differ.
std::string stockNameProblem(std::string_view name, const std::vector<CardStock>& list)
{
    const std::string_view n = trimSpaces(name);
    if (n.empty()) {
        return "台紙の名前を入力してください。";
    }
    if (n.find('=') != std::string_view::npos) {
        return "台紙の名前に「=」は使えません。";
    }
    if (n.front() == '\'') {
        return "台紙の名前を「'」で始めることはできません。";
    }
    if (n.find_first_of("\r\n") != std::string_view::npos) {
        return "台紙の名前に改行は使えません。";
    }
    for (const CardStock& s : list) {
        if (s.name == n) {
            return "「" + s.name + "」という台紙はすでにあります。別の名前を入力してください。";
        }
    }
    return {};
}

std::string stockProblem(const CardStock& s)
{
    // A NaN fails these comparisons but an infinite size passes them, hence the separate test for
    // finite values. All of it comes before fitMessage, which calculates with these sizes.
    const bool sized = s.WidthLabel > 0 && s.HeightLabel > 0 && s.ColLabel >= 1 && s.RowLabel >= 1;
    const bool placed = s.TopMargin >= 0 && s.LeftMargin >= 0 && s.GapY >= 0 && s.GapX >= 0;
    const bool finite = std::isfinite(s.TopMargin) && std::isfinite(s.LeftMargin) && std::isfinite(s.WidthLabel) &&
                        std::isfinite(s.HeightLabel) && std::isfinite(s.GapY) && std::isfinite(s.GapX);
    if (!sized || !placed || !finite) {
        return "台紙設定の名刺の大きさ・余白・枚数が正しくないので、台紙として登録できません。";
    }
    return fitMessage(s);
}

// Tests neither the name, nor the sizes, nor how many presets the file already holds;
// stockNameProblem and stockProblem have to be asked before the call.
bool addOwnCardStock(Platform* ui, const std::string& folder, const CardStock& s, WriteFaults* faults)
{
    const std::string name = programFileName(folder, OwnStockName, StockExt);
    const std::string path = folder + "/" + name;
    const auto fail = [&](const std::string& cause) {
        // Without a `ui` the failure is told by the return value alone.
        if (ui) {
            ui->msgBox("[" + name + "]" + cause + "\r\n台紙の登録に失敗しました。");
        }
        return false;
    };
    // The lines already there are kept as they are, comments and lines the reader skips too:
    // they are the user's.
    std::string bytes;
    const ReadStatus read = readRegularFile(path, bytes, MaxTextFileBytes);
    // The whole file is written back below, so going on after a failed read would replace the
    // user's lines with the new one alone.
    if (read == ReadStatus::Unreadable) {
        return fail("がひらけません。");
    }
    std::string line;
    if (!encodeForSave(ui, cardStockLine(s), line)) {
        return false;
    }
    // The last line may lack its line end; without one the new preset would run on from it and be
    // read as part of that line.
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
        bytes += "\r\n";
    }
    bytes += line + "\r\n";
    const WriteResult r = writeFileAtomic(path, bytes, faults);
    if (!r.ok()) {
        return fail(r.status == WriteResult::OpenFailed ? "がひらけません。(Err:" + std::to_string(r.err) + ")"
                                                        : std::string("に書込めません。"));
    }
    return true;
}

}  // namespace pomelda
