#pragma once
// The card preview: the background of the main window's client area with the two panels, the
// card rectangle Shp0 and the elements that show the items (Label1 for strings, pic1 for
// pictures, Lin1 for lines). Element i shows item i of its kind; elements are made on first need
// and never destroyed. Geometry is kept in twips of the client area. The preview only draws:
// what its elements show is set from outside (card_refresh.h from the document), and it reads
// no document of its own.
//
// The elements are light objects painted in one pass, in the order the user sees them stacked:
// the card and the lines, then the strings, then the pictures; within a kind, index order, so
// that the element drawn last is on top and takes the press. What is painted is kept in an image
// of the whole preview, and only the parts an element change touches are painted again, so an
// expose of a preview with tens of thousands of items costs a copy.
//
// While an element is dragged, what lies below it and what lies above it are kept in two images
// of their own, so that each step of the drag paints the one element between two copies, however
// many others cross the area it sweeps. They are painted where the drag reaches, as it reaches:
// the element's own area at the press, then the strip each step uncovers.
//
// A card of thousands of strings also keeps its strings painted by blocks of consecutive
// indices, one transparent image a block, painted on a few threads of their own: any paint lays
// the blocks over each other, so the area a press or a drag step uncovers costs a few copies and
// the strings of the dragged one's own block, however many strings lie there.

#include "core/base/units.h"
#include "core/design/hit_test.h"
#include "widgets/design/preview_elements.h"

#include <QCache>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pomelda {

class CardPreview;
class LabelPainters;

// Label1(i), reached through the preview that draws it. A handle: cheap to copy, valid as long
// as the preview.
class LabelRef {
public:
    int index() const { return i_; }
    const QString& text() const;
    const QFont& font() const;
    // The point size the font is realised at on the screen.
    qreal realisedPointSize() const;
    QColor color() const;
    const TwipsRect& twips() const;
    float leftTwips() const { return twips().left; }
    float topTwips() const { return twips().top; }
    float widthTwips() const { return twips().width; }
    float heightTwips() const { return twips().height; }
    // Where it stands on the screen, at the nearest pixels.
    QRect pixelRect() const;
    bool isVisible() const;

    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Caption, font, colour and the way the text runs; the label takes the width and height of
    // its text (of its column, for a text written top to bottom).
    void setContent(const QString& caption, const QFont& font, const QColor& color, LabelFlow flow = {});
    // A new caption in the label's font, colour and flow; the label takes its width.
    void setText(const QString& caption);
    LabelFlow flow() const;
    // The width of its text as measured, in twips: its column's width when written top to bottom.
    float advanceTwips() const;
    void setLeftTwips(float x);
    void setTopTwips(float y);
    void setWidthTwips(float w);
    // Left and top at once: a drag step paints the label once.
    void moveToTwips(TwipsPoint topLeft);

private:
    friend class CardPreview;
    LabelRef(CardPreview* p, int i) : p_(p), i_(i) {}
    CardPreview* p_;
    int i_;
};

// pic1(i): an image box that stretches its picture to its own size.
class PictureRef {
public:
    int index() const { return i_; }
    const QImage& picture() const;
    bool hasPicture() const { return !picture().isNull(); }
    const TwipsRect& twips() const;
    float leftTwips() const { return twips().left; }
    float topTwips() const { return twips().top; }
    float widthTwips() const { return twips().width; }
    float heightTwips() const { return twips().height; }
    QRect pixelRect() const;
    bool isVisible() const;

    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void setPicture(const QImage& image);
    void setTwips(const TwipsRect& r);

private:
    friend class CardPreview;
    PictureRef(CardPreview* p, int i) : p_(p), i_(i) {}
    CardPreview* p_;
    int i_;
};

// Lin1(i): a straight line.
class LineRef {
public:
    int index() const { return i_; }
    TwipsPoint p1() const;
    TwipsPoint p2() const;
    int width() const;      // screen pixels
    int32_t color() const;  // red + 256 x green + 65536 x blue
    bool isVisible() const;

    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void setEnds(TwipsPoint p1, TwipsPoint p2);
    void setPen(int width, int32_t color);

private:
    friend class CardPreview;
    LineRef(CardPreview* p, int i) : p_(p), i_(i) {}
    CardPreview* p_;
    int i_;
};

class CardPreview : public QWidget {
public:
    // The widget covers the whole client area.
    CardPreview(ScreenScale scale, QWidget* parent);
    ~CardPreview() override;

