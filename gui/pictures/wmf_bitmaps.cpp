/*
 * Decodes the bitmaps that metafile records carry by turning them into complete BMP files in
 * memory for Qt to read. readDibHeader goes first: it parses either header layout into a DibHeader
 * and refuses sizes beyond the shared limits, and the offsets and buffer sizes used afterwards
 * come from that checked result. decodeDib then takes one of two routes. A run-length stream whose
 * depth matches its compression is expanded by expandRle into plain 8-bit pixels; other data is
 * copied as it stands, and uncompressed pixels are padded where they are too short. Both routes
 * end in the same 14-byte file header and Qt's BMP loader.
 */
#include "gui/pictures/wmf_bitmaps.h"

#include "gui/pictures/wmf_format.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace pomelda::wmf {
namespace {

// Expands a run-length encoded bitmap into a plain 8-bit one. Qt's reader leaves the pixels a
// stream skips (or never reaches) uninitialised; here they are colour 0.
QByteArray expandRle(const char* p, qsizetype length, const DibHeader& h)
{
    // Rows are padded to four bytes, so a width of 5 gives a stride of 8.
    const qsizetype stride = (h.width + 3) / 4 * 4;
    QByteArray out(40 + 4 * h.colours, '\0');
    put32(out, 0, 40);
    put32(out, 4, static_cast<uint32_t>(h.width));
    put32(out, 8, static_cast<uint32_t>(h.height));
    put16(out, 12, 1);
    put16(out, 14, 8);
    put32(out, 32, static_cast<uint32_t>(h.colours));
    // The copy is cut to what the input holds past its header; entries beyond that stay zero,
    // which is black.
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
            // Four-bit runs alternate the two halves of the byte, high half first: count 5 with
            // value 0x12 writes 1, 2, 1, 2, 1.
            for (int k = 0; k < count; ++k) {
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
            // Literal pixels are padded to a whole 16-bit word: five 4-bit pixels take 3 bytes and
            // the position moves on by 4.
            i += (bytes + 1) / 2 * 2;
        }
    }
    return out;
}

}  // namespace

std::optional<DibHeader> readDibHeader(const char* p, qsizetype bytes)
{
    if (bytes < 12) {
        return std::nullopt;
    }
    DibHeader h;
    h.headerSize = u32(p);
    if (h.headerSize == 12) {
        h.width = u16(p + 4);
        h.height = u16(p + 6);
        h.bits = u16(p + 10);
        h.colours = h.bits <= 8 ? qsizetype(1) << h.bits : 0;
        h.tableBytes = 3 * h.colours;
    } else {
        // Bounding the header size by the data makes the fixed offsets up to byte 35 readable, and
        // expandRle relies on it when it copies the table from behind the header.
        if (h.headerSize < 40 || h.headerSize > static_cast<uint64_t>(bytes)) {
            return std::nullopt;
        }
        h.width = static_cast<int32_t>(u32(p + 4));
        h.height = static_cast<int32_t>(u32(p + 8));
        h.bits = u16(p + 14);
        h.compression = u32(p + 16);
        const uint32_t used = u32(p + 32);
        h.colours = used != 0 ? std::min<uint32_t>(used, 256) : (h.bits <= 8 ? qsizetype(1) << h.bits : 0);
        h.tableBytes = 4 * h.colours + ((h.compression == kBiBitfields && h.headerSize == 40) ? 12 : 0);
    }
    // The height is 64-bit here, so negating even the lowest 32-bit value does not overflow.
    h.height = h.height < 0 ? -h.height : h.height;
    const bool knownDepth = h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    if (!knownDepth || h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
        static_cast<double>(h.width) * static_cast<double>(h.height) > kMaxPixels) {
        return std::nullopt;
    }
    return h;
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
            // Rows are whole 32-bit words: 10 pixels at 24 bits make 240 bits, 8 words, 32 bytes.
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
    // Offset of the pixels from the start of the file: a 40-byte header with two 4-byte colours
    // gives 14 + 48 = 62.
    put32(file, 10, static_cast<uint32_t>(14 + offset));
    file.append(dib);
    QImage img;
    img.loadFromData(file, "BMP");
    return img;
}

}  // namespace pomelda::wmf
