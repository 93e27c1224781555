/*
 * Turns a metafile into an image in three passes over its records. Sanitiser rewrites the bytes
 * into a copy whose counts and object numbers hold together, and notes in MetafileInfo what the
 * header and window records say about size. libwmf then scans that copy for its extent, and plays
 * it again through the device callbacks. These fetch the shared Player through device_data, and
 * the painter it gives them is null until scanning has ended; the image is made at the first
 * drawing call. The Player also holds the decoded bitmaps and the clock, so it must outlive the
 * libwmf handle.
 */
#include "gui/pictures/wmf_loader.h"

#include "core/base/sjis.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringDecoder>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// libwmf's headers define short macro names (U16, OPAQUE, ALTERNATE...): keep them after Qt's.
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

namespace pomelda {
namespace {

constexpr qsizetype kMaxFileBytes = 64 * 1024 * 1024;
constexpr int kMaxRecords = 1'000'000;
constexpr int kMaxSide = 10000;
// At 4 bytes a pixel, 256 MB allows 67,108,864 pixels, for example 8192 by 8192, so two sides
// within kMaxSide can still be too large together.
constexpr double kMaxPixels = 256.0 * 1024 * 1024 / 4;
// Counted over the whole play, because decoded bitmaps are held until it ends.
constexpr double kMaxBitmapBytes = 256.0 * 1024 * 1024;
constexpr qint64 kMaxPlayMs = 10'000;
constexpr double kScreenDpi = 96.0;
// A plain metafile has no size of its own, and libwmf's guess depends on the mapping mode
// (twips for some, points for others): keep its longer side between a size that still
// stretches well and one that does not waste memory.
constexpr double kMinPlainLongSide = 256.0;
constexpr double kMaxPlainLongSide = 1024.0;
// Text is laid out at this pixel size and scaled, so that any height keeps its precision.
constexpr int kRefPixelSize = 256;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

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
// A function listed here is judged by its length alone; records carrying counts, object numbers or
// bitmaps are handled by the cases in Sanitiser::check.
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

// Does no bounds check. The casts to unsigned char keep bytes from 0x80 up from being
// sign-extended into the high half.
uint16_t u16(const char* p)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

uint32_t u32(const char* p)
{
    // The high word is widened before the shift, since shifting a promoted int by 16 could run
    // into its sign bit.
    return u16(p) | (static_cast<uint32_t>(u16(p + 2)) << 16);
}

void put16(QByteArray& b, qsizetype at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void put32(QByteArray& b, qsizetype at, uint32_t v)
{
    put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// Builds a record in the file's layout: a 32-bit size in words that counts itself, the function
// number, then the parameters. Four parameters give 3 + 4 = 7 words, 14 bytes.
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

// What Sanitiser learns about the picture's size. The box and inch are filled for a placeable file
// only, and windowExtSet turns true once a usable window extent has been kept; Player::frame and
// Player::naturalSize choose between them.
struct MetafileInfo {
    bool placeable = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int inch = 0;
    bool windowExtSet = false;
};

// The header of a device-independent bitmap, once we know we are willing to decode it.
struct DibHeader {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // rows, whichever way they run
    int bits = 0;
    uint32_t compression = 0;
    qsizetype colours = 0;
    qsizetype tableBytes = 0;  // colour table and, for bit fields, the three masks
};

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

std::optional<DibHeader> readDibHeader(const char* p, qsizetype bytes)
{
    if (bytes < 12) {
        return std::nullopt;
    }
    DibHeader h;
    h.headerSize = u32(p);
    if (h.headerSize == 12) {
        // The short header has unsigned 16-bit sides and three-byte table entries, where the
        // longer one has signed 32-bit sides and four-byte entries.
        h.width = u16(p + 4);
        h.height = u16(p + 6);
        h.bits = u16(p + 10);
        h.colours = h.bits <= 8 ? qsizetype(1) << h.bits : 0;
        h.tableBytes = 3 * h.colours;
    } else {
        // The size bound lets the fields up to byte 35 be read and keeps header-relative copies
        // inside the record.
        if (h.headerSize < 40 || h.headerSize > static_cast<uint64_t>(bytes)) {
            return std::nullopt;
        }
        h.width = static_cast<int32_t>(u32(p + 4));
        h.height = static_cast<int32_t>(u32(p + 8));
        h.bits = u16(p + 14);
        h.compression = u32(p + 16);
        const uint32_t used = u32(p + 32);
        // An explicit count wins over the one implied by the depth and is capped at 256; without
        // one, 4 bits gives 16 and 24 bits gives none.
        h.colours = used != 0 ? std::min<uint32_t>(used, 256) : (h.bits <= 8 ? qsizetype(1) << h.bits : 0);
        h.tableBytes = 4 * h.colours + ((h.compression == kBiBitfields && h.headerSize == 40) ? 12 : 0);
    }
    h.height = h.height < 0 ? -h.height : h.height;
    const bool knownDepth = h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    if (!knownDepth || h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
        static_cast<double>(h.width) * static_cast<double>(h.height) > kMaxPixels) {
        return std::nullopt;
    }
    return h;
}

// Checks a bitmap inside a record: a header we know, and a size we are willing to decode.
bool plausibleDib(const char* p, qsizetype bytes)
{
    return readDibHeader(p, bytes).has_value();
}

// What happens to a record: Keep copies it, possibly rewritten, to the output; Drop leaves out
// that record and goes on; Fail rejects the whole metafile and comes with an error text.
enum class Verdict { Keep, Drop, Fail };

// Walks the records once before libwmf sees them, and writes a copy it can play safely: every
// count fits its record, every object number names a live object, and the header's sizes are
// the real ones (libwmf sizes its buffers from them).
class Sanitiser {
public:
    Sanitiser(const QByteArray& in, MetafileInfo& info) : in_(in), info_(info) {}

    // Returns the rewritten metafile, or nothing with `error` set. The headers are copied first,
    // and the size, object count and largest record in the plain header are patched at the end,
    // when the kept records are known. Meant for one call on an object, since out_ is not cleared.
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
            // naturalSize divides by inch, and a box with equal edges has no extent, so both are
            // refused here.
            if (info_.inch == 0 || info_.left == info_.right || info_.top == info_.bottom) {
                error = QStringLiteral("placeable header without a size");
                return std::nullopt;
            }
            out_.append(in_.left(22));
            // Some writers get the checksum wrong; the header is usable all the same.
            uint16_t sum = 0;
            // The checksum is the XOR of the ten words before it, bytes 0 to 19, and is stored at
            // byte 20.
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
        // The header's object count sizes the table, with every slot free at first.
        slots_.assign(u16(h + 10), false);
        const qsizetype headerAt = out_.size();
        out_.append(in_.mid(pos, 18));
        pos += 18;

        uint32_t largest = 3;
        int count = 0;
        // A file may end without an end record: the loop also stops at the last byte, and an end
        // record is appended below either way. Bytes after an end record are not copied.
        while (pos < in_.size()) {
            if (in_.size() - pos < 6) {
                error = QStringLiteral("truncated record");
                return std::nullopt;
            }
            const char* r = in_.constData() + pos;
            const uint32_t words = u32(r);
            const uint16_t function = u16(r + 4);
            // Three words is the minimum, which also guarantees that pos advances. The upper bound
            // is compared in words, so a huge count is refused before it is doubled: with 20 bytes
            // left, 10 words fit and 11 fail.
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
            // A copy, because check may repair or replace the record before it is written out.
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
        // The size is in words from the start of the plain header, so the 22 placeable bytes are
        // not part of it; dropped records are already gone from the count.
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
        // Deleting object 1 of 0, 1, 2 frees its slot, and the next created object becomes 1
        // again.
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

    // False both for numbers past the table and for slots not yet filled or already deleted.
    bool live(uint16_t index) const { return index < slots_.size() && slots_[index]; }

    // Judges one record. n is the number of parameter words after the three-word prefix and is not
    // negative, as run refused shorter records; `word` does no bounds check, so a case compares n
    // with what it needs before reading. Cases that create an object go through `created`, which
    // keeps slots_ in step with the player's table.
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
            // Freeing the slot makes later uses of the number drop and lets the next creation take
            // it.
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
            // One count word and two words a point: 3 points need n of at least 7. n < 1 is tested
            // first so that word(0) is not read from an empty record.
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
                // The counts come one word per polygon, ahead of all the points. Two polygons of 4
                // and 3 points need 1 + 2 + 14 = 17 words.
                points += word(1 + i);
            }
            if (n < 1 + word(0) + 2 * points) {
                return fail("point count past the record");
            }
            return word(0) > 0 ? Verdict::Keep : Verdict::Drop;
        }
        case kTextOut: {
            // A length word, the string padded to whole words, and two coordinates: 5 bytes need 1
            // + 3 + 2 = 6 words.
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
            // Four fixed words, the rectangle if a flag asks for one, and the padded string: 5
            // clipped bytes use 4 + 4 + 3 = 11 words. With n = 11 there are no spacings, n = 16
            // holds all five, and n = 13 fails below.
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
                // Overwriting the last byte costs an unterminated name one byte but gives it an
                // end.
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
            // Two words, then four bytes an entry: 16 colours need n of at least 34.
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
                // A scan is a count, top, bottom, that many x coordinates and one closing word, so
                // 4 + c words: c = 2 takes 6. Coordinates come in pairs, so an odd count is
                // refused, and so is one with more pairs than word 6 announces.
                const qsizetype c = word(at);
                if (c % 2 != 0 || n < at + 4 + c || c / 2 > word(6)) {
                    return fail("scan past the record");
                }
                at += 4 + c;
            }
            return created();
        }
        // The bitmap follows 11 fixed words, so it starts at byte 22; the check is given the bytes
        // left after them, 2 * (n - 11).
        case kStretchDib: return n > 11 && plausibleDib(p + 22, 2 * (n - 11)) ? Verdict::Keep : fail("bad bitmap");
        case kSetDibToDev: return n > 9 && plausibleDib(p + 18, 2 * (n - 9)) ? Verdict::Keep : fail("bad bitmap");
        case kDibStretchBlt:
            // Without a bitmap it is a pattern fill that libwmf does not handle.
            if (n <= 11) {
                return Verdict::Drop;
            }
            // The bitmap starts after 10 words, at byte 20; in the unstretched copy below it is 8
            // words, byte 16.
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

bool finite(double v)
{
    // The 1e12 bound also turns away finite but absurd values, leaving room for the scaling and
    // sums done with them later.
    return std::isfinite(v) && std::abs(v) < 1e12;
}

bool finite(const wmfD_Coord& c)
{
    return finite(c.x) && finite(c.y);
}

QColor colorOf(const wmfRGB& c)
{
    return QColor(c.r, c.g, c.b);
}

bool hasHighBytes(const char* s)
{
    for (; s && *s; ++s) {
        if (static_cast<unsigned char>(*s) >= 0x80) {
            return true;
        }
    }
    return false;
}

// Strings in a Japanese font are code page 932 bytes. So are those in the "default" and "OEM"
// character sets, which on the Japanese Windows our users drew on mean the same code page.
bool isCp932Font(const wmfFont* font)
{
    const int charset = font->lfCharSet;
    // A face name with bytes from 0x80 up decides by itself, whatever the character set says.
    return charset == 128 || charset == 1 || charset == 255 || hasHighBytes(font->lfFaceName);
}

QString decode(const QByteArray& bytes, bool cp932)
{
    if (cp932) {
        return QString::fromStdString(
            cp932ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
    }
    // Stateless, so that one string leaves nothing behind for the next. Where Qt has no such
    // codec, Latin-1 stands in below.
    thread_local QStringDecoder western("windows-1252", QStringConverter::Flag::Stateless);
    if (!western.isValid()) {
        return QString::fromLatin1(bytes);
    }
    return western.decode(bytes);
}

QFont fontOf(const wmfFont* f)
{
    QFont font;
    if (f->lfFaceName && *f->lfFaceName) {
        font.setFamily(decode(QByteArray(f->lfFaceName), hasHighBytes(f->lfFaceName)));
    }
    const int weight = f->lfWeight;
    // Qt takes weights from 1 to 1000; with 0 or anything outside, the font keeps its default
    // weight.
    if (weight > 0 && weight <= 1000) {
        font.setWeight(static_cast<QFont::Weight>(weight));
    }
    font.setItalic(f->lfItalic != 0);
    font.setUnderline(f->lfUnderline != 0);
    font.setStrikeOut(f->lfStrikeOut != 0);
    // The size is fixed here; stringWidth divides by it and drawText scales by font_height / 256,
    // so a height of 64 means a factor of 0.25.
    font.setPixelSize(kRefPixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool fontsAvailable()
{
    // False also when there is a plain QCoreApplication or no application at all, where Qt's fonts
    // cannot be used.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A font given a width as well as a height is stretched so that its average character is that
// wide, as on Windows. libwmf fills a width of 0 ("natural") in with the height, so a width equal
// to the height counts as natural too.
double stretchOf(const wmfFont* f, const QFontMetricsF& fm)
{
    if (f->lfWidth == 0 || f->lfHeight == 0 || f->lfWidth == f->lfHeight || fm.averageCharWidth() <= 0) {
        return 1.0;
    }
    // Both widths are fractions of the font height. With a natural average of 0.5, a width of 10
    // at height 40 wants 0.25 and stretches by 0.5; the result is held between 0.1 and 10.
    const double natural = fm.averageCharWidth() / kRefPixelSize;
    const double wanted = std::abs(static_cast<int16_t>(f->lfWidth)) / static_cast<double>(f->lfHeight);
    return std::clamp(wanted / natural, 0.1, 10.0);
}

// Everything one play needs; libwmf hands it back to every callback through the device data.
class Player {
public:
    // Keeps a reference to `info` and the raw `texts` pointer, so both must outlive the player.
    // The clock starts here, so libwmf's set-up, its scan and the play share one time allowance.
    Player(const MetafileInfo& info, QStringList* texts) : info_(info), texts_(texts)
    {
        clock_.start();
        textAllowed_ = fontsAvailable();
    }
    ~Player()
    {
        // A play that failed midway leaves the painter active; it has to end before its image
        // goes.
        if (painter_.isActive()) {
            painter_.end();
        }
    }

    // Takes over the scan's results and must run before the image is set up, since start() reads
    // them. The scale comes from the width, or from the height for a drawing without width: 500
    // units shown in 250 pixels give 0.5. With no usable estimate it stays 1.
    void setScan(const wmfD_Rect& bbox, unsigned int displayWidth, unsigned int displayHeight)
    {
        bbox_ = QRectF(QPointF(bbox.TL.x, bbox.TL.y), QPointF(bbox.BR.x, bbox.BR.y)).normalized();
        const double w = bbox_.width();
        const double h = bbox_.height();
        if (w > 0 && displayWidth > 0) {
            unitsToPixels_ = displayWidth / w;
        } else if (h > 0 && displayHeight > 0) {
            unitsToPixels_ = displayHeight / h;
        }
        if (!finite(unitsToPixels_) || unitsToPixels_ <= 0) {
            unitsToPixels_ = 1.0;
        }
    }

    bool timeUp() const { return clock_.elapsed() > kMaxPlayMs; }
    void setScanning(bool on) { scanning_ = on; }

    // Sets up the image at the first drawing call: only then does the player tell us how the
    // metafile's window lands in device space.
    QPainter* painter(const wmfDC* dc)
    {
        // A null painter makes the callbacks return without drawing, so the scan paints nothing
        // and the frame is not fixed before setScan() has run.
        if (scanning_) {
            return nullptr;
        }
        if (!started_) {
            start(dc);
        }
        return painter_.isActive() ? &painter_ : nullptr;
    }

    // Call it once, after the play, as the image is moved out. A metafile that drew nothing still
    // gets a transparent image, framed by the scan's box since there is no device context.
    QImage finish()
    {
        if (!started_) {
            start(nullptr);
        }
        if (painter_.isActive()) {
            painter_.end();
        }
        // In place: a copy would double the memory of a large picture.
        image_.convertTo(QImage::Format_ARGB32);
        return std::move(image_);
    }

    double penScale() const { return penScale_; }
    bool textAllowed() const { return textAllowed_; }
    QStringList* texts() const { return texts_; }

    QByteArray pendingLead;
    wmfD_Coord pendingPoint{};

    // Lets bmpRead turn a bitmap away before spending memory on decoding it; keepBitmap checks
    // again with the real size.
    bool canKeep(double bytes) const { return bitmapBytes_ + bytes <= kMaxBitmapBytes; }

    void* keepBitmap(QImage image)
    {
        const double bytes = static_cast<double>(image.sizeInBytes());
        if (bitmapBytes_ + bytes > kMaxBitmapBytes) {
            return nullptr;
        }
        bitmapBytes_ += bytes;
        // Held through unique_ptr so that the address given to libwmf stays valid when the vector
        // grows.
        bitmaps_.push_back(std::make_unique<QImage>(std::move(image)));
        return bitmaps_.back().get();
    }

    // Only pointers we handed out are ever treated as bitmaps.
    const QImage* bitmap(const void* data) const
    {
        // A null pointer, as bmpRead leaves after a failure, matches nothing.
        for (const auto& b : bitmaps_) {
            if (b.get() == data) {
                return b.get();
            }
        }
        return nullptr;
    }

private:
    // Width and height must exceed 1e-6 because start() divides by them.
    static bool usable(const QRectF& r)
    {
        return finite(r.x()) && finite(r.y()) && finite(r.width()) && finite(r.height()) && r.width() > 1e-6 &&
               r.height() > 1e-6;
    }

    // Picks the part of device space the image shows, falling from one source to the next: the
    // window extent or else the placeable box, then the scan's box, then a unit square. Without a
    // device context the first two are skipped.
    QRectF frame(const wmfDC* dc) const
    {
        QRectF f;
        if (dc && finite(dc->pixel_width) && finite(dc->pixel_height)) {
            if (info_.windowExtSet) {
                // The player puts the window's origin at device (0, 0), flipped axes included.
                f = QRectF(0, 0, std::abs(dc->Window.width * dc->pixel_width),
                           std::abs(dc->Window.height * dc->pixel_height));
            } else if (info_.placeable) {
                // The header's box is in window units, so the window origin is taken off before
                // scaling: left 100 with origin 100 lands at 0.
                const QPointF a((info_.left - dc->Window.Ox) * dc->pixel_width,
                                (info_.top - dc->Window.Oy) * dc->pixel_height);
                const QPointF b((info_.right - dc->Window.Ox) * dc->pixel_width,
                                (info_.bottom - dc->Window.Oy) * dc->pixel_height);
                f = QRectF(a, b).normalized();
            }
        }
        if (!usable(f)) {
            // A drawing with no height or no width (a single line) still needs a square of
            // some size to land in.
            f = bbox_;
            if (f.width() <= 1e-6) {
                f.setWidth(std::max(f.height(), 1.0));
            }
            if (f.height() <= 1e-6) {
                f.setHeight(std::max(f.width(), 1.0));
            }
        }
        if (!usable(f)) {
            f = QRectF(0, 0, 1, 1);
        }
        return f;
    }

    // For a placeable file the header decides alone: 2880 units at 1440 an inch are 2 inches, 192
    // pixels. For a plain one the frame is converted with the scan's scale and its longer side
    // brought into 256 to 1024, keeping the proportions: 2048 by 1024 becomes 1024 by 512.
    QSizeF naturalSize(const QRectF& frame) const
    {
        if (info_.placeable) {
            return QSizeF(std::abs(info_.right - info_.left) * kScreenDpi / info_.inch,
                          std::abs(info_.bottom - info_.top) * kScreenDpi / info_.inch);
        }
        QSizeF s(frame.width() * unitsToPixels_, frame.height() * unitsToPixels_);
        const double longer = std::max(s.width(), s.height());
        if (finite(longer) && longer > 0) {
            s *= std::clamp(longer, kMinPlainLongSide, kMaxPlainLongSide) / longer;
        }
        return s;
    }

    // Shrinks both sides by one factor, the strictest of the side and area limits, then rounds,
    // with at least 1 pixel a side. 20000 by 10000 is halved; 10000 by 10000 gets about 0.819 from
    // the area limit and becomes 8192 by 8192.
    static QSize capped(QSizeF s)
    {
        double w = finite(s.width()) ? std::max(1.0, s.width()) : 1.0;
        double h = finite(s.height()) ? std::max(1.0, s.height()) : 1.0;
        const double k = std::min({1.0, kMaxSide / w, kMaxSide / h, std::sqrt(kMaxPixels / (w * h))});
        w = std::clamp(std::floor(w * k + 0.5), 1.0, static_cast<double>(kMaxSide));
        h = std::clamp(std::floor(h * k + 0.5), 1.0, static_cast<double>(kMaxSide));
        return QSize(static_cast<int>(w), static_cast<int>(h));
    }

    // Runs once, at the first drawing call or from finish(), and fixes the frame, size and
    // transform for the rest of the play. sx and sy are independent, so the frame is stretched to
    // the image where their proportions differ.
    void start(const wmfDC* dc)
    {
        // Set before anything can fail, so that a failed allocation is not tried again at the next
        // callback.
        started_ = true;
        const QRectF f = frame(dc);
        const QSize size = capped(naturalSize(f));
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (image_.isNull()) {
            return;
        }
        image_.fill(Qt::transparent);
        if (!painter_.begin(&image_)) {
            return;
        }
        painter_.setRenderHint(QPainter::Antialiasing);
        // Bitmaps stay unsmoothed, as Windows stretches them by default.
        const double sx = size.width() / f.width();
        const double sy = size.height() / f.height();
        // Maps the frame's top left corner to pixel (0, 0): a frame at x = 100, 400 wide, on 200
        // pixels has sx = 0.5 and an offset of -50.
        painter_.setTransform(QTransform(sx, 0, 0, sy, -f.x() * sx, -f.y() * sy));
        // The smaller scale, so that penOf judges a line by the direction in which it comes out
        // thinnest.
        penScale_ = std::min(sx, sy);
    }

    const MetafileInfo& info_;
    QStringList* texts_;
    QElapsedTimer clock_;
    bool textAllowed_ = false;
    QRectF bbox_;
    double unitsToPixels_ = 1.0;
    bool scanning_ = true;
    bool started_ = false;
    QImage image_;
    QPainter painter_;
    double penScale_ = 1.0;
    std::vector<std::unique_ptr<QImage>> bitmaps_;
    double bitmapBytes_ = 0;
};

Player& player(wmfAPI* api)
{
    // device_data holds a slot with the Player's address, which renderWmf fills after libwmf has
    // started; a callback that runs earlier must not come here.
    return **static_cast<Player**>(api->device_data);
}

QPen penOf(const Player& p, const wmfDC* dc)
{
    const wmfPen* pen = dc->pen;
    if (!pen || WMF_PEN_STYLE(pen) == PS_NULL) {
        return Qt::NoPen;
    }
    QPen q(colorOf(pen->lopnColor));
    const double width = finite(pen->width) ? std::abs(pen->width) : 0.0;
    // Width 0 means one device pixel, and so does anything thinner once scaled.
    if (width * p.penScale() < 1.0) {
        // A cosmetic pen ignores the transform: 10 units at a scale of 0.05 would be half a pixel,
        // and are drawn 1 pixel wide instead.
        q.setCosmetic(true);
        q.setWidthF(1.0);
    } else {
        // Qt refuses widths above 32767 (and would fall back to 1).
        q.setWidthF(std::min(width, 32767.0));
    }
    switch (WMF_PEN_STYLE(pen)) {
    case PS_DASH: q.setStyle(Qt::DashLine); break;
    case PS_DOT:
    case PS_ALTERNATE: q.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: q.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: q.setStyle(Qt::DashDotDotLine); break;
    default: q.setStyle(Qt::SolidLine); break;
    }
    switch (WMF_PEN_ENDCAP(pen)) {
    case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
    default: q.setCapStyle(Qt::RoundCap); break;
    }
    switch (WMF_PEN_JOIN(pen)) {
    case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: q.setJoinStyle(Qt::MiterJoin); break;
    default: q.setJoinStyle(Qt::RoundJoin); break;
    }
    return q;
}

QBrush brushOf(const Player& p, const wmfDC* dc)
{
    const wmfBrush* b = dc->brush;
    if (!b) {
        return Qt::NoBrush;
    }
    const QColor color = colorOf(b->lbColor);
    switch (b->lbStyle) {
    case BS_NULL: return Qt::NoBrush;
    case BS_HATCHED:
        switch (b->lbHatch) {
        case HS_HORIZONTAL: return QBrush(color, Qt::HorPattern);
        case HS_VERTICAL: return QBrush(color, Qt::VerPattern);
        case HS_FDIAGONAL: return QBrush(color, Qt::FDiagPattern);
        case HS_BDIAGONAL: return QBrush(color, Qt::BDiagPattern);
        case HS_CROSS: return QBrush(color, Qt::CrossPattern);
        default: return QBrush(color, Qt::DiagCrossPattern);
        }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8:
        // bitmap() knows the images kept by bmpRead; for one that was refused or failed to decode,
        // the brush falls back to its plain colour.
        if (const QImage* img = p.bitmap(b->bmp.data)) {
            return QBrush(*img);
        }
        return QBrush(color);
    default: return QBrush(color);
    }
}

Qt::FillRule fillRuleOf(const wmfDC* dc)
{
    return dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// --- device callbacks -------------------------------------------------------------------

void deviceNothing(wmfAPI*) {}

void deviceEnd(wmfAPI* api)
{
    player(api).pendingLead.clear();
}

void floodFill(wmfAPI*, wmfFlood_t*)
{
    // Flood fills need the pixels drawn so far at device resolution; they are rare in pictures
    // and are left out.
}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* d)
{
    if (!d->dc || !finite(d->pt) || !finite(d->pixel_width) || !finite(d->pixel_height)) {
        return;
    }
    if (QPainter* g = player(api).painter(d->dc)) {
        // Filled as a rectangle and not drawn as a point, because one metafile pixel can cover
        // several image pixels; normalized() copes with negative sizes.
        g->fillRect(QRectF(d->pt.x, d->pt.y, d->pixel_width, d->pixel_height).normalized(), colorOf(d->color));
    }
}

enum class ArcKind { Arc, Pie, Chord };

void drawArcShape(wmfAPI* api, wmfDrawArc_t* a, ArcKind kind)
{
    if (!a->dc || !finite(a->TL) || !finite(a->BR) || !finite(a->start) || !finite(a->end)) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(a->dc);
    if (!g) {
        return;
    }
    const QRectF box = QRectF(QPointF(a->TL.x, a->TL.y), QPointF(a->BR.x, a->BR.y)).normalized();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    if (rx <= 0 || ry <= 0) {
        return;
    }
    // The player gives both ends relative to the centre, in the order that runs clockwise on
    // the page; Qt counts angles anticlockwise with y upwards, and along the ellipse's own
    // parameter rather than the radial direction.
    const double start = std::atan2(-a->start.y / ry, a->start.x / rx) * 180.0 / std::numbers::pi;
    const double end = std::atan2(-a->end.y / ry, a->end.x / rx) * 180.0 / std::numbers::pi;
    // With y growing downwards, a start at the right (0 degrees) and an end at the bottom (-90)
    // give a sweep of 90, handed to Qt as -90, clockwise. Equal ends give 0, which is raised to
    // 360, the whole ellipse.
    double sweep = std::fmod(start - end, 360.0);
    if (sweep <= 0) {
        sweep += 360.0;
    }
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(box.center());
        path.arcTo(box, start, -sweep);
        path.closeSubpath();
    } else {
        // Moving to the start of the arc first keeps Qt from joining the path's origin to it.
        path.arcMoveTo(box, start);
        path.arcTo(box, start, -sweep);
        if (kind == ArcKind::Chord) {
            path.closeSubpath();
        }
    }
    g->setPen(penOf(p, a->dc));
    if (kind == ArcKind::Arc) {
        // An open arc has no inside, and a brush left set by an earlier shape would fill it.
        g->setBrush(Qt::NoBrush);
    } else {
        g->setBrush(brushOf(p, a->dc));
    }
    g->drawPath(path);
}

void drawArc(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcShape(api, a, ArcKind::Arc);
}
void drawPie(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcShape(api, a, ArcKind::Pie);
}
void drawChord(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcShape(api, a, ArcKind::Chord);
}

void drawEllipse(wmfAPI* api, wmfDrawArc_t* a)
{
    if (!a->dc || !finite(a->TL) || !finite(a->BR)) {
        return;
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(a->dc)) {
        g->setPen(penOf(p, a->dc));
        g->setBrush(brushOf(p, a->dc));
        g->drawEllipse(QRectF(QPointF(a->TL.x, a->TL.y), QPointF(a->BR.x, a->BR.y)).normalized());
    }
}

void drawLine(wmfAPI* api, wmfDrawLine_t* l)
{
    if (!l->dc || !finite(l->from) || !finite(l->to)) {
        return;
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(l->dc)) {
        g->setPen(penOf(p, l->dc));
        g->drawLine(QPointF(l->from.x, l->from.y), QPointF(l->to.x, l->to.y));
    }
}

// Gives nothing for fewer than two points or when one coordinate is unusable, so a polygon is
// drawn whole or not at all.
std::optional<QPolygonF> polygonOf(const wmfD_Coord* pt, int count)
{
    if (!pt || count < 2) {
        return std::nullopt;
    }
    QPolygonF poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (!finite(pt[i])) {
            return std::nullopt;
        }
        poly << QPointF(pt[i].x, pt[i].y);
    }
    return poly;
}

void polyLine(wmfAPI* api, wmfPolyLine_t* l)
{
    const auto poly = polygonOf(l->pt, l->count);
    if (!l->dc || !poly) {
        return;
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(l->dc)) {
        g->setPen(penOf(p, l->dc));
        g->drawPolyline(*poly);
    }
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* l)
{
    const auto poly = polygonOf(l->pt, l->count);
    if (!l->dc || !poly) {
        return;
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(l->dc)) {
        g->setPen(penOf(p, l->dc));
        g->setBrush(brushOf(p, l->dc));
        g->drawPolygon(*poly, fillRuleOf(l->dc));
    }
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* pp)
{
    if (!pp->dc || !pp->pt || !pp->count) {
        return;
    }
    // The polygons go into one path so that the fill rule acts across them and an inner one can
    // cut a hole in an outer one. A polygon that polygonOf refuses is left out and the others
    // stay.
    QPainterPath path;
    path.setFillRule(fillRuleOf(pp->dc));
    for (int i = 0; i < pp->npoly; ++i) {
        if (const auto poly = polygonOf(pp->pt[i], pp->count[i])) {
            path.addPolygon(*poly);
            path.closeSubpath();
        }
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(pp->dc)) {
        g->setPen(penOf(p, pp->dc));
        g->setBrush(brushOf(p, pp->dc));
        g->drawPath(path);
    }
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* r)
{
    if (!r->dc || !finite(r->TL) || !finite(r->BR)) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(r->dc);
    if (!g) {
        return;
    }
    g->setPen(penOf(p, r->dc));
    g->setBrush(brushOf(p, r->dc));
    const QRectF box = QRectF(QPointF(r->TL.x, r->TL.y), QPointF(r->BR.x, r->BR.y)).normalized();
    if (finite(r->width) && finite(r->height) && r->width > 0 && r->height > 0) {
        // The width and height are those of the corner ellipse, and Qt wants radii: 20 by 10 gives
        // 10 and 5.
        g->drawRoundedRect(box, r->width / 2, r->height / 2);
    } else {
        g->drawRect(box);
    }
}

void ropDraw(wmfAPI* api, wmfROP_Draw_t* r)
{
    if (!r->dc || !finite(r->TL) || !finite(r->BR)) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(r->dc);
    if (!g) {
        return;
    }
    const QRectF box = QRectF(QPointF(r->TL.x, r->TL.y), QPointF(r->BR.x, r->BR.y)).normalized();
    switch (r->ROP) {
    case PATCOPY: g->fillRect(box, brushOf(p, r->dc)); break;
    case BLACKNESS: g->fillRect(box, Qt::black); break;
    case WHITENESS: g->fillRect(box, Qt::white); break;
    default:
        // The others combine with what is below, which on a transparent picture means nothing.
        break;
    }
}

// Expands a run-length encoded bitmap into a plain 8-bit one. Qt's reader leaves the pixels a
// stream skips (or never reaches) uninitialised; here they are colour 0.
QByteArray expandRle(const char* p, qsizetype length, const DibHeader& h)
{
    const qsizetype stride = (h.width + 3) / 4 * 4;
    QByteArray out(40 + 4 * h.colours, '\0');
    put32(out, 0, 40);
    put32(out, 4, static_cast<uint32_t>(h.width));
    put32(out, 8, static_cast<uint32_t>(h.height));
    put16(out, 12, 1);
    put16(out, 14, 8);
    put32(out, 32, static_cast<uint32_t>(h.colours));
    const qsizetype table = std::min<qsizetype>(4 * h.colours, std::max<qsizetype>(0, length - h.headerSize));
    std::memcpy(out.data() + 40, p + h.headerSize, static_cast<size_t>(table));
    const qsizetype bitsAt = out.size();
    out.append(QByteArray(stride * h.height, '\0'));
    auto* pixels = reinterpret_cast<unsigned char*>(out.data() + bitsAt);
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const bool four = h.compression == kBiRle4;
    int64_t x = 0;
    int64_t y = 0;  // from the bottom row, as the stream runs
    auto put = [&](unsigned char index) {
        // Pixels outside the picture are not stored but still advance x, so the position stays in
        // step with the stream.
        if (x >= 0 && x < h.width && y >= 0 && y < h.height) {
            pixels[y * stride + x] = index;
        }
        ++x;
    };
    qsizetype i = h.headerSize + h.tableBytes;
    while (i + 1 < length && y < h.height) {
        const unsigned char count = s[i];
        const unsigned char value = s[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k) {
                // A 4-bit run repeats two colours in turn: value 0x3A with count 3 gives 3, 10, 3.
                put(four ? ((k % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            }
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 1 >= length) {
                break;
            }
            x += s[i];
            y += s[i + 1];
            i += 2;
        } else {
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            for (int k = 0; k < value; ++k) {
                const qsizetype at = i + (four ? k / 2 : k);
                if (at >= length) {
                    break;
                }
                put(four ? ((k % 2 == 0) ? s[at] >> 4 : s[at] & 0x0F) : s[at]);
            }
            // Literal data is padded to an even length: 3 pixels of 8 bits take 3 bytes and
            // advance i by 4.
            i += (bytes + 1) / 2 * 2;
        }
    }
    return out;
}

// Prepends the file header a DIB lacks, so that Qt's BMP reader can take it. Pixel data cut
// short is made up with zeros: Qt would leave those pixels uninitialised.
QImage decodeDib(const unsigned char* data, long length)
{
    const char* p = reinterpret_cast<const char*>(data);
    const std::optional<DibHeader> h = data ? readDibHeader(p, length) : std::nullopt;
    if (!h) {
        return {};
    }
    QByteArray dib;
    qsizetype offset = 0;
    if ((h->compression == kBiRle8 && h->bits == 8) || (h->compression == kBiRle4 && h->bits == 4)) {
        dib = expandRle(p, length, *h);
        offset = 40 + 4 * h->colours;
    } else {
        dib = QByteArray(p, static_cast<qsizetype>(length));
        offset = h->headerSize + h->tableBytes;
        if (h->compression == kBiRgb || h->compression == kBiBitfields) {
            // Rows are aligned to 32 bits: 3 pixels at 24 bits, 72 bits, round up to 3 words, 12
            // bytes.
            const qsizetype stride = (h->width * h->bits + 31) / 32 * 4;
            const qsizetype wanted = offset + stride * h->height;
            if (dib.size() < wanted) {
                dib.append(QByteArray(wanted - dib.size(), '\0'));
            }
        }
    }
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, static_cast<uint32_t>(14 + dib.size()));
    // The pixel offset counts from the start of the file: 14 + 40 + 1024 = 1078 for a 40-byte
    // header and 256 colours.
    put32(file, 10, static_cast<uint32_t>(14 + offset));
    file.append(dib);
    QImage img;
    img.loadFromData(file, "BMP");
    return img;
}

void bmpRead(wmfAPI* api, wmfBMP_Read_t* r)
{
    // Cleared first, so that each early return leaves an empty bitmap, which bitmap() does not
    // recognise.
    r->bmp.data = nullptr;
    r->bmp.width = 0;
    r->bmp.height = 0;
    const std::optional<DibHeader> header =
        r->buffer ? readDibHeader(reinterpret_cast<const char*>(r->buffer), r->length) : std::nullopt;
    // Four bytes a pixel are assumed, as the header alone is known so far: 1000 by 1000 asks for
    // 4,000,000 bytes.
    if (!header ||
        !player(api).canKeep(4.0 * static_cast<double>(header->width) * static_cast<double>(header->height))) {
        return;
    }
    QImage img = decodeDib(r->buffer, r->length);
    if (img.isNull()) {
        return;
    }
    const int w = img.width();
    const int h = img.height();
    if (void* kept = player(api).keepBitmap(std::move(img))) {
        r->bmp.data = kept;
        r->bmp.width = static_cast<U16>(w);
        r->bmp.height = static_cast<U16>(h);
    }
}

void bmpFree(wmfAPI*, wmfBMP* b)
{
    // The player owns every bitmap until the end of the play; the player may copy these
    // structures, so nothing is freed here twice.
    b->data = nullptr;
}

// Imitates a raster operation through transparency, since the painter blends over the page and
// does not combine bits with it. It works on a value of its own, so the bitmap kept for later
// draws is unchanged.
QImage withRasterOp(QImage src, U32 rop)
{
    src = src.convertToFormat(QImage::Format_ARGB32);
    auto clearWhere = [&src](QRgb colour) {
        for (int y = 0; y < src.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                // Alpha is masked out of the comparison; a pixel set to 0 is fully transparent.
                if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                    line[x] = 0;
                }
            }
        }
    };
    switch (rop) {
    case SRCAND:
        // An AND leaves the page alone where the source is white: the mask half of the usual
        // two-step transparent bitmap.
        clearWhere(qRgb(255, 255, 255));
        break;
    case SRCPAINT:
    case SRCINVERT:
        // OR and XOR leave the page alone where the source is black.
        clearWhere(qRgb(0, 0, 0));
        break;
    case NOTSRCCOPY: src.invertPixels(QImage::InvertRgb); break;
    default: break;
    }
    return src;
}

void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* d)
{
    Player& p = player(api);
    const QImage* img = p.bitmap(d->bmp.data);
    if (!img || !d->dc || !finite(d->pt) || !finite(d->pixel_width) || !finite(d->pixel_height) ||
        d->pixel_width == 0 || d->pixel_height == 0) {
        return;
    }
    const QRect source = QRect(d->crop.x, d->crop.y, d->crop.w, d->crop.h) & img->rect();
    if (source.isEmpty()) {
        return;
    }
    QPainter* g = p.painter(d->dc);
    if (!g) {
        return;
    }
    g->save();
    // From here one painter unit becomes one bitmap pixel, with the origin at the target point: at
    // a pixel_width of 2, a 50-pixel crop covers 100 units.
    g->translate(d->pt.x, d->pt.y);
    // Negative pixel sizes mirror the bitmap, as a negative stretch does on Windows.
    g->scale(d->pixel_width, d->pixel_height);
    g->drawImage(QRectF(0, 0, source.width(), source.height()), withRasterOp(img->copy(source), d->type));
    g->restore();
}

// Tells libwmf the width of a string as a multiple of the font height, which is why the measure at
// 256 pixels is divided by 256. It uses the same font, decoding and stretch as drawText, so that
// layout and drawing agree.
float stringWidth(wmfAPI*, wmfFont* font, char* str)
{
    if (!font || !str) {
        return 0;
    }
    // Half the height per byte, a rough guess for when there are no fonts or the measure is
    // unusable.
    const float fallback = 0.5f * static_cast<float>(std::strlen(str));
    if (!fontsAvailable()) {
        return fallback;
    }
    const QFontMetricsF fm(fontOf(font));
    const double w = fm.horizontalAdvance(decode(QByteArray(str), isCp932Font(font))) / kRefPixelSize;
    return finite(w) ? static_cast<float>(w * stretchOf(font, fm)) : fallback;
}

void mapFont(wmfAPI*, wmfFont*)
{
    // Fonts are chosen by name when the text is drawn; libwmf's font engine is not used.
}

// Draws one string with our own metrics: joins split double-byte characters, works out the shift
// from libwmf's point to the start of the baseline, and fills the glyph outlines in the text
// colour. The text is laid out along a baseline at the origin, and the painter's transform puts it
// on the page.
void drawText(wmfAPI* api, wmfDrawText_t* t)
{
    Player& p = player(api);
    if (!t->dc || !t->dc->font || !t->str || !finite(t->pt) || !p.textAllowed()) {
        return;
    }
    const wmfFont* font = t->dc->font;
    const bool cp932 = isCp932Font(font);
    QByteArray bytes(t->str);
    wmfD_Coord at = t->pt;
    if (cp932) {
        // With character spacings the player hands over one byte at a time, which splits every
        // double-byte character; the lead byte waits for its trail byte.
        if (!p.pendingLead.isEmpty()) {
            // For 0x82 then 0xA0, the first call stores 0x82 and its point; the second joins the
            // two and draws at the first point. If no trail byte follows, the lead is discarded
            // and the new bytes are handled by themselves.
            if (bytes.size() == 1 && isCp932TrailByte(static_cast<unsigned char>(bytes[0]))) {
                bytes.prepend(p.pendingLead);
                at = p.pendingPoint;
            }
            p.pendingLead.clear();
        }
        if (bytes.size() == 1 && isCp932LeadByte(static_cast<unsigned char>(bytes[0]))) {
            p.pendingLead = bytes;
            p.pendingPoint = at;
            return;
        }
    }
    const double h = t->font_height;
    if (bytes.isEmpty() || !finite(h) || h <= 0) {
        return;
    }
    QPainter* g = p.painter(t->dc);
    if (!g) {
        return;
    }
    const QString text = decode(bytes, cp932);
    // Recorded after the painter check, so the scan adds nothing and strings are not listed twice.
    if (p.texts()) {
        p.texts()->append(text);
    }

    const QFont qfont = fontOf(font);
    const QFontMetricsF fm(qfont);
    const double k = h / kRefPixelSize;
    const double stretch = stretchOf(font, fm);
    const double width = fm.horizontalAdvance(text) * k * stretch;
    const double ascent = fm.ascent() * k;
    const double descent = fm.descent() * k;

    // The player moves a top-aligned point down by the whole font height and a right-aligned
    // one left by only half the width; put the baseline and the start where Windows would.
    const U16 align = t->dc->textalign;
    double dx = 0;
    double dy = 0;
    // TA_CENTER contains the bit of TA_RIGHT, so masking with TA_CENTER tells right from centred.
    // A right-aligned width of 60 was moved by 30 and is moved by 30 more.
    if ((align & TA_CENTER) == TA_RIGHT) {
        dx = -width / 2;
    }
    // TA_BASELINE includes the bit of TA_BOTTOM and has to be tested first.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        dy = 0;
    } else if (align & TA_BOTTOM) {
        dy = -descent;
    } else {
        // Undoes the shift by h, then goes down by the ascent: h = 100 and an ascent of 80 give
        // -20.
        dy = ascent - h;
    }

