#pragma once
// The card preview: the background of the main window's client area with the two panels, the
// card rectangle Shp0 and the elements that show the items (Label1 for strings, pic1 for
// pictures, Lin1 for lines). Element i shows item i of its kind; elements are made on first need
// and never destroyed. Geometry is kept in twips of the client area.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "widgets/design/preview_elements.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace pomelda {

class CardPreview : public QWidget {
public:
    // `st` is the model the preview shows; the widget covers the whole client area.
    CardPreview(State& st, ScreenScale scale, QWidget* parent);

    ScreenScale scale() const { return scale_; }

    // The card rectangle and the two panels, in twips of the client area.
    QRectF shp0Twips() const { return shp0_; }
    TwipsRect cardRect() const;
    static QRectF shape1Twips() { return {0, 3720, 9445, 2710}; }
    static QRectF shape2Twips() { return {5950, 0, 3500, 3735}; }
    // Sizes the card rectangle; its corner stays where it is.
    void setCardRect(const TwipsRect& card);

    // The refresh of each kind of item, from the model.
    void showStrings();
    void showPictures();
    void showLines();
    // Hides the elements of the items that were in the model before it was emptied.
    void hideItems(int numStr, int numPic, int numLin);

    // A straight-line element Lin1(i), painted by the preview; geometry in twips.
    struct LineElement {
        QPointF p1;
        QPointF p2;
        int width = 1;      // screen pixels
        int32_t color = 0;  // red + 256 x green + 65536 x blue
        bool visible = false;
    };
    // Element i of each array, made on first need.
    PreviewLabel* label1(int i);
    PreviewImage* pic1(int i);
    LineElement& lin1(int i);
    int label1Count() const { return static_cast<int>(label1_.size()); }
    int pic1Count() const { return static_cast<int>(pic1_.size()); }
    int lin1Count() const { return static_cast<int>(lin1_.size()); }

    // The measuring font, as the last measured item left it.
    const QFont& measureFont() const { return measureFont_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Loads picture `name` (relative to the program's folder) into pic1(i), the way a refresh
    // handles a missing or unreadable file.
    void loadPicture1(int i, const std::string& name);

    State& st_;
    ScreenScale scale_;
    QRectF shp0_{120, 120, 5175, 3150};
    std::vector<PreviewLabel*> label1_;
    std::vector<PreviewImage*> pic1_;
    std::vector<LineElement> lin1_;
    QFont measureFont_;
};

}  // namespace pomelda
