#include "gui/pictures/wmf_records.h"

#include "gui/pictures/wmf.h"
#include "gui/pictures/wmf_bitmaps.h"
#include "gui/pictures/wmf_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// libwmf's headers define short macro names (U16, OPAQUE, ALTERNATE...): keep them after Qt's.
#include <libwmf/api.h>
#include <libwmf/defs.h>

namespace pomelda {
namespace wmf {
namespace {

constexpr int kMaxRecords = 1'000'000;

// Record functions the checks below need by name.
enum : uint16_t {
    kEof = 0x0000,
    kSetPalEntries = 0x0037,
    kCreatePalette = 0x00F7,
    kCreateBrush = 0x00F8,
    kSelectClipRegion = 0x012C,
    kInvertRegion = 0x012A,
    kPaintRegion = 0x012B,
    kSelectObject = 0x012D,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetViewportOrg = 0x0211,
    kFillRegion = 0x0228,
    kSelectPalette = 0x0234,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kCreateBitmapIndirect = 0x02FD,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kFrameRegion = 0x0429,
    kAnimatePalette = 0x0436,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kEscape = 0x0626,
    kCreateBitmap = 0x06FE,
    kCreateRegion = 0x06FF,
    kBitBlt = 0x0922,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kStretchBlt = 0x0B23,
    kDibStretchBlt = 0x0B41,
    kSetDibToDev = 0x0D33,
    kStretchDib = 0x0F43,
};

// Parameter words the fixed-size records need at least; libwmf reads them without looking at
// the record's length.
struct FixedRecord {
    uint16_t function;
    int words;
};
constexpr FixedRecord kFixedRecords[] = {
    {0x001E, 0},  // SaveDC
    {0x0035, 0},  // RealizePalette
    {0x0102, 1},  // SetBkMode
    {0x0103, 1},  // SetMapMode
    {0x0104, 1},  // SetROP2
    {0x0105, 1},  // SetRelAbs
    {0x0106, 1},  // SetPolyFillMode
    {0x0107, 1},  // SetStretchBltMode
    {0x0108, 1},  // SetTextCharExtra
    {0x0127, 1},  // RestoreDC
    {0x012E, 1},  // SetTextAlign
    {0x0139, 1},  // ResizePalette
    {0x014C, 2},  // SetLayout
    {0x0201, 2},  // SetBkColor
    {0x0209, 2},  // SetTextColor
    {0x020A, 2},  // SetTextJustification
    {0x020B, 2},  // SetWindowOrg
    {0x020F, 2},  // OffsetWindowOrg
    {0x0213, 2},  // LineTo
    {0x0214, 2},  // MoveTo
    {0x0220, 2},  // OffsetClipRgn
    {0x0231, 2},  // SetMapperFlags
    {0x0415, 4},  // ExcludeClipRect
    {0x0416, 4},  // IntersectClipRect
    {0x0418, 4},  // Ellipse
    {0x0419, 4},  // FloodFill
    {0x041B, 4},  // Rectangle
    {0x041F, 4},  // SetPixel
    {0x0548, 5},  // ExtFloodFill
    {0x061C, 6},  // RoundRect
    {0x061D, 6},  // PatBlt
    {0x0817, 8},  // Arc
    {0x081A, 8},  // Pie
    {0x0830, 8},  // Chord
};

QByteArray record(uint16_t function, std::initializer_list<uint16_t> params)
{
    QByteArray r(6 + 2 * static_cast<qsizetype>(params.size()), '\0');
    put32(r, 0, static_cast<uint32_t>(3 + params.size()));
    put16(r, 4, function);
    qsizetype at = 6;
    for (uint16_t p : params) {
        put16(r, at, p);
        at += 2;
    }
    return r;
}

// Checks a bitmap inside a record: a header we know, and a size we are willing to decode.
bool plausibleDib(const char* p, qsizetype bytes)
{
    return readDibHeader(p, bytes).has_value();
}

enum class Verdict { Keep, Drop, Fail };

// Walks the records once before libwmf sees them, and writes a copy it can play safely: every
// count fits its record, every object number names a live object, and the header's sizes are
// the real ones (libwmf sizes its buffers from them).
class Sanitiser {
public:
    Sanitiser(const QByteArray& in, MetafileInfo& info) : in_(in), info_(info) {}

