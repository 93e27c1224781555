#pragma once
// The fields of the four item kinds of a layout file, one table per kind. A line of a table
// says everything about one field: the name that follows the section word and the item number
// in the file, how its value is read and written, and the member of the item that holds it.
// The reader, the writer and the fuzz round trip all walk these tables, so a new field is one
// more line here.

#include "core/layout/model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pomelda {

inline constexpr const char* BarKind[5] = {"JAN13", "JAN8", "NW7", "CODE39", "ITF"};
inline constexpr const char* OnOff[2] = {"ON", "OFF"};  // -1 and 0
// The section words of the string, picture and line items; the first also begins the caption
// of a new string item.
inline constexpr const char* ItemKind[3] = {"文字列", "画像", "直線"};
inline constexpr const char* BarWord = "バーコード";
// Written before the section word of an item of the back of the card: 裏文字列1上余白. Barcodes
// have no back section.
inline constexpr const char* BackWord = "裏";

// How a field's value is read, and how it is written.
enum class Rule {
    Number,       // the whole value must be a number, kept in single precision; written in general form
    Whole,        // the same test, rounded half to even into 16 bits; written as an integer
    Leading,      // the leading number of the value (0 when none), rounded; written as an integer
    Text,         // the value as it stands; written as it stands
    On,           // "ON" is -1, anything else 0; written ON or OFF
    OnWhenSet,    // read as On; written ON, and only when on: a file of today never has the line
    Kind,         // one of the names of BarKind, else the field keeps its value; written as the name
    NumericText,  // the value as text, taken only when it is a number; written as it stands
};

// One field of the item type `Item`. Exactly one of the member pointers is set, of the type
// the rule reads into. The trace texts are for the debug log and mostly empty.
template <class Item>
struct Field {
    const char* key = nullptr;
    Rule rule = Rule::Number;
    float Item::*single = nullptr;
    int16_t Item::*i16 = nullptr;
    int32_t Item::*i32 = nullptr;
    std::string Item::*text = nullptr;
    // Reading: logs traceValue + value + "]" before the value is stored, and, with traceStored,
    // Array(index).traceStored + ":[" + the stored value + "]" after it.
    const char* traceValue = nullptr;
    const char* traceStored = nullptr;
    // Writing: logs Array(index).traceWritten + " = " + the field's value before its line.
    const char* traceWritten = nullptr;

    constexpr Field traced(const char* value, const char* stored = nullptr) const
    {
        Field f = *this;
        f.traceValue = value;
        f.traceStored = stored;
        return f;
    }
    constexpr Field tracedOnWrite(const char* written) const
    {
        Field f = *this;
        f.traceWritten = written;
        return f;
    }
};

// One table line per rule; the member's type is the one the rule reads into.
namespace fields {

template <class Item>
constexpr Field<Item> number(const char* key, float Item::*m)
{
    Field<Item> f{key, Rule::Number};
    f.single = m;
    return f;
}

template <class Item>
constexpr Field<Item> whole(const char* key, int16_t Item::*m)
{
    Field<Item> f{key, Rule::Whole};
    f.i16 = m;
    return f;
}

template <class Item>
constexpr Field<Item> leading(const char* key, int16_t Item::*m)
{
    Field<Item> f{key, Rule::Leading};
    f.i16 = m;
    return f;
}

template <class Item>
constexpr Field<Item> leading(const char* key, int32_t Item::*m)
{
    Field<Item> f{key, Rule::Leading};
    f.i32 = m;
    return f;
}

template <class Item>
constexpr Field<Item> text(const char* key, std::string Item::*m)
{
    Field<Item> f{key, Rule::Text};
    f.text = m;
    return f;
}

template <class Item>
constexpr Field<Item> on(const char* key, int16_t Item::*m)
{
    Field<Item> f{key, Rule::On};
    f.i16 = m;
    return f;
}

template <class Item>
constexpr Field<Item> onWhenSet(const char* key, int16_t Item::*m)
{
    Field<Item> f{key, Rule::OnWhenSet};
    f.i16 = m;
    return f;
}

template <class Item>
constexpr Field<Item> kind(const char* key, int16_t Item::*m)
{
    Field<Item> f{key, Rule::Kind};
    f.i16 = m;
    return f;
}

template <class Item>
constexpr Field<Item> numericText(const char* key, std::string Item::*m)
{
    Field<Item> f{key, Rule::NumericText};
    f.text = m;
    return f;
}

// The tables, in the order the writer writes the fields.

inline constexpr Field<BarItem> Bar[] = {
    number("上余白", &BarItem::Top),
    number("左余白", &BarItem::Left),
    number("高さ", &BarItem::Height),
    kind("種別", &BarItem::Kind),
    whole("桁数", &BarItem::Digits),
    whole("ＨＲＩ", &BarItem::HRI),
    numericText("出力列", &BarItem::OutputColumn),
};

inline constexpr Field<StrItem> Str[] = {
    number("上余白", &StrItem::Top),
    number("左余白", &StrItem::Left),
    number("幅", &StrItem::Width),
    whole("文字サイズ", &StrItem::FontSize),
    text("フォント名", &StrItem::FontName),
    on("太字", &StrItem::FontBold).tracedOnWrite("FontBold"),
    on("斜体", &StrItem::FontItalic),
    text("内容", &StrItem::Caption).traced("Str3:[", "Caption"),
    leading("色", &StrItem::Color).traced("**** 色 **** Str3:[", "Color"),
    whole("位置揃え種別", &StrItem::AlignType),
    whole("位置揃え対象種別", &StrItem::AlignTargetType),
    whole("位置揃え対象番号", &StrItem::AlignTargetNo),
    number("基準位置からの距離", &StrItem::AlignDistance),
    onWhenSet("縦書き", &StrItem::Vertical),
    onWhenSet("縦中横", &StrItem::UprightNumbers),
};

inline constexpr Field<PicItem> Pic[] = {
    number("上余白", &PicItem::Top).traced("上余白 str3 = ["),
    number("左余白", &PicItem::Left),
    number("高さ", &PicItem::Height),
    number("幅", &PicItem::Width),
    text("ファイル名", &PicItem::Name),
    whole("位置揃え種別", &PicItem::AlignType),
    whole("位置揃え対象種別", &PicItem::AlignTargetType),
    whole("位置揃え対象番号", &PicItem::AlignTargetNo),
    number("基準位置からの距離", &PicItem::AlignDistance),
};

inline constexpr Field<LinItem> Lin[] = {
    number("X1", &LinItem::x1).traced("X1 str3 = ["),
    number("Y1", &LinItem::y1).traced("Y1 str3 = ["),
    number("X2", &LinItem::x2).traced("X2 str3 = ["),
    number("Y2", &LinItem::y2).traced("Y2 str3 = ["),
    leading("太さ", &LinItem::Width),
    leading("色", &LinItem::Color).traced("Str3:[", "Color"),
    whole("位置揃え種別", &LinItem::AlignType),
    whole("位置揃え対象種別", &LinItem::AlignTargetType),
    whole("位置揃え対象番号", &LinItem::AlignTargetNo),
    number("基準位置からの距離", &LinItem::AlignDistance),
};

template <class Item, size_t N>
constexpr std::array<const char*, N> keysOf(const Field<Item> (&table)[N])
{
    std::array<const char*, N> keys{};
    for (size_t i = 0; i < N; ++i) {
        keys[i] = table[i].key;
    }
    return keys;
}

}  // namespace fields

