#pragma once
// The device-independent bitmaps inside metafile records: their headers, checked against the
// size limits, and their decoding into images.

#include <QImage>

#include <cstdint>
#include <optional>

namespace pomelda::wmf {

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

// The header of the bitmap at `p` (`bytes` long), or nothing when it is not one we know or it is
// larger than we are willing to decode.
std::optional<DibHeader> readDibHeader(const char* p, qsizetype bytes);

// Decodes a bitmap as a record carries it (header, colour table, pixels); a null image when it
// cannot be decoded.
QImage decodeDib(const unsigned char* data, long length);

}  // namespace pomelda::wmf
