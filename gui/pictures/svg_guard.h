#pragma once
// SVG text as Qt's SVG renderer may see it: its effective work bounded and its outside
// references replaced, before anything is drawn. The renderer cannot be stopped once it draws,
// expands entities without a total limit, multiplies shapes through <use>, and opens any file an
// <image> names (a FIFO there would block it for ever), so none of that may reach it unchecked.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pomelda {

struct SvgLimits {
    qsizetype maxTextBytes = 0;  // the text once entities are expanded
    qsizetype maxElements = 0;   // counted through <use> and entities
    double maxImageBytes = 0;    // the decoded size of the embedded images, all together
    int maxImageSide = 0;        // pixels a side of one embedded image
};

struct CheckedSvg {
    QByteArray text;        // what the renderer may read: no DTD, no outside reference
    double imageBytes = 0;  // the decoded size of the images it embeds
    double elements = 0;    // its effective elements, counted through <use> and entities
};

// Checks the SVG text `svg`, whose file lies in `folder`, and writes it out again for the
// renderer: entities expanded, comments, processing instructions and the DTD left out, and every
// <image> given its picture inline as a data: URI of bytes we have checked. An image may be
// inline already (base64) or a file named by a relative path in `folder` or below it: a regular
// file, read without blocking, in one of the raster formats we read (never SVG, which could name
// itself). Any other <image> (an absolute path, "..", a URL, a FIFO or device, a missing file, a
// picture without a size in its header) is left out of the picture; the rest is drawn.
//
// Nothing when the text is no well-formed XML, when its entities would expand past the text
// limit or refer to themselves, when its elements (each <use> counting what it shows, and each
// entity the elements it holds) pass the element limit or refer to themselves, or when its images
// together would decode to more than the image limit or one is beyond the side limit.
std::optional<CheckedSvg> checkSvg(const QByteArray& svg, const QString& folder, const SvgLimits& limits);

}  // namespace pomelda