    g->save();
    const QRectF clip = QRectF(QPointF(t->TL.x, t->TL.y), QPointF(t->BR.x, t->BR.y)).normalized();
    if (finite(t->TL) && finite(t->BR) && !clip.isEmpty()) {
        if (t->flags & ETO_OPAQUE) {
            g->fillRect(clip, colorOf(t->dc->bgcolor));
        }
        if (t->flags & ETO_CLIPPED) {
            // Intersected, so that a clip set by regionClip still holds; restore() below brings
            // that one back.
            g->setClipRect(clip, Qt::IntersectClip);
        }
    }
    g->translate(at.x, at.y);
    // lfEscapement is in tenths of a degree anticlockwise, and Qt turns clockwise: 900 becomes
    // -90. The alignment shift comes after the rotation, so that it runs along the text.
    g->rotate(-font->lfEscapement / 10.0);
    g->translate(dx, dy);
    if (WMF_DC_OPAQUE(t->dc)) {
        g->fillRect(QRectF(0, -ascent, width, ascent + descent), colorOf(t->dc->bgcolor));
    }
    g->scale(k * stretch, k);
    // Outlines rather than drawText: a metafile's mapping can squeeze text a thousandfold in
    // one direction, and Qt's glyph cache crashes on such glyphs.
    QPainterPath outline;
    outline.addText(QPointF(0, 0), qfont, text);
    g->fillPath(outline, colorOf(t->dc->textcolor));
    g->restore();
}

void userData(wmfAPI*, wmfUserData_t*) {}

QRectF rectAt(const wmfPolyRectangle_t* r, unsigned int i)
{
    if (!finite(r->TL[i]) || !finite(r->BR[i])) {
        return {};
    }
    return QRectF(QPointF(r->TL[i].x, r->TL[i].y), QPointF(r->BR[i].x, r->BR[i].y)).normalized();
}

void regionFrame(wmfAPI* api, wmfPolyRectangle_t* r)
{
    if (!r->dc || !r->TL || !r->BR || !finite(r->width) || !finite(r->height)) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(r->dc);
    if (!g) {
        return;
    }
    const QBrush brush = brushOf(p, r->dc);
    const double w = std::abs(r->width);
    const double h = std::abs(r->height);
    for (unsigned int i = 0; i < r->count; ++i) {
        const QRectF b = rectAt(r, i);
        if (b.isEmpty()) {
            continue;
        }
        // Four strips laid inside the rectangle: top, bottom, left and right. A box from 0 to 100
        // with w = 5 has its right strip from 95 to 100.
        g->fillRect(QRectF(b.left(), b.top(), b.width(), h), brush);
        g->fillRect(QRectF(b.left(), b.bottom() - h, b.width(), h), brush);
        g->fillRect(QRectF(b.left(), b.top(), w, b.height()), brush);
        g->fillRect(QRectF(b.right() - w, b.top(), w, b.height()), brush);
    }
}

void regionPaint(wmfAPI* api, wmfPolyRectangle_t* r)
{
    if (!r->dc || !r->TL || !r->BR) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(r->dc);
    if (!g) {
        return;
    }
    const QBrush brush = brushOf(p, r->dc);
    for (unsigned int i = 0; i < r->count; ++i) {
        g->fillRect(rectAt(r, i), brush);
    }
}

void regionClip(wmfAPI* api, wmfPolyRectangle_t* r)
{
    if (!r->dc) {
        return;
    }
    QPainter* g = player(api).painter(r->dc);
    if (!g) {
        return;
    }
    // No rectangles means no clipping, not that everything is clipped away.
    if (r->count == 0 || !r->TL || !r->BR) {
        g->setClipping(false);
        return;
    }
    QPainterPath path;
    for (unsigned int i = 0; i < r->count; ++i) {
        path.addRect(rectAt(r, i));
    }
    // Replaces the earlier clip and stays in the painter for the drawing calls that follow, until
    // the next regionClip.
    g->setClipPath(path);
}

int status(void* context, float)
{
    // A non-zero answer makes the player stop: our guard against metafiles that take forever.
    return static_cast<Player*>(context)->timeUp() ? 1 : 0;
}

// libwmf calls this from wmf_lite_create to install our callbacks. The blocks come from
// wmf_malloc, so they belong to the handle and go with wmf_lite_destroy. The slot stays null until
// renderWmf stores the Player in it.
void setUpDevice(wmfAPI* api)
{
    auto* fr = static_cast<wmfFunctionReference*>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    auto* fd = static_cast<wmfFontData*>(wmf_malloc(api, sizeof(wmfFontData)));
    auto* slot = static_cast<Player**>(wmf_malloc(api, sizeof(Player*)));
    if (!fr || !fd || !slot) {
        api->err = wmf_E_InsMem;
        return;
    }
    std::memset(fr, 0, sizeof *fr);
    std::memset(fd, 0, sizeof *fd);
    *slot = nullptr;
    fr->device_open = deviceNothing;
    fr->device_close = deviceNothing;
    fr->device_begin = deviceNothing;
    fr->device_end = deviceEnd;
    fr->flood_interior = floodFill;
    fr->flood_exterior = floodFill;
    fr->draw_pixel = drawPixel;
    fr->draw_pie = drawPie;
    fr->draw_chord = drawChord;
    fr->draw_arc = drawArc;
    fr->draw_ellipse = drawEllipse;
    fr->draw_line = drawLine;
    fr->poly_line = polyLine;
    fr->draw_polygon = drawPolygon;
    fr->draw_polypolygon = drawPolyPolygon;
    fr->draw_rectangle = drawRectangle;
    fr->rop_draw = ropDraw;
    fr->bmp_draw = bmpDraw;
    fr->bmp_read = bmpRead;
    fr->bmp_free = bmpFree;
    fr->draw_text = drawText;
    fr->udata_init = userData;
    fr->udata_copy = userData;
    fr->udata_set = userData;
    fr->udata_free = userData;
    fr->region_frame = regionFrame;
    fr->region_paint = regionPaint;
    fr->region_clip = regionClip;
    fd->map = mapFont;
    fd->stringwidth = stringWidth;
    api->function_reference = fr;
    api->font_data = fd;
    api->device_data = slot;
}

// Owns the libwmf handle and undoes its set-up on whichever path renderWmf returns. The stream is
// closed before the handle is destroyed, and only if setOpened was called. Copying is off, since
// two owners would destroy the handle twice.
class Api {
public:
    Api() = default;
    ~Api()
    {
        if (api_) {
            if (opened_) {
                wmf_mem_close(api_);
            }
            wmf_lite_destroy(api_);
        }
    }
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    wmfAPI** out() { return &api_; }
    wmfAPI* get() const { return api_; }
    void setOpened() { opened_ = true; }

private:
    wmfAPI* api_ = nullptr;
    bool opened_ = false;
};

}  // namespace

