/*
 * Holds the limits and byte-order helpers for metafile data; the read and write helpers do no
 * bounds checks, so callers make sure the bytes exist.
 */
#pragma once
// What the metafile units share: the file's little-endian words and the picture size limits.

#include <QByteArray>

#include <cstdint>

namespace pomelda::wmf {

constexpr int kMaxSide = 10000;
constexpr double kMaxPixels = 256.0 * 1024 * 1024 / 4;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

inline uint16_t u16(const char* p)
{
    // Going through unsigned char stops bytes from 0x80 up being sign-extended: B4 12 reads as
    // 0x12B4.
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

inline uint32_t u32(const char* p)
{
    return u16(p) | (static_cast<uint32_t>(u16(p + 2)) << 16);
}

inline void put16(QByteArray& b, qsizetype at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

inline void put32(QByteArray& b, qsizetype at, uint32_t v)
{
    put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace pomelda::wmf