// Whether the writer writes field `f` of `it`: every field but one written only when on.
template <class Item>
constexpr bool fieldWritten(const Item& it, const Field<Item>& f)
{
    return f.rule != Rule::OnWhenSet || it.*f.i16 != 0;
}

// The key tables, as the debug log names them.
inline constexpr auto BufParaBar = fields::keysOf(fields::Bar);
inline constexpr auto BufParaStr = fields::keysOf(fields::Str);
inline constexpr auto BufParaPic = fields::keysOf(fields::Pic);
inline constexpr auto BufParalin = fields::keysOf(fields::Lin);

// One item section of the file: its word, its fields, where its items live in the model, and
// the names the debug log gives it (none for barcodes, which are not traced).
template <class Item>
struct Section {
    const char* word;
    std::span<const Field<Item>> fields;
    std::vector<Item> Face::*items;
    int16_t Face::*count;
    const char* parser;     // "setParaStr": the reader's trace
    const char* countName;  // "NumStr"
    const char* arrayName;  // "DataStr"
    const char* table;      // "BufParaStr": the writer's trace
    bool exitRepeatsLine;   // the reader's exit trace repeats the line and Pos
};

inline constexpr Section<BarItem> BarItems{.word = BarWord,
                                           .fields = fields::Bar,
                                           .items = &State::DataBar,
                                           .count = &State::NumBar,
                                           .parser = nullptr,
                                           .countName = nullptr,
                                           .arrayName = nullptr,
                                           .table = nullptr,
                                           .exitRepeatsLine = false};
inline constexpr Section<StrItem> StrItems{.word = ItemKind[0],
                                           .fields = fields::Str,
                                           .items = &State::DataStr,
                                           .count = &State::NumStr,
                                           .parser = "setParaStr",
                                           .countName = "NumStr",
                                           .arrayName = "DataStr",
                                           .table = "BufParaStr",
                                           .exitRepeatsLine = true};
inline constexpr Section<PicItem> PicItems{.word = ItemKind[1],
                                           .fields = fields::Pic,
                                           .items = &State::DataPic,
                                           .count = &State::NumPic,
                                           .parser = "setParaPic",
                                           .countName = "NumPic",
                                           .arrayName = "DataPic",
                                           .table = "BufParaPic",
                                           .exitRepeatsLine = false};
inline constexpr Section<LinItem> LinItems{.word = ItemKind[2],
                                           .fields = fields::Lin,
                                           .items = &State::DataLin,
                                           .count = &State::NumLin,
                                           .parser = "setParaLin",
                                           .countName = "NumLin",
                                           .arrayName = "Datalin",
                                           .table = "BufParalin",
                                           .exitRepeatsLine = false};

// Calls `f` with each section in the order the writer writes them; the back's sections follow
// them, the same but barcodes, each word after BackWord.
template <class F>
void forEachSection(F&& f)
{
    f(BarItems);
    f(StrItems);
    f(PicItems);
    f(LinItems);
}

// Calls `f` with each section the back of the card has, in the order the writer writes them.
template <class F>
void forEachBackSection(F&& f)
{
    f(StrItems);
    f(PicItems);
    f(LinItems);
}

}  // namespace pomelda