    std::optional<QByteArray> run(QString& error)
    {
        qsizetype pos = 0;
        if (in_.size() >= 4 && u32(in_.constData()) == kPlaceableKey) {
            if (in_.size() < 22 + 18) {
                error = QStringLiteral("truncated placeable header");
                return std::nullopt;
            }
            const char* h = in_.constData();
            info_.placeable = true;
            info_.left = static_cast<int16_t>(u16(h + 6));
            info_.top = static_cast<int16_t>(u16(h + 8));
            info_.right = static_cast<int16_t>(u16(h + 10));
            info_.bottom = static_cast<int16_t>(u16(h + 12));
            info_.inch = u16(h + 14);
            if (info_.inch == 0 || info_.left == info_.right || info_.top == info_.bottom) {
                error = QStringLiteral("placeable header without a size");
                return std::nullopt;
            }
            out_.append(in_.left(22));
            // Some writers get the checksum wrong; the header is usable all the same.
            uint16_t sum = 0;
            for (int i = 0; i < 10; ++i) {
                sum ^= u16(out_.constData() + 2 * i);
            }
            put16(out_, 20, sum);
            pos = 22;
        }
        if (in_.size() - pos < 18) {
            error = QStringLiteral("truncated header");
            return std::nullopt;
        }
        const char* h = in_.constData() + pos;
        const uint16_t type = u16(h);
        if ((type != 1 && type != 2) || u16(h + 2) != 9) {
            error = QStringLiteral("not a metafile header");
            return std::nullopt;
        }
        slots_.assign(u16(h + 10), false);
        const qsizetype headerAt = out_.size();
        out_.append(in_.mid(pos, 18));
        pos += 18;

        uint32_t largest = 3;
        int count = 0;
        while (pos < in_.size()) {
            if (in_.size() - pos < 6) {
                error = QStringLiteral("truncated record");
                return std::nullopt;
            }
            const char* r = in_.constData() + pos;
            const uint32_t words = u32(r);
            const uint16_t function = u16(r + 4);
            if (words < 3 || words > static_cast<uint64_t>((in_.size() - pos) / 2)) {
                error = QStringLiteral("record size %1 does not fit the file").arg(words);
                return std::nullopt;
            }
            if (++count > kMaxRecords) {
                error = QStringLiteral("too many records");
                return std::nullopt;
            }
            if (function == kEof) {
                break;
            }
            QByteArray rec = in_.mid(pos, static_cast<qsizetype>(words) * 2);
            pos += static_cast<qsizetype>(words) * 2;
            const Verdict v = check(rec, error);
            if (v == Verdict::Fail) {
                return std::nullopt;
            }
            if (v == Verdict::Keep) {
                largest = std::max(largest, static_cast<uint32_t>(rec.size() / 2));
                out_.append(rec);
            }
        }
        out_.append(record(kEof, {}));
        put32(out_, headerAt + 6, static_cast<uint32_t>((out_.size() - headerAt) / 2));
        put16(out_, headerAt + 10, static_cast<uint16_t>(slots_.size()));
        put32(out_, headerAt + 12, largest);
        return out_;
    }

private:
    // Takes the lowest free slot of the object table, as the player does; a full table grows,
    // which keeps every later object number meaning the same object.
    bool create(QString& error)
    {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i]) {
                slots_[i] = true;
                return true;
            }
        }
        if (slots_.size() >= 0xFFFF) {
            error = QStringLiteral("object table overflow");
            return false;
        }
        slots_.push_back(true);
        return true;
    }

    bool live(uint16_t index) const { return index < slots_.size() && slots_[index]; }

