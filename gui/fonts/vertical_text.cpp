#include "gui/fonts/vertical_text.h"

#include "core/print/vertical_runs.h"
#include "gui/fonts/fonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <hb-ot.h>
#include <hb.h>
#include <memory>
#include <string>

namespace pomelda {
namespace {

// The face's tables for HarfBuzz, read through Qt's own font engine: the face shaped is exactly
// the face drawn.
hb_blob_t* fontTable(hb_face_t*, hb_tag_t tag, void* data)
{
    const auto* raw = static_cast<const QRawFont*>(data);
    const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                          static_cast<char>(tag), 0};
    auto* table = new QByteArray(raw->fontTable(name));
    if (table->isEmpty()) {
        delete table;
        return nullptr;
    }
    return hb_blob_create(table->constData(), static_cast<unsigned>(table->size()), HB_MEMORY_MODE_READONLY, table,
                          [](void* kept) { delete static_cast<QByteArray*>(kept); });
}

struct Shaper {
    explicit Shaper(const QRawFont& font) : raw(font)
    {
        face.reset(hb_face_create_for_tables(fontTable, &raw, nullptr));
        hbFont.reset(hb_font_create(face.get()));
        upem = std::max(1u, hb_face_get_upem(face.get()));
    }

    struct FaceDelete {
        void operator()(hb_face_t* f) const { hb_face_destroy(f); }
    };
    struct FontDelete {
        void operator()(hb_font_t* f) const { hb_font_destroy(f); }
    };
    struct BufferDelete {
        void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
    };

    QRawFont raw;
    std::unique_ptr<hb_face_t, FaceDelete> face;
    std::unique_ptr<hb_font_t, FontDelete> hbFont;
    unsigned upem = 1000;

    // Shapes [begin, end) of `text` top to bottom or across; the buffer holds the result.
    std::unique_ptr<hb_buffer_t, BufferDelete> shape(const std::u32string& text, size_t begin, size_t end,
                                                     bool topToBottom) const
    {
        std::unique_ptr<hb_buffer_t, BufferDelete> buffer(hb_buffer_create());
        hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                            static_cast<unsigned>(begin), static_cast<int>(end - begin));
        hb_buffer_set_direction(buffer.get(), topToBottom ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
        hb_buffer_set_language(buffer.get(), hb_language_from_string("ja", -1));
        hb_buffer_guess_segment_properties(buffer.get());
        // A run of common signs alone (ー「」) is shaped as Japanese, where a face keeps its
        // vertical forms.
        const hb_script_t script = hb_buffer_get_script(buffer.get());
        if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN) {
            hb_buffer_set_script(buffer.get(), topToBottom ? HB_SCRIPT_HAN : HB_SCRIPT_LATIN);
        }
        const hb_feature_t vertical[] = {
            {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
        hb_shape(hbFont.get(), buffer.get(), topToBottom ? vertical : nullptr, topToBottom ? 2 : 0);
        return buffer;
    }
};

QRawFont rawFontFor(const QFont& font, double dpi)
{
    const QFont face = withInstalledFace(font);
    QRawFont raw = QRawFont::fromFont(face, QFontDatabase::Japanese);
    // The size the device draws the font at, as Qt works it out from the points.
    const double pixels = std::round(face.pointSizeF() * dpi / 72 * 100) / 100;
    if (raw.isValid() && pixels > 0) {
        raw.setPixelSize(pixels);
    }
    return raw;
}

}  // namespace

VerticalText layOutVertical(const QString& text, const QFont& font, double dpi, bool uprightNumbers)
{
    VerticalText out;
    const QRawFont raw = rawFontFor(font, dpi);
    if (!raw.isValid()) {
        return out;
    }
    const Shaper shaper(raw);
    const double scale = raw.pixelSize() / shaper.upem;
    const double ascent = raw.ascent();
    const double descent = raw.descent();
    double width = ascent + descent;

    const QList<uint> ucs4 = text.toUcs4();
    const std::u32string cps(ucs4.begin(), ucs4.end());
    const std::vector<VerticalRun> runs = verticalRuns(cps, uprightNumbers);

    // First every run across or down, from the column's centre line; then placed in the column,
    // which is as wide as the widest numbers side by side.
    struct Laid {
        VerticalRunKind kind;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        double advance = 0;  // across for runs laid across, down for upright ones
    };
    std::vector<Laid> laid;
    laid.reserve(runs.size());
    for (const VerticalRun& run : runs) {
        const bool down = run.kind == VerticalRunKind::Upright;
        const auto buffer = shaper.shape(cps, run.begin, run.end, down);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);
        Laid l{run.kind, {}, {}, 0};
        l.glyphs.reserve(count);
        l.positions.reserve(count);
        double penX = 0;
        double penY = 0;  // HarfBuzz's, upwards
        for (unsigned k = 0; k < count; ++k) {
            l.glyphs.push_back(info[k].codepoint);
            // HarfBuzz gives each glyph's horizontal origin from the pen, y upwards.
            l.positions.push_back(QPointF((penX + pos[k].x_offset) * scale, -(penY + pos[k].y_offset) * scale));
            penX += pos[k].x_advance;
            penY += pos[k].y_advance;
        }
        l.advance = down ? -penY * scale : penX * scale;
        if (run.kind == VerticalRunKind::SideBySide) {
            width = std::max(width, l.advance);
        }
        laid.push_back(std::move(l));
    }

    const double centre = width / 2;
    double y = 0;
    for (Laid& l : laid) {
        VerticalText::Run run;
        run.glyphs.setRawFont(raw);
        run.glyphs.setGlyphIndexes(l.glyphs);
        run.glyphs.setPositions(l.positions);
        switch (l.kind) {
        case VerticalRunKind::Upright:
            // The pen runs down the centre line from the top of the first character's em box.
            run.origin = QPointF(centre, y);
            y += l.advance;
            break;
        case VerticalRunKind::Turned:
            // Turned clockwise, its ascent to the right: its line of ascent and descent fills the
            // column as a character's em box does.
            run.origin = QPointF(centre - (ascent - descent) / 2, y);
            run.turned = true;
            y += l.advance;
            break;
        case VerticalRunKind::SideBySide:
            run.origin = QPointF(centre - l.advance / 2, y + ascent);
            y += ascent + descent;
            break;
        }
        out.runs.push_back(std::move(run));
    }
    out.size = QSizeF(width, y);
    return out;
}

void drawVertical(QPainter& p, QPointF topLeft, const VerticalText& text)
{
    for (const VerticalText::Run& run : text.runs) {
        if (!run.turned) {
            p.drawGlyphRun(topLeft + run.origin, run.glyphs);
            continue;
        }
        p.save();
        p.translate(topLeft + run.origin);
        p.rotate(90);
        p.drawGlyphRun(QPointF(0, 0), run.glyphs);
        p.restore();
    }
}

bool hasVerticalForms(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(withInstalledFace(font), QFontDatabase::Japanese);
    if (!raw.isValid()) {
        return false;
    }
    const Shaper shaper(raw);
    hb_tag_t tags[256];
    unsigned count = std::size(tags);
    hb_ot_layout_table_get_feature_tags(shaper.face.get(), HB_OT_TAG_GSUB, 0, &count, tags);
    return std::any_of(tags, tags + count,
                       [](hb_tag_t t) { return t == HB_TAG('v', 'e', 'r', 't') || t == HB_TAG('v', 'r', 't', '2'); });
}

}  // namespace pomelda