bool looksLikeWmf(const QByteArray& head)
{
    // Four bytes are enough for the placeable key; a plain header needs all 18.
    if (head.size() >= 4 && u32(head.constData()) == kPlaceableKey) {
        return true;
    }
    if (head.size() < 18) {
        return false;
    }
    const char* h = head.constData();
    const uint16_t type = u16(h);
    const uint16_t version = u16(h + 4);
    // The version test makes a chance match on a few small numbers less likely; Sanitiser does
    // without it.
    return (type == 1 || type == 2) && u16(h + 2) == 9 && (version == 0x0100 || version == 0x0300);
}

// Checks, scans and plays the metafile, and returns a null image with the reason in `error` at the
// first step that fails; `error` is left alone on success. Strings drawn before a failure may
// already be in `texts`.
QImage renderWmf(const QByteArray& bytes, QString* error, QStringList* texts)
{
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return QImage();
    };
    if (bytes.size() > kMaxFileBytes) {
        return fail(QStringLiteral("metafile too large"));
    }
    MetafileInfo info;
    QString why;
    std::optional<QByteArray> clean = Sanitiser(bytes, info).run(why);
    if (!clean) {
        return fail(why);
    }

    // Declared before `api`, so it is destroyed after it and libwmf's closing calls still find a
    // live Player. The same holds for `clean`, whose bytes the stream reads.
    Player player(info, texts);
    wmfAPI_Options options{};
    options.function = setUpDevice;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    Api api;
    if (wmf_lite_create(api.out(), flags, &options) != wmf_E_None || !api.get() || !api.get()->device_data) {
        return fail(QStringLiteral("libwmf could not start"));
    }
    *static_cast<Player**>(api.get()->device_data) = &player;
    wmf_status_function(api.get(), &player, status);

    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(clean->data()), static_cast<long>(clean->size())) !=
        wmf_E_None) {
        return fail(QStringLiteral("libwmf could not open the metafile"));
    }
    api.setOpened();
    wmfD_Rect bbox{};
    if (wmf_scan(api.get(), 0, &bbox) != wmf_E_None) {
        // A stop by status() also comes back as an error, so the clock tells the two causes apart.
        return fail(player.timeUp() ? QStringLiteral("metafile takes too long") : QStringLiteral("damaged metafile"));
    }
    unsigned int displayWidth = 0;
    unsigned int displayHeight = 0;
    if (wmf_display_size(api.get(), &displayWidth, &displayHeight, kScreenDpi, kScreenDpi) != wmf_E_None) {
        // Zeros make setScan keep its scale of 1, so a missing estimate does not end the render.
        displayWidth = displayHeight = 0;
    }
    player.setScan(bbox, displayWidth, displayHeight);
    // Comes after setScan: from here painter() may build the image, using the numbers just stored.
    player.setScanning(false);
    if (wmf_play(api.get(), 0, &bbox) != wmf_E_None) {
        return fail(player.timeUp() ? QStringLiteral("metafile takes too long") : QStringLiteral("damaged metafile"));
    }
    QImage image = player.finish();
    // A null image at this point means that start() could not allocate it.
    if (image.isNull()) {
        return fail(QStringLiteral("out of memory for the picture"));
    }
    return image;
}

}  // namespace pomelda
