#include "gui/pictures/svg_guard.h"

#include "core/base/textfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pomelda {
namespace {

// Entities may nest this deep; a chain deeper than this is no drawing's need.
constexpr int kMaxEntityDepth = 32;

// The raster formats an embedded image may have: those whose files announce themselves.
const QList<QByteArray>& imageFormats()
{
    static const QList<QByteArray> formats = {"bmp", "png", "jpeg", "jpg", "gif", "ico", "cur", "tiff", "tif", "webp"};
    return formats;
}

// What one entity holds once expanded: its length in bytes of text and its start tags.
struct EntitySize {
    double bytes = 0;
    double elements = 0;
};

// Calls `f(name)` for every "&name;" in `text` that is no character reference.
template <typename F>
void forEachReference(QByteArrayView text, F f)
{
    for (qsizetype i = text.indexOf('&'); i >= 0; i = text.indexOf('&', i + 1)) {
        const qsizetype end = text.indexOf(';', i + 1);
        if (end < 0) {
            return;
        }
        if (end > i + 1 && text[i + 1] != '#') {
            f(text.sliced(i + 1, end - i - 1));
        }
    }
}

qsizetype startTags(QByteArrayView text)
{
    qsizetype n = 0;
    for (qsizetype i = text.indexOf('<'); i >= 0 && i + 1 < text.size(); i = text.indexOf('<', i + 1)) {
        const char c = text[i + 1];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            ++n;
        }
    }
    return n;
}

// The size of the document once its internal entities are expanded, worked out from their
// declarations before any reader expands them; false when they refer to themselves or nest
// too deep.
class Entities {
public:
    explicit Entities(const QByteArray& svg)
    {
        QXmlStreamReader r(svg);
        while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
            if (r.tokenType() == QXmlStreamReader::DTD) {
                for (const QXmlStreamEntityDeclaration& e : r.entityDeclarations()) {
                    if (e.systemId().isEmpty() && e.publicId().isEmpty()) {
                        values_.insert(e.name().toUtf8(), e.value().toUtf8());
                    }
                }
                break;
            }
        }
    }

    // The document's expanded text and start tags; nothing when an entity cannot be expanded.
    std::optional<EntitySize> document(const QByteArray& svg)
    {
        EntitySize total{static_cast<double>(svg.size()), static_cast<double>(startTags(svg))};
        bool ok = true;
        forEachReference(svg, [&](QByteArrayView name) {
            if (const auto e = expand(name.toByteArray(), 0)) {
                total.bytes += e->bytes;
                total.elements += e->elements;
            } else if (values_.contains(name.toByteArray())) {
                ok = false;
            }
        });
        if (!ok) {
            return std::nullopt;
        }
        return total;
    }

private:
    std::optional<EntitySize> expand(const QByteArray& name, int depth)
    {
        if (const auto done = sizes_.constFind(name); done != sizes_.constEnd()) {
            return *done;
        }
        const auto value = values_.constFind(name);
        if (value == values_.constEnd() || depth > kMaxEntityDepth || open_.contains(name)) {
            return std::nullopt;
        }
        open_.insert(name);
        EntitySize size{static_cast<double>(value->size()), static_cast<double>(startTags(*value))};
        bool ok = true;
        forEachReference(*value, [&](QByteArrayView inner) {
            if (const auto e = expand(inner.toByteArray(), depth + 1)) {
                size.bytes += e->bytes;
                size.elements += e->elements;
            } else if (values_.contains(inner.toByteArray())) {
                ok = false;
            }
        });
        open_.remove(name);
        if (!ok) {
            return std::nullopt;
        }
        sizes_.insert(name, size);
        return size;
    }

    QHash<QByteArray, QByteArray> values_;
    QHash<QByteArray, EntitySize> sizes_;
    QSet<QByteArray> open_;
};

bool isHref(const QXmlStreamAttribute& a)
{
    const QStringView name = a.qualifiedName();
    return name == u"href" || name.endsWith(u":href");
}

