#pragma once
// The card as a full refresh shows the model, for a print without the window (the batch output)
// and for tests: the card from the sheet's card size, every string by its caption, every picture
// not deleted in its own box.

#include "core/print/composer.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace pomelda {

class ModelCardView : public CardView {
public:
    // The pixels of a picture item stretched to `width` x `height` screen pixels. Without one a
    // picture has no pixels and prints nothing. It is asked once for each file name and size
    // during the life of the view (one run), whatever the number of cards and items (again only
    // once the run's grids pass 256 MB and are let go).
    using PixelSource = std::function<PixelGrid(const PicItem& item, int32_t width, int32_t height)>;

    // The view of the face `side` of the card, whichever face the document shows.
    explicit ModelCardView(const State& st, ScreenScale screen = {}, PixelSource pixels = {}, Side side = Side::Front);

    TwipsRect card() const override;
    ScreenScale screen() const override { return screen_; }
    // The caption; a deleted string shows nothing.
    std::string shownText(int i) const override;
    bool pictureShown(int i) const override;
    TwipsRect pictureBox(int i) const override;
    std::shared_ptr<const PixelGrid> picturePixels(int i, int32_t width, int32_t height) override;

private:
    const Face& face() const { return faceOf(st_, side_); }

    const State& st_;
    Side side_;
    ScreenScale screen_;
    PixelSource pixels_;
    SampledGrids<std::tuple<std::string, int32_t, int32_t>> sampled_;
};

}  // namespace pomelda