    Verdict check(QByteArray& rec, QString& error)
    {
        const uint16_t function = u16(rec.constData() + 4);
        const qsizetype n = rec.size() / 2 - 3;
        const char* p = rec.constData() + 6;
        auto word = [&](qsizetype i) { return u16(p + 2 * i); };
        auto fail = [&](const char* why) {
            error = QStringLiteral("record 0x%1: %2").arg(function, 4, 16, QLatin1Char('0')).arg(QLatin1String(why));
            return Verdict::Fail;
        };
        auto created = [&]() { return create(error) ? Verdict::Keep : Verdict::Fail; };

        for (const FixedRecord& f : kFixedRecords) {
            if (f.function == function) {
                return n >= f.words ? Verdict::Keep : fail("too short");
            }
        }
        switch (function) {
        case kSetWindowExt:
            if (n < 2) {
                return fail("too short");
            }
            // A zero extent would make the player divide by zero; Windows refuses it too.
            if (word(0) == 0 || word(1) == 0) {
                return Verdict::Drop;
            }
            info_.windowExtSet = true;
            return Verdict::Keep;
        case kScaleWindowExt:
            if (n < 4) {
                return fail("too short");
            }
            return (word(0) && word(1) && word(2) && word(3)) ? Verdict::Keep : Verdict::Drop;
        case kSetViewportOrg:
        case kSetViewportExt:
        case kOffsetViewportOrg:
        case kScaleViewportExt:
            // The picture is fitted to its box through the window alone, as when a program
            // plays a metafile into a rectangle; libwmf also misplaces everything after these.
            return Verdict::Drop;
        case kEscape:
        case kBitBlt:
        case kStretchBlt:
            // Printer escapes draw nothing; the two device-dependent bitmap copies come from
            // Windows 2 and libwmf does not draw them.
            return Verdict::Drop;
        case kSelectObject:
        case kDeleteObject:
        case kSelectPalette:
        case kSelectClipRegion:
        case kInvertRegion:
        case kPaintRegion:
            if (n < 1) {
                return fail("too short");
            }
            if (!live(word(0))) {
                // Windows ignores a call on an object that does not exist.
                return Verdict::Drop;
            }
            if (function == kDeleteObject) {
                slots_[word(0)] = false;
            }
            return Verdict::Keep;
        case kFillRegion:
            if (n < 2) {
                return fail("too short");
            }
            return live(word(0)) && live(word(1)) ? Verdict::Keep : Verdict::Drop;
        case kFrameRegion:
            if (n < 4) {
                return fail("too short");
            }
            return live(word(0)) && live(word(1)) ? Verdict::Keep : Verdict::Drop;
        case kPolygon:
        case kPolyline: {
            if (n < 1 || n < 1 + 2 * static_cast<qsizetype>(word(0))) {
                return fail("point count past the record");
            }
            return word(0) >= 2 ? Verdict::Keep : Verdict::Drop;
        }
        case kPolyPolygon: {
            if (n < 1 || n < 1 + static_cast<qsizetype>(word(0))) {
                return fail("polygon count past the record");
            }
            qsizetype points = 0;
            for (qsizetype i = 0; i < word(0); ++i) {
                points += word(1 + i);
            }
            if (n < 1 + word(0) + 2 * points) {
                return fail("point count past the record");
            }
            return word(0) > 0 ? Verdict::Keep : Verdict::Drop;
        }
        case kTextOut: {
            if (n < 1 || n < 1 + (word(0) + 1) / 2 + 2) {
                return fail("string past the record");
            }
            return word(0) > 0 ? Verdict::Keep : Verdict::Drop;
        }
        case kExtTextOut: {
            if (n < 4) {
                return fail("too short");
            }
            const qsizetype length = word(2);
            const qsizetype rect = (word(3) & (ETO_OPAQUE | ETO_CLIPPED)) ? 4 : 0;
            const qsizetype used = 4 + rect + (length + 1) / 2;
            if (n < used) {
                return fail("string past the record");
            }
            // Character spacings, when present, come one per byte of the string.
            if (n > used && n - used < length) {
                return fail("spacing array shorter than the string");
            }
            return Verdict::Keep;
        }
        case kCreateFontIndirect: {
            if (n < 10) {
                return fail("too short");
            }
            // The face name must end inside the record.
            if (std::memchr(p + 18, 0, static_cast<size_t>(2 * n - 18)) == nullptr) {
                rec[rec.size() - 1] = '\0';
            }
            return created();
        }
        case kCreatePenIndirect: return n >= 5 ? created() : fail("too short");
        case kCreateBrushIndirect: return n >= 4 ? created() : fail("too short");
        case kCreatePatternBrush:
        case kCreateBrush:
        case kCreateBitmapIndirect:
        case kCreateBitmap:
            // Device-dependent objects from Windows 2 that libwmf does not draw: each stands in
            // as a mid-grey brush, so that object numbers stay in step.
            rec = record(kCreateBrushIndirect, {BS_SOLID, 0x8080, 0x0080, 0});
            return created();
        case kDibCreatePatternBrush:
            if (n < 2) {
                return fail("too short");
            }
            if (word(0) == BS_PATTERN) {
                // A device-dependent pattern: the same stand-in as above.
                rec = record(kCreateBrushIndirect, {BS_SOLID, 0x8080, 0x0080, 0});
            } else if (!plausibleDib(p + 4, 2 * (n - 2))) {
                return fail("bad bitmap");
            }
            return created();
        case kCreatePalette:
            if (n < 2 || n < 2 + 2 * static_cast<qsizetype>(word(1))) {
                return fail("palette past the record");
            }
            return created();
        case kSetPalEntries:
        case kAnimatePalette:
            if (n < 2 || n < 2 + 2 * static_cast<qsizetype>(word(1))) {
                return fail("palette past the record");
            }
            return Verdict::Keep;
        case kCreateRegion: {
            if (n < 11) {
                return fail("too short");
            }
            const int scans = word(5);
            qsizetype at = 11;
            for (int s = 0; s < scans; ++s) {
                if (n < at + 3) {
                    return fail("scan past the record");
                }
                const qsizetype c = word(at);
                if (c % 2 != 0 || n < at + 4 + c || c / 2 > word(6)) {
                    return fail("scan past the record");
                }
                at += 4 + c;
            }
            return created();
        }
        case kStretchDib: return n > 11 && plausibleDib(p + 22, 2 * (n - 11)) ? Verdict::Keep : fail("bad bitmap");
        case kSetDibToDev: return n > 9 && plausibleDib(p + 18, 2 * (n - 9)) ? Verdict::Keep : fail("bad bitmap");
        case kDibStretchBlt:
            // Without a bitmap it is a pattern fill that libwmf does not handle.
            if (n <= 11) {
                return Verdict::Drop;
            }
            return plausibleDib(p + 20, 2 * (n - 10)) ? Verdict::Keep : fail("bad bitmap");
        case kDibBitBlt:
            if (n <= 9) {
                return Verdict::Drop;
            }
            return plausibleDib(p + 16, 2 * (n - 8)) ? Verdict::Keep : fail("bad bitmap");
        default:
            // Records we do not know cannot be checked; nothing of them is drawn anyway.
            return Verdict::Drop;
        }
    }

    const QByteArray& in_;
    MetafileInfo& info_;
    QByteArray out_;
    std::vector<bool> slots_;
};

}  // namespace

std::optional<QByteArray> checkRecords(const QByteArray& in, MetafileInfo& info, QString& error)
{
    return Sanitiser(in, info).run(error);
}

}  // namespace wmf

bool looksLikeWmf(const QByteArray& head)
{
    if (head.size() >= 4 && wmf::u32(head.constData()) == wmf::kPlaceableKey) {
        return true;
    }
    if (head.size() < 18) {
        return false;
    }
    const char* h = head.constData();
    const uint16_t type = wmf::u16(h);
    const uint16_t version = wmf::u16(h + 4);
    return (type == 1 || type == 2) && wmf::u16(h + 2) == 9 && (version == 0x0100 || version == 0x0300);
}

}  // namespace pomelda