    // Collects the element changes made while it lives and paints what they reach once, when the
    // outermost one ends: a refresh may change every element, and marking them one by one would
    // cost more than painting.
    class Bulk {
    public:
        explicit Bulk(CardPreview& p);
        ~Bulk();
        Bulk(const Bulk&) = delete;
        Bulk& operator=(const Bulk&) = delete;

    private:
        CardPreview& p_;
    };

    ScreenScale scale() const { return scale_; }

    // The card rectangle and the two panels, in twips of the client area.
    QRectF shp0Twips() const { return shp0_; }
    TwipsRect cardRect() const;
    static QRectF shape1Twips() { return {0, 3720, 9445, 2710}; }
    static QRectF shape2Twips() { return {5950, 0, 3500, 3735}; }
    // How far the lower panel stands below its place (twips): the room a card taller than the
    // preview area needs, which the window grows by. The right-hand panel reaches down to it.
    void setRoomGrowth(double twips);
    double roomGrowth() const { return growth_; }
    QRectF lowerPanelTwips() const { return shape1Twips().translated(0, growth_); }
    QRectF rightPanelTwips() const { return shape2Twips().adjusted(0, 0, 0, growth_); }
    // Where strings may show, in pixels of the preview: the client area left of the right-hand
    // panel and above the lower panel. What a string paints beyond is cut off.
    QRect stringsPixels() const;
    // Sizes the card rectangle; its corner stays where it is. Tells onCardSized afterwards.
    void setCardRect(const TwipsRect& card);
    std::function<void()> onCardSized;

    // Element i of each array, made on first need.
    LabelRef label1(int i);
    PictureRef pic1(int i);
    LineRef lin1(int i);
    int label1Count() const { return static_cast<int>(labelBoxes_.size()); }
    int pic1Count() const { return static_cast<int>(picBoxes_.size()); }
    int lin1Count() const { return static_cast<int>(lines_.size()); }

    // What one label is to show: its caption in a font and a colour.
    struct LabelContent {
        int index = 0;
        QString caption;
        QFont font;
        QColor color;
        LabelFlow flow;
    };
    // Gives each label its content, as LabelRef::setContent does one at a time, and returns the
    // advance of each caption in its font, in twips, in the order given (ascending by index). A
    // label that shows the same text in the same font already is not measured again, and the
    // texts of a crowded card are measured at once on the painting threads, which lay them out
    // for the paint that follows at the same time.
    std::vector<float> setLabelContents(const std::vector<LabelContent>& contents);

    // The string or picture a press at `p` goes to: the one the user sees on top there.
    ElementHit elementAt(TwipsPoint p) const;
    // The twips of the middle of the pixel at `pos` (widget pixels): a point takes the element
    // that is drawn on that pixel.
    TwipsPoint twipsAt(QPointF pos) const;

    // A mouse step over the preview. While a button is down every step goes to the element
    // pressed, wherever the pointer is, as a grab by that element would give; otherwise it goes
    // to the element under the pointer.
    struct MouseStep {
        // Lost: the button went up where the preview could not see it (a move or a first press
        // came with the button already up); the step names the element that was pressed.
        enum Kind { Press, Move, Release, Lost } kind = Move;
        ElementHit target;
        TwipsPoint at;  // in twips of the client area
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons buttons;  // held after this step
        Qt::KeyboardModifiers modifiers;
    };
    std::function<void(const MouseStep&)> onMouse;
    // The pointer has left the preview (onto another control or out of the window).
    std::function<void()> onLeave;
    // The element the held button was pressed on; empty while no button is down.
    std::optional<ElementHit> pressedElement() const { return pressed_; }
    // Forgets the pressed element, for a drag ended without its release: the steps that follow
    // go to what is under the pointer.
    void dropPress() { pressed_.reset(); }

    // The element being dragged, by kind and index, while the button is down. What lies below
    // and above it is kept until endDrag(); a change to any other element lets it go, to be
    // painted again where the next steps need it.
    enum class DragLayer { Line, Label, Picture };
    void beginDrag(DragLayer kind, int index);
    void endDrag();
    bool dragLayersKept() const { return dragged_.has_value() && !layersValid_.isEmpty(); }

    // Paints everything again at the next paint, as a resize does; with `keepStrings`, the
    // strings of a crowded card are taken from the images kept of them where those hold.
    void repaintAll(bool keepStrings = false);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    // The held element's release never came: tells onMouse and forgets the element.
    void lostRelease(TwipsPoint at, QMouseEvent* e);

private:
    friend class LabelRef;
    friend class PictureRef;
    friend class LineRef;

