#pragma once
// What the card preview shows, as the composer reads it, and the progress of a print shown on
// the main window. Reading never creates or moves an element: a print leaves the preview as
// it was.

#include "core/print/composer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <tuple>

namespace pomelda {

class CardPreview;

class PreviewCardView : public CardView {
public:
    explicit PreviewCardView(CardPreview& preview) : preview_(preview) {}

    TwipsRect card() const override;
    ScreenScale screen() const override;
    std::string shownText(int i) const override;
    bool pictureShown(int i) const override;
    TwipsRect pictureBox(int i) const override;
    // Each picture the card shows is sampled once a size for the life of the view (one run),
    // known by its image: a picture changed meanwhile is a new image and is sampled afresh.
    std::shared_ptr<const PixelGrid> picturePixels(int i, int32_t width, int32_t height) override;

private:
    CardPreview& preview_;
    SampledGrids<std::tuple<qint64, int32_t, int32_t>> sampled_;
};

// The progress caption in the main window's lblCount, the busy pointer as an application-wide
// override cursor, and the window's turns. The pointer is given back when the progress ends,
// however the print ended.
//
// The composer offers a turn after every string, line, picture row and card, far more often
// than the window needs one: a turn is taken only when `turnMs` have passed since the last, so
// that the offers cost a clock reading and the window still answers well within a tenth of a
// second.
class WindowProgress : public PrintProgress {
public:
    static constexpr int DefaultTurnMs = 30;

    explicit WindowProgress(QLabel* caption, int turnMs = DefaultTurnMs);
    ~WindowProgress() override;

    void setCaption(const std::string& text) override;
    void setBusy(bool busy) override;
    void processEvents() override;
    // The turns taken so far.
    int turns() const { return turns_; }

private:
    QPointer<QLabel> caption_;
    bool busy_ = false;
    int turnMs_;
    int turns_ = 0;
    QElapsedTimer sinceTurn_;
};

}  // namespace pomelda
