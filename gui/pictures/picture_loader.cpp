#include "gui/pictures/picture_loader.h"

#include "core/base/textfile.h"
#include "gui/pictures/gzip.h"
#include "gui/pictures/svg_guard.h"
#include "gui/pictures/wmf.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace pomelda {
namespace {

constexpr int kMaxSide = 10000;
constexpr double kMaxDecodedBytes = kMaxPictureBytes;
constexpr int kMaxDecodedMegabytes = 256;
// No picture we accept decodes from more than this.
constexpr size_t kMaxFileBytes = 256 * 1024 * 1024;
// An SVG that gives no size of its own.
constexpr int kDefaultSvgSide = 256;
// What drawing an SVG may cost: its effective elements times the pixels it is drawn on, each
// element counted as if it covered the whole picture (about 5 s of blending here). A drawing of
// more elements is drawn smaller, however few of them are large: a file of a kilobyte can show
// a thousand shapes as large as the picture through <use>.
constexpr double kMaxSvgPixelWork = 16.0 * 1024 * 1024 * 1024;

LoadedPicture notFound()
{
    return {PictureLoad::NotFound, QImage(), kPictureErrNotFound};
}

LoadedPicture unreadable()
{
    return {PictureLoad::Unreadable, QImage(), kPictureErrInvalid};
}

LoadedPicture outOfMemory()
{
    return {PictureLoad::OutOfMemory, QImage(), kPictureErrOutOfMemory};
}

// Where a picture is decoded: its folder (for the images an SVG names) and the budgets it
// takes its play time and memory from.
struct Decoding {
    PlayBudget& play;
    MemoryBudget& memory;
    QString folder;
    // The memory this picture may take: its own limit, or what the layout has left.
    double room() const { return std::min(kMaxDecodedBytes, memory.remaining()); }
};

LoadedPicture ok(QImage image)
{
    if (image.isNull()) {
        return unreadable();
    }
    // One format for every picture, so that whoever reads its pixels needs no cases.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        // Converting a picture we hold fails only for want of memory.
        return outOfMemory();
    }
    return {PictureLoad::Ok, std::move(image), 0};
}

// Whether the pixels of a picture of `size` could be had now: a picture that decodes to nothing
// may have been refused by the allocator rather than be damaged.
bool memoryAvailable(const QSize& size)
{
    return !QImage(size, QImage::Format_ARGB32).isNull();
}

bool withinLimits(const QSize& s)
{
    return s.width() > 0 && s.height() > 0 && s.width() <= kMaxSide && s.height() <= kMaxSide &&
           4.0 * s.width() * s.height() <= kMaxDecodedBytes;
}

// `bytes` is SVG text: compressed bytes never reach QSvgRenderer, which would inflate them
// without a limit. What it reads is the checked text, with no entity, no outside file and no
// more effective elements than we allow.
LoadedPicture renderSvg(const QByteArray& bytes, const Decoding& d)
{
    if (isGzip(bytes) || bytes.size() > kMaxSvgBytes) {
        return unreadable();
    }
    const std::optional<CheckedSvg> checked =
        checkSvg(bytes, d.folder, {kMaxSvgBytes, kMaxSvgElements, kMaxDecodedBytes, kMaxSide});
    if (!checked) {
        return unreadable();
    }
    QSvgRenderer svg(checked->text);
    if (!svg.isValid()) {
        return unreadable();
    }
    QSizeF size = svg.defaultSize();
    if (size.isEmpty()) {
        size = svg.viewBoxF().size();
    }
    if (size.isEmpty() || !std::isfinite(size.width()) || !std::isfinite(size.height())) {
        size = QSizeF(kDefaultSvgSide, kDefaultSvgSide);
    }
    // A vector picture is drawn smaller rather than refused.
    const double pixels = size.width() * size.height();
    const double k =
        std::min({1.0, kMaxSide / size.width(), kMaxSide / size.height(), std::sqrt(kMaxDecodedBytes / 4 / pixels),
                  std::sqrt(kMaxSvgPixelWork / std::max(1.0, checked->elements) / pixels)});
    const QSize px(std::clamp(static_cast<int>(std::lround(size.width() * k)), 1, kMaxSide),
                   std::clamp(static_cast<int>(std::lround(size.height() * k)), 1, kMaxSide));
    // The embedded images are decoded beside the drawing while it is drawn.
    if (checked->imageBytes + 4.0 * px.width() * px.height() > d.room()) {
        return outOfMemory();
    }
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return outOfMemory();
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter);
    painter.end();
    return ok(std::move(image));
}

QByteArray formatOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format().toLower();
}

