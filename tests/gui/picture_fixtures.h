#pragma once
// Picture files made by the tests: metafiles written record by record, and gzip streams.

#include <QByteArray>
#include <QColor>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <zlib.h>

namespace pomelda::test {

inline void put16(QByteArray& b, int v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

inline void put32(QByteArray& b, uint32_t v)
{
    put16(b, static_cast<int>(v & 0xFFFF));
    put16(b, static_cast<int>(v >> 16));
}

inline void putBig32(QByteArray& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.append(static_cast<char>((v >> shift) & 0xFF));
    }
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray c;
    putBig32(c, static_cast<uint32_t>(data.size()));
    const QByteArray body = QByteArray(type) + data;
    c.append(body);
    putBig32(c, static_cast<uint32_t>(
                    ::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
    return c;
}

// A PNG that is all header: its size is what a reader sees before it decodes anything.
inline QByteArray hugePngHeader(uint32_t side = 100000)
{
    QByteArray ihdr;
    putBig32(ihdr, side);
    putBig32(ihdr, side);
    ihdr.append('\x08').append('\x06').append('\0').append('\0').append('\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray()) +
           pngChunk("IEND", QByteArray());
}

// Writes a metafile record by record, the way a Windows program's metafile DC would.
class Wmf {
public:
    Wmf& placeable(int left, int top, int right, int bottom, int inch)
    {
        QByteArray h;
        put32(h, 0x9AC6CDD7u);
        put16(h, 0);
        put16(h, left);
        put16(h, top);
        put16(h, right);
        put16(h, bottom);
        put16(h, inch);
        put32(h, 0);
        int sum = 0;
        for (int i = 0; i < 20; i += 2) {
            sum ^= static_cast<unsigned char>(h[i]) | (static_cast<unsigned char>(h[i + 1]) << 8);
        }
        put16(h, sum);
        placeable_ = h;
        return *this;
    }
    // A raw record: parameter words, then bytes (padded to a word).
    Wmf& rec(int function, std::initializer_list<int> words, const QByteArray& tail = {})
    {
        QByteArray r;
        put32(r, static_cast<uint32_t>(3 + words.size() + (tail.size() + 1) / 2));
        put16(r, function);
        for (int w : words) {
            put16(r, w);
        }
        r.append(tail);
        if (tail.size() % 2) {
            r.append('\0');
        }
        records_.append(r);
        objectsUsed(function);
        return *this;
    }
    Wmf& raw(const QByteArray& bytes)
    {
        records_.append(bytes);
        return *this;
    }
    Wmf& window(int x, int y, int w, int h) { return rec(0x020B, {y, x}).rec(0x020C, {h, w}); }
    Wmf& brush(QColor c) { return rec(0x02FC, {0, c.red() | (c.green() << 8), c.blue(), 0}); }
    Wmf& nullBrush() { return rec(0x02FC, {1, 0, 0, 0}); }
    Wmf& pen(int width, QColor c) { return rec(0x02FA, {0, width, 0, c.red() | (c.green() << 8), c.blue()}); }
    Wmf& nullPen() { return rec(0x02FA, {5, 0, 0, 0, 0}); }
    Wmf& select(int object) { return rec(0x012D, {object}); }
    Wmf& rectangle(int l, int t, int r, int b) { return rec(0x041B, {b, r, t, l}); }
    Wmf& line(int x1, int y1, int x2, int y2) { return rec(0x0214, {y1, x1}).rec(0x0213, {y2, x2}); }
    Wmf& font(int height, int charset, const QByteArray& face)
    {
        QByteArray name = face;
        name.resize(32, '\0');
        return rec(0x02FB, {(-height) & 0xFFFF, 0, 0, 0, 400, 0, charset << 8, 0, 0}, name);
    }
    Wmf& textAlign(int align) { return rec(0x012E, {align}); }
    Wmf& transparentText() { return rec(0x0102, {1}); }
    Wmf& textOut(int x, int y, const QByteArray& s)
    {
        QByteArray tail = s;
        if (tail.size() % 2) {
            tail.append('\0');
        }
        put16(tail, y);
        put16(tail, x);
        return rec(0x0521, {static_cast<int>(s.size())}, tail);
    }
    // ExtTextOut with one spacing per byte, as Windows records it.
    Wmf& extTextOut(int x, int y, const QByteArray& s, int spacing)
    {
        QByteArray tail = s;
        if (tail.size() % 2) {
            tail.append('\0');
        }
        for (int i = 0; i < s.size(); ++i) {
            put16(tail, spacing);
        }
        return rec(0x0A32, {y, x, static_cast<int>(s.size()), 0}, tail);
    }
    Wmf& eof() { return rec(0x0000, {}); }

    QByteArray bytes() const
    {
        QByteArray h;
        put16(h, 1);
        put16(h, 9);
        put16(h, 0x0300);
        put32(h, static_cast<uint32_t>((18 + records_.size()) / 2));
        put16(h, objects_);
        put32(h, largest());
        put16(h, 0);
        return placeable_ + h + records_;
    }

private:
    void objectsUsed(int function)
    {
        if (function == 0x02FC || function == 0x02FA || function == 0x02FB) {
            ++objects_;
        }
    }
    uint32_t largest() const
    {
        uint32_t most = 3;
        for (qsizetype at = 0; at + 6 <= records_.size();) {
            const auto* p = reinterpret_cast<const unsigned char*>(records_.constData() + at);
            const uint32_t words = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
            if (words < 3) {
                break;
            }
            most = std::max(most, words);
            at += 2 * qsizetype(words);
        }
        return most;
    }

    QByteArray placeable_;
    QByteArray records_;
    int objects_ = 0;
};

// A metafile that is slow to play for its size: `ellipses` ellipses over the whole of a
// 1024-pixel square, each outlined with a pen a quarter of the picture wide. 4000 of them make
// 56 KB that take about 3 s to play.
inline QByteArray slowWmf(int ellipses)
{
    Wmf w;
    w.placeable(0, 0, 1024, 1024, 96).window(0, 0, 1024, 1024).pen(256, Qt::blue).select(0).brush(Qt::red).select(1);
    for (int i = 0; i < ellipses; ++i) {
        w.rec(0x0418, {1024, 1024, 0, 0});
    }
    return w.eof().bytes();
}

// One record of `points` points zigzagging up and down across a 1024-pixel square, drawn with a
// red brush and a pen `penWidth` pixels wide: a polyline (0x0325), a polygon (0x0324) or a
// polypolygon of one polygon (0x0538). Every edge crosses most of the picture's scanlines, so
// its cost grows with its points however small the file.
inline QByteArray zigzagWmf(int function, int points, int penWidth)
{
    Wmf w;
    w.placeable(0, 0, 1024, 1024, 96).window(0, 0, 1024, 1024).pen(penWidth, Qt::blue).select(0);
    w.brush(Qt::red).select(1);
    QByteArray tail;
    for (int i = 0; i < points; ++i) {
        put16(tail, (i * 37) % 1024);
        put16(tail, i % 2 == 0 ? 100 : 900);
    }
    if (function == 0x0538) {
        w.rec(function, {1, points}, tail);
    } else {
        w.rec(function, {points}, tail);
    }
    return w.eof().bytes();
}

// The gzip file of `bytes`, as gzip(1) writes it.
inline QByteArray gzip(const QByteArray& bytes)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(bytes.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

// The gzip file of `head`, `repeats` copies of `body`, then `tail`, made without compressing
// every copy: a full flush before and after the body makes its compressed blocks stand alone,
// so that they can be repeated. A few megabytes that inflate to gigabytes take a moment.
inline QByteArray gzipRepeated(const QByteArray& head, const QByteArray& body, int repeats, const QByteArray& tail)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    auto compress = [&z](const QByteArray& in, int flush) {
        QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(in.size()))) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    auto crcOf = [](const QByteArray& b) {
        return ::crc32(0, reinterpret_cast<const Bytef*>(b.constData()), static_cast<uInt>(b.size()));
    };
    const QByteArray start = compress(head, Z_FULL_FLUSH);
    const QByteArray block = compress(body, Z_FULL_FLUSH);
    QByteArray end = compress(tail, Z_FINISH);
    deflateEnd(&z);

    QByteArray file = start;
    file.reserve(start.size() + repeats * block.size() + end.size());
    uLong crc = crcOf(head);
    const uLong bodyCrc = crcOf(body);
    for (int i = 0; i < repeats; ++i) {
        file.append(block);
        crc = crc32_combine(crc, bodyCrc, static_cast<z_off_t>(body.size()));
    }
    crc = crc32_combine(crc, crcOf(tail), static_cast<z_off_t>(tail.size()));
    // The trailer deflate wrote counts only what it saw: CRC-32 and length of the whole text.
    end.chop(8);
    file.append(end);
    const uint64_t length = static_cast<uint64_t>(head.size()) + static_cast<uint64_t>(repeats) * body.size() +
                            static_cast<uint64_t>(tail.size());
    for (uint64_t v : {static_cast<uint64_t>(crc), length}) {
        for (int k = 0; k < 4; ++k) {
            file.append(static_cast<char>((v >> (8 * k)) & 0xFF));
        }
    }
    return file;
}

}  // namespace pomelda::test