    void ensureLabel(int i);
    void ensurePicture(int i);
    void ensureLine(int i);
    // Recomputes the pixels of an element after a change and repaints where it was and is.
    // A label is painted again unless `paint` is false, for a change that alters no pixel.
    void placeLabel(int i, bool paint = true);
    void placePicture(int i);
    void placeLine(int i);
    // Caption, font, colour and flow of Label1(i), sized to the text; `advance` is the text's
    // width in twips in that font (its column's, written top to bottom), `height` its height.
    void setLabelContent(int i, const QString& caption, const QFont& font, const QColor& color, LabelFlow flow,
                         float advance, float height);

    // Marks part of the preview to be painted again. During a refresh, changes are only
    // collected and what they reach is painted once at its end; a refresh that changes nothing
    // paints nothing.
    void changed(const QRegion& r);
    void changedAll();

    // Which part of the stack a paint covers: all of it, the background and what lies below the
    // dragged element, what lies above it, or the dragged element alone.
    enum class Part { All, Below, Above, Dragged };
    struct StackKey {
        DragLayer kind = DragLayer::Line;
        int index = -1;
        friend constexpr auto operator<=>(const StackKey&, const StackKey&) = default;
    };
    void paintScene(QPainter& p, const QRect& area, Part part = Part::All);
    // The indices of kind `kind`, of `n` elements, that a paint of `part` covers.
    std::pair<size_t, size_t> partRange(Part part, DragLayer kind, size_t n) const;
    void paintLine(QPainter& p, const LineElement& l);
    // An element is about to change: the kept layers no longer hold unless it is the dragged one.
    void touched(DragLayer kind, int index);
    // Paints the kept layers where `need` reaches and they do not hold yet.
    void fillDragLayers(const QRegion& need);
    void paintDirtyWithLayers(QPainter& lp);
    // Where the dragged element paints now.
    QRect draggedInk() const;
    void paintLabel(QPainter& p, int i, const QRect& area);
    // The labels of [begin, end) that reach `area`, in index order. On a crowded card whole
    // blocks come from their kept images, painted where they do not hold yet on the painting
    // threads.
    // `meanwhile` runs while the threads paint; returns false when it was not run (no threads).
    bool paintLabels(QPainter& p, const QRect& area, size_t begin, size_t end,
                     const std::function<void()>& meanwhile = {});
    // Whether the labels are painted by blocks.
    bool blocked() const;
    // Label i's pixels change within `r`: its block's image no longer holds there.
    void labelTouched(int i, const QRect& r);
    void paintPicture(QPainter& p, int i);
    // `image` stretched to `size` device pixels, kept for the next paint.
    const QImage* stretched(const QImage& image, QSize size);
    // Whether two images hold the same pixels.
    bool samePicture(const QImage& a, const QImage& b);

    ScreenScale scale_;
    QRectF shp0_{120, 120, 5175, 3150};
    double growth_ = 0;  // twips, see setRoomGrowth
    // Per kind, the hit boxes (the elements' twips and visibility, in drawing order) and beside
    // them how each element looks; element i is entry i of both.
    std::vector<HitBox> labelBoxes_;
    std::vector<LabelLook> labelLooks_;
    std::vector<HitBox> picBoxes_;
    std::vector<PictureLook> picLooks_;
    std::vector<LineElement> lines_;

    QImage layer_;    // what the preview shows
    QRegion dirty_;   // parts of layer_ to paint again
    int bulk_ = 0;    // > 0 while a refresh collects its changes
    QRect bulkArea_;  // what the changes of the refresh under way reach

    struct StretchKey {
        qint64 image;
        int width;
        int height;
        friend bool operator==(const StretchKey&, const StretchKey&) = default;
        friend size_t qHash(const StretchKey& k, size_t seed) { return qHashMulti(seed, k.image, k.width, k.height); }
    };
    QCache<StretchKey, QImage> stretched_;
    std::pair<qint64, qint64> lastCompared_{0, 0};
    bool lastSame_ = false;

    std::optional<ElementHit> pressed_;

    std::unique_ptr<LabelPainters> painters_;  // none on a machine of one core
    // The labels by blocks of consecutive indices, each painted on a transparent image of the
    // preview's size where `valid` says.
    struct LabelBlock {
        QImage image;
        QRegion valid;
    };
    std::vector<LabelBlock> labelBlocks_;
    QImage scratch_[2];      // the parts of blocks that one paint covers
    QImage pictureScratch_;  // the pictures over a crowded card's strings, painted meanwhile

    std::optional<StackKey> dragged_;
    QImage below_;         // the background and what lies below the dragged element
    QImage above_;         // what lies above it, on a transparent ground
    QRegion layersValid_;  // where both hold what they should
};

}  // namespace pomelda
