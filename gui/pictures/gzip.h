#pragma once
// Gzip streams (compressed SVG), inflated with a limit on what comes out: a few megabytes of
// gzip can inflate to gigabytes.

#include <QByteArray>

#include <optional>

namespace pomelda {

// True when the bytes begin with the gzip signature.
bool isGzip(const QByteArray& bytes);

// The inflated content of the first gzip member of `bytes`, or nothing when the stream is
// damaged, cut short, or would inflate to more than `limit` bytes. Inflating stops as soon as
// the limit is passed, so that time and memory stay within a small multiple of the limit.
std::optional<QByteArray> inflateGzip(const QByteArray& bytes, qsizetype limit);

}  // namespace pomelda
