#pragma once
// What the card preview shows, as the composer reads it, and the progress of a print shown on
// the main window. Reading never creates or moves an element: a print leaves the preview as
// it was.

#include "core/print/composer.h"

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
// override cursor, and the pending events processed on request. The pointer is given back when
// the progress ends, however the print ended.
class WindowProgress : public PrintProgress {
public:
    explicit WindowProgress(QLabel* caption) : caption_(caption) {}
    ~WindowProgress() override;

    void setCaption(const std::string& text) override;
    void setBusy(bool busy) override;
    void processEvents() override;

private:
    QPointer<QLabel> caption_;
    bool busy_ = false;
};

}  // namespace pomelda