// A compressed SVG is inflated here, with a limit, and only SVG text may come out of it.
LoadedPicture decodeCompressedSvg(const QByteArray& bytes, const Decoding& d)
{
    const std::optional<QByteArray> text = inflateGzip(bytes, kMaxSvgBytes);
    if (!text || isGzip(*text) || formatOf(*text) != "svg") {
        return unreadable();
    }
    return renderSvg(*text, d);
}

// Bits per pixel of each entry in an icon's directory, to prefer the richest of equal sizes.
QList<int> iconDepths(const QByteArray& bytes)
{
    QList<int> depths;
    if (bytes.size() < 6) {
        return depths;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int count = p[4] | (p[5] << 8);
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
        const unsigned char* e = p + 6 + 16 * i;
        int bits = e[6] | (e[7] << 8);
        if (bits == 0 && e[2] != 0) {
            bits = static_cast<int>(std::ceil(std::log2(e[2])));
        }
        depths << (bits == 0 ? 32 : bits);
    }
    return depths;
}

// Chooses the largest image of an icon file; between equal sizes, the one with most colours.
bool jumpToLargestIcon(QImageReader& reader, const QByteArray& bytes)
{
    const QList<int> depths = iconDepths(bytes);
    const int count = std::max(1, reader.imageCount());
    int best = -1;
    qint64 bestArea = -1;
    int bestDepth = -1;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) {
            continue;
        }
        const QSize s = reader.size();
        if (!withinLimits(s)) {
            continue;
        }
        const qint64 area = qint64(s.width()) * s.height();
        const int depth = i < depths.size() ? depths[i] : 0;
        if (area > bestArea || (area == bestArea && depth > bestDepth)) {
            best = i;
            bestArea = area;
            bestDepth = depth;
        }
    }
    return best >= 0 && reader.jumpToImage(best);
}

bool acceptedFormat(const QByteArray& format)
{
    // Formats whose files announce themselves. Qt can read a few more (TGA, XPM, PBM...) whose
    // loose signatures would let an ordinary file pass for a picture.
    static const QList<QByteArray> accepted = {"bmp", "png", "jpeg", "jpg", "gif", "ico",
                                               "cur", "svg", "tiff", "tif", "webp"};
    return accepted.contains(format.toLower());
}

LoadedPicture decode(const QByteArray& bytes, const Decoding& d)
{
    if (looksLikeWmf(bytes)) {
        QString why;
        QImage image = renderWmf(bytes, d.play, &why);
        if (image.isNull() && why == QLatin1String(kWmfOutOfMemory)) {
            return outOfMemory();
        }
        if (static_cast<double>(image.sizeInBytes()) > d.room()) {
            return outOfMemory();
        }
        return ok(std::move(image));
    }
    if (isGzip(bytes)) {
        return decodeCompressedSvg(bytes, d);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (!acceptedFormat(format)) {
        return unreadable();
    }
    if (format == "svg") {
        return renderSvg(bytes, d);
    }
    if (format == "ico" || format == "cur") {
        if (!jumpToLargestIcon(reader, bytes)) {
            return unreadable();
        }
    }
    // Refuse before decoding: the header's size is all a hostile file needs to exhaust memory.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !withinLimits(claimed)) {
        return unreadable();
    }
    if (claimed.isValid() && 4.0 * claimed.width() * claimed.height() > d.room()) {
        return outOfMemory();
    }
    // Photographs carry their orientation apart from the pixels; show them upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && claimed.isValid() && !memoryAvailable(claimed)) {
        return outOfMemory();
    }
    if (image.isNull() || !withinLimits(image.size())) {
        return unreadable();
    }
    if (static_cast<double>(image.sizeInBytes()) > d.room()) {
        return outOfMemory();
    }
    return ok(std::move(image));
}

PictureDrawing failedDrawing(const LoadedPicture& why)
{
    PictureDrawing d;
    d.status = why.status;
    return d;
}

// SVG text as the print keeps it: checked as renderSvg checks it, to be drawn at any size.
PictureDrawing svgDrawing(const QByteArray& bytes, const Decoding& d)
{
    if (isGzip(bytes) || bytes.size() > kMaxSvgBytes) {
        return failedDrawing(unreadable());
    }
    const std::optional<CheckedSvg> checked =
        checkSvg(bytes, d.folder, {kMaxSvgBytes, kMaxSvgElements, kMaxDecodedBytes, kMaxSide});
    if (!checked || !QSvgRenderer(checked->text).isValid()) {
        return failedDrawing(unreadable());
    }
    // The embedded images are decoded whenever it is drawn.
    if (checked->imageBytes + static_cast<double>(checked->text.size()) > d.room()) {
        return failedDrawing(outOfMemory());
    }
    PictureDrawing drawing;
    drawing.status = PictureLoad::Ok;
    drawing.kind = PictureDrawing::Kind::Svg;
    drawing.svg = checked->text;
    return drawing;
}

