#include "gui/pictures/gzip.h"

#include <limits>
#include <zlib.h>

namespace pomelda {
namespace {

// Ends the stream on every way out.
class Inflater {
public:
    Inflater() { ok_ = inflateInit2(&z_, 15 + 16) == Z_OK; }  // 16: a gzip wrapper, not zlib's
    ~Inflater()
    {
        if (ok_) {
            inflateEnd(&z_);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return ok_; }
    z_stream& stream() { return z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

}  // namespace

bool isGzip(const QByteArray& bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

std::optional<QByteArray> inflateGzip(const QByteArray& bytes, qsizetype limit)
{
    if (bytes.size() > std::numeric_limits<uInt>::max()) {
        return std::nullopt;
    }
    Inflater inflater;
    if (!inflater.ok()) {
        return std::nullopt;
    }
    z_stream& z = inflater.stream();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = static_cast<uInt>(bytes.size());
    QByteArray out;
    char chunk[65536];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Damaged, or Z_BUF_ERROR: the input ended before the stream did.
            return std::nullopt;
        }
        const qsizetype produced = static_cast<qsizetype>(sizeof chunk - z.avail_out);
        if (produced > limit - out.size()) {
            return std::nullopt;
        }
        out.append(chunk, produced);
        if (rc == Z_STREAM_END) {
            // Whatever follows the first member is not looked at.
            return out;
        }
    }
}

}  // namespace pomelda