// The bytes of a "data:[type][;base64],payload" URI; only base64 payloads are taken.
std::optional<QByteArray> dataUri(QStringView href)
{
    const qsizetype comma = href.indexOf(u',');
    if (comma < 0 || !href.first(comma).endsWith(u";base64", Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    // Drawing programs break long payloads into lines, which the attribute keeps as spaces.
    QByteArray payload = href.sliced(comma + 1).toLatin1();
    payload.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

// The file a relative reference names in `folder` or below it, as a regular file of its own
// there; nothing for anything else.
std::optional<QByteArray> fileReference(QStringView href, const QString& folder, qsizetype maxBytes)
{
    if (href.isEmpty() || href.startsWith(u'/') || href.contains(u'\\') || href.contains(u':') || href.contains(u'?') ||
        href.contains(u'#')) {
        return std::nullopt;
    }
    for (QStringView part : href.split(u'/')) {
        if (part == u"..") {
            return std::nullopt;
        }
    }
    const QString inFolder = QFileInfo(folder).canonicalFilePath();
    const QString path = QDir(folder).filePath(href.toString());
    const QString real = QFileInfo(path).canonicalFilePath();
    // A link inside the folder may still lead out of it.
    if (inFolder.isEmpty() || real.isEmpty() || !real.startsWith(inFolder + u'/')) {
        return std::nullopt;
    }
    std::string bytes;
    if (readRegularFile(QFile::encodeName(real).toStdString(), bytes, static_cast<size_t>(maxBytes)) !=
        ReadStatus::Ok) {
        return std::nullopt;
    }
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

struct Element {
    int parent = -1;
    QString useTarget;  // the id a <use> shows
};

// Effective elements: each element counts once, with its children, and a <use> also counts
// what it shows. Nothing when a <use> shows itself or one of its ancestors.
std::optional<double> effectiveElements(const std::vector<Element>& elements, const QHash<QString, int>& ids)
{
    const size_t n = elements.size();
    std::vector<std::vector<int>> children(n);
    for (size_t i = 0; i < n; ++i) {
        if (elements[i].parent >= 0) {
            children[static_cast<size_t>(elements[i].parent)].push_back(static_cast<int>(i));
        }
    }
    std::vector<double> count(n, 0);
    std::vector<char> state(n, 0);  // 0 not seen, 1 under way, 2 counted
    double total = 0;
    for (size_t root = 0; root < n; ++root) {
        if (elements[root].parent >= 0) {
            continue;
        }
        std::vector<std::pair<int, bool>> stack{{static_cast<int>(root), false}};
        while (!stack.empty()) {
            const auto [i, counted] = stack.back();
            stack.pop_back();
            const auto u = static_cast<size_t>(i);
            const int target = elements[u].useTarget.isEmpty() ? -1 : ids.value(elements[u].useTarget, -1);
            if (counted) {
                double sum = 1;
                for (int c : children[u]) {
                    sum += count[static_cast<size_t>(c)];
                }
                if (target >= 0) {
                    sum += count[static_cast<size_t>(target)];
                }
                count[u] = std::min(sum, 1e18);
                state[u] = 2;
                continue;
            }
            if (state[u] == 2) {
                continue;
            }
            if (state[u] == 1) {
                return std::nullopt;
            }
            state[u] = 1;
            stack.emplace_back(i, true);
            for (int c : children[u]) {
                stack.emplace_back(c, false);
            }
            if (target >= 0) {
                stack.emplace_back(target, false);
            }
        }
        total += count[root];
    }
    return total;
}

}  // namespace

std::optional<CheckedSvg> checkSvg(const QByteArray& svg, const QString& folder, const SvgLimits& limits)
{
    Entities entities(svg);
    const std::optional<EntitySize> expanded = entities.document(svg);
    if (!expanded || expanded->bytes > static_cast<double>(limits.maxTextBytes) ||
        expanded->elements > static_cast<double>(limits.maxElements)) {
        return std::nullopt;
    }

    CheckedSvg out;
    QBuffer sink(&out.text);
    sink.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&sink);
    QXmlStreamReader r(svg);
    // The renderer reads names as they are written, prefixes included.
    r.setNamespaceProcessing(false);
    r.setEntityExpansionLimit(static_cast<int>(std::min<qsizetype>(limits.maxTextBytes, INT_MAX)));

    std::vector<Element> elements;
    QHash<QString, int> ids;
    std::vector<int> open;  // the elements that enclose the reader's place
    int skipped = 0;        // depth inside an <image> that is left out
    double embeddedFileBytes = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (skipped > 0) {
                ++skipped;
                break;
            }
            if (elements.size() >= static_cast<size_t>(limits.maxElements)) {
                return std::nullopt;
            }
            const QXmlStreamAttributes attributes = r.attributes();
            const QStringView name = r.qualifiedName();
            const bool isImage = name == u"image" || name.endsWith(u":image");
            const bool isUse = name == u"use" || name.endsWith(u":use");
            Element e;
            e.parent = open.empty() ? -1 : open.back();
            QByteArray inlined;
            for (const QXmlStreamAttribute& a : attributes) {
                if (isUse && isHref(a) && a.value().startsWith(u'#')) {
                    e.useTarget = a.value().sliced(1).toString();
                }
                if (isImage && isHref(a) && inlined.isEmpty()) {
                    const QStringView href = a.value().trimmed();
                    const double room = static_cast<double>(limits.maxTextBytes) - embeddedFileBytes;
                    std::optional<QByteArray> bytes =
                        href.startsWith(u"data:", Qt::CaseInsensitive)
                            ? dataUri(href)
                            : fileReference(href, folder, static_cast<qsizetype>(std::max(0.0, room)));
                    if (!bytes) {
                        continue;
                    }
                    QBuffer buffer(&*bytes);
                    buffer.open(QIODevice::ReadOnly);
                    QImageReader reader(&buffer);
                    // The format first: the size of an SVG would be found by drawing it, and
                    // that drawing could name this very file again.
                    const QByteArray format = reader.format().toLower();
                    if (!imageFormats().contains(format)) {
                        continue;
                    }
                    const QSize size = reader.size();
                    if (!size.isValid() || size.isEmpty()) {
                        continue;
                    }
                    if (size.width() > limits.maxImageSide || size.height() > limits.maxImageSide) {
                        return std::nullopt;
                    }
                    out.imageBytes += 4.0 * size.width() * size.height();
                    embeddedFileBytes += static_cast<double>(bytes->size());
                    if (out.imageBytes > limits.maxImageBytes ||
                        embeddedFileBytes > static_cast<double>(limits.maxTextBytes)) {
                        return std::nullopt;
                    }
                    inlined = "data:image/" + format + ";base64," + bytes->toBase64();
                }
            }
            if (isImage && inlined.isEmpty()) {
                skipped = 1;
                break;
            }
            // Only an element that is kept can be shown by a <use>.
            for (const QXmlStreamAttribute& a : attributes) {
                if ((a.qualifiedName() == u"id" || a.qualifiedName() == u"xml:id") &&
                    !ids.contains(a.value().toString())) {
                    ids.insert(a.value().toString(), static_cast<int>(elements.size()));
                }
            }
            open.push_back(static_cast<int>(elements.size()));
            elements.push_back(std::move(e));
            w.writeStartElement(name.toString());
            for (const QXmlStreamAttribute& a : attributes) {
                if (!(isImage && isHref(a))) {
                    w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                }
            }
            if (isImage) {
                w.writeAttribute(QStringLiteral("xlink:href"), QString::fromLatin1(inlined));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (skipped > 0) {
                --skipped;
                break;
            }
            open.pop_back();
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (skipped == 0 && !open.empty()) {
                if (r.isCDATA()) {
                    w.writeCDATA(r.text().toString());
                } else {
                    w.writeCharacters(r.text().toString());
                }
            }
            break;
        default:
            // The DTD, comments, processing instructions (a style sheet could name a file) and
            // entities left unexpanded (an outside one names a file) stay out.
            break;
        }
        if (out.text.size() > limits.maxTextBytes + 2 * static_cast<qsizetype>(embeddedFileBytes)) {
            return std::nullopt;
        }
    }
    if (r.hasError() || elements.empty()) {
        return std::nullopt;
    }
    const std::optional<double> effective = effectiveElements(elements, ids);
    if (!effective || *effective > static_cast<double>(limits.maxElements)) {
        return std::nullopt;
    }
    out.elements = *effective;
    return out;
}

}  // namespace pomelda