PictureDrawing decodeDrawing(const QByteArray& bytes, const Decoding& d, const QImage& decoded)
{
    if (looksLikeWmf(bytes)) {
        QString why;
        std::optional<WmfDrawing> wmf = recordWmf(bytes, d.play, &why);
        if (!wmf) {
            return failedDrawing(why == QLatin1String(kWmfOutOfMemory) ? outOfMemory() : unreadable());
        }
        if (static_cast<double>(wmf->picture.size()) > d.room()) {
            return failedDrawing(outOfMemory());
        }
        PictureDrawing drawing;
        drawing.status = PictureLoad::Ok;
        drawing.kind = PictureDrawing::Kind::Metafile;
        drawing.metafile = std::move(wmf->picture);
        drawing.size = wmf->size;
        return drawing;
    }
    if (isGzip(bytes)) {
        const std::optional<QByteArray> text = inflateGzip(bytes, kMaxSvgBytes);
        if (!text || isGzip(*text) || formatOf(*text) != "svg") {
            return failedDrawing(unreadable());
        }
        return svgDrawing(*text, d);
    }
    if (formatOf(bytes) == "svg") {
        return svgDrawing(bytes, d);
    }
    if (!decoded.isNull()) {
        PictureDrawing drawing;
        drawing.status = PictureLoad::Ok;
        drawing.image = decoded;
        return drawing;
    }
    LoadedPicture picture = decode(bytes, d);
    if (picture.status != PictureLoad::Ok) {
        return failedDrawing(picture);
    }
    PictureDrawing drawing;
    drawing.status = PictureLoad::Ok;
    drawing.image = std::move(picture.image);
    return drawing;
}

double bytesOf(const PictureDrawing& d)
{
    return static_cast<double>(d.image.sizeInBytes()) + static_cast<double>(d.metafile.size()) +
           static_cast<double>(d.svg.size());
}

}  // namespace

LoadedPicture loadPicture(const QString& path)
{
    PlayBudget budget(kPlayBudgetMs);
    return loadPicture(path, budget);
}

LoadedPicture loadPicture(const QString& path, PlayBudget& budget)
{
    MemoryBudget memory(kMaxDecodedBytes);
    return loadPicture(path, budget, memory);
}

std::string pictureOutOfMemoryMessage(const std::string& name)
{
    return "メモリが足りないため画像を読み込めません(" + name + ")";
}

namespace {

// Qt refuses pictures above 128 MB on its own; our limits are the ones to apply.
void applyOurAllocationLimit()
{
    const int limit = QImageReader::allocationLimit();
    if (limit != 0 && limit < kMaxDecodedMegabytes) {
        QImageReader::setAllocationLimit(kMaxDecodedMegabytes);
    }
}

}  // namespace

LoadedPicture loadPicture(const QString& path, PlayBudget& budget, MemoryBudget& memory)
{
    applyOurAllocationLimit();
    try {
        std::string bytes;
        switch (readRegularFile(QFile::encodeName(path).toStdString(), bytes, kMaxFileBytes)) {
        case ReadStatus::Missing: return notFound();
        case ReadStatus::Unreadable: return unreadable();
        case ReadStatus::Ok: break;
        }
        const Decoding d{budget, memory, QFileInfo(path).absolutePath()};
        // A view of the bytes, which live until the picture is decoded: no second copy of the file.
        LoadedPicture picture = decode(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), d);
        memory.spend(static_cast<double>(picture.image.sizeInBytes()));
        return picture;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

PictureDrawing loadPictureDrawing(const QString& path, PlayBudget& budget, MemoryBudget& memory, const QImage& decoded)
{
    applyOurAllocationLimit();
    try {
        std::string bytes;
        switch (readRegularFile(QFile::encodeName(path).toStdString(), bytes, kMaxFileBytes)) {
        case ReadStatus::Missing: return failedDrawing(notFound());
        case ReadStatus::Unreadable: return failedDrawing(unreadable());
        case ReadStatus::Ok: break;
        }
        const Decoding d{budget, memory, QFileInfo(path).absolutePath()};
        PictureDrawing drawing =
            decodeDrawing(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), d, decoded);
        // The text must outlive the bytes it was read from.
        drawing.svg.detach();
        // Pixels decoded before were spent from their own loader's budget.
        if (drawing.image.isNull() || drawing.image.cacheKey() != decoded.cacheKey()) {
            memory.spend(bytesOf(drawing));
        }
        return drawing;
    } catch (const std::bad_alloc&) {
        return failedDrawing(outOfMemory());
    }
}

}  // namespace pomelda
