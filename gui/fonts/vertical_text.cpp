#include "gui/fonts/vertical_text.h"

#include "core/print/vertical_runs.h"
#include "gui/fonts/fonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QPaintDevice>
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

// A face as HarfBuzz shapes it, made once a thread for each face: HarfBuzz keeps the tables it
// has read, and a layout of thousands of strings reads the face's tables once. The tables come
// from Qt's own font engine, so that the face shaped is exactly the face drawn; they are read
// while a layout runs, from the raw font of that layout, which is the thread's own (`current`).
struct ShapedFace {
    const QRawFont* current = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    unsigned upem = 1000;

    // Made while a layout runs, its raw font `current` at hand: HarfBuzz keeps what it reads of
    // the face (its size, its tables) from the first time on.
    void make()
    {
        if (face == nullptr) {
            face = hb_face_create_for_tables(&ShapedFace::table, this, nullptr);
            font = hb_font_create(face);
            upem = std::max(1u, hb_face_get_upem(face));
        }
    }
    ShapedFace() = default;
    ~ShapedFace()
    {
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
    ShapedFace(const ShapedFace&) = delete;
    ShapedFace& operator=(const ShapedFace&) = delete;

    static hb_blob_t* table(hb_face_t*, hb_tag_t tag, void* data)
    {
        const QRawFont* raw = static_cast<ShapedFace*>(data)->current;
        if (raw == nullptr) {
            return nullptr;
        }
        const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                              static_cast<char>(tag), 0};
        auto* kept = new QByteArray(raw->fontTable(name));
        if (kept->isEmpty()) {
            delete kept;
            return nullptr;
        }
        return hb_blob_create(kept->constData(), static_cast<unsigned>(kept->size()), HB_MEMORY_MODE_READONLY, kept,
                              [](void* k) { delete static_cast<QByteArray*>(k); });
    }
};

// The thread's faces, by the face's family and style: the tables are the same at every size.
ShapedFace& shapedFace(const QRawFont& raw)
{
    thread_local std::map<QString, std::unique_ptr<ShapedFace>> faces;
    std::unique_ptr<ShapedFace>& f = faces[raw.familyName() + u'\n' + raw.styleName()];
    if (!f) {
        f = std::make_unique<ShapedFace>();
    }
    return *f;
}

struct BufferDelete {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};
using Buffer = std::unique_ptr<hb_buffer_t, BufferDelete>;

// HarfBuzz at work on `raw` for the life of this object: the face's tables are read from it.
class Shaper {
public:
    explicit Shaper(const QRawFont& raw) : face_(shapedFace(raw))
    {
        face_.current = &raw;
        face_.make();
    }
    ~Shaper() { face_.current = nullptr; }
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    unsigned upem() const { return face_.upem; }
    hb_face_t* face() const { return face_.face; }

    // Shapes [begin, end) of `text` top to bottom or across; the buffer holds the result.
    Buffer shape(const std::u32string& text, size_t begin, size_t end, bool topToBottom) const
    {
        Buffer buffer(hb_buffer_create());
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
        hb_shape(face_.font, buffer.get(), topToBottom ? vertical : nullptr, topToBottom ? 2 : 0);
        return buffer;
    }

private:
    ShapedFace& face_;
};

// A device of nothing but a resolution, which a font is sized for.
class Resolution : public QPaintDevice {
public:
    explicit Resolution(int dpi) : dpi_(std::max(1, dpi)) {}
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi_;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    int dpi_;
};

// The font as a device of `dpi` draws it: Qt's own font engine for that size, which every
// layout of the thread at that size shares, and its glyphs with it.
QRawFont rawFontFor(const QFont& font, double dpi)
{
    const Resolution device(static_cast<int>(std::lround(dpi)));
    return QRawFont::fromFont(QFont(withInstalledFace(font), &device), QFontDatabase::Japanese);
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
    const double scale = raw.pixelSize() / shaper.upem();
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
    hb_ot_layout_table_get_feature_tags(shaper.face(), HB_OT_TAG_GSUB, 0, &count, tags);
    return std::any_of(tags, tags + count,
                       [](hb_tag_t t) { return t == HB_TAG('v', 'e', 'r', 't') || t == HB_TAG('v', 'r', 't', '2'); });
}

}  // namespace pomelda
