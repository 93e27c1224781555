#pragma once
// The pixels of a picture as the screen shows it: the rasteriser's sampling surface, shared by
// every card of a run that prints the same picture at the same size.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace pomelda {

// Light grey, the one colour the rasteriser leaves out.
inline constexpr int32_t LightGrey = 192 + 256 * 192 + 65536 * 192;

struct PixelGrid {
    PixelGrid() = default;
    PixelGrid(int32_t w, int32_t h, std::vector<int32_t> c) : width(w), height(h), colors(std::move(c)) {}

    int32_t width = 0;
    int32_t height = 0;
    // Colour values (red + 256 x green + 65536 x blue), row by row: what the card shows.
    std::vector<int32_t> colors;
    // Where the card shows what lies below the picture (its transparent parts), row by row; empty
    // when the picture covers every pixel. The colour there is the card's own, for the trace.
    std::vector<bool> clear;
    // The picture's box was larger than can be sampled: the grid holds only its top-left part.
    bool cut = false;

    int32_t at(int32_t x, int32_t y) const { return colors[index(x, y)]; }
    bool clearAt(int32_t x, int32_t y) const { return !clear.empty() && clear[index(x, y)]; }
    // Whether the pixel prints: neither light grey nor a place where the card shows through.
    bool drawnAt(int32_t x, int32_t y) const { return at(x, y) != LightGrey && !clearAt(x, y); }

private:
    size_t index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + x; }
};

// The grids a run has sampled, by what they show. Beyond 256 MB of pixels they are let go all at
// once and the run samples afresh, so that a run of many large pictures stays within a bound.
template <typename Key>
class SampledGrids {
public:
    explicit SampledGrids(size_t maxBytes = size_t(256) << 20) : maxBytes_(maxBytes) {}

    template <typename Sample>
    std::shared_ptr<const PixelGrid> get(const Key& key, Sample sample)
    {
        if (const auto known = grids_.find(key); known != grids_.end()) {
            return known->second;
        }
        auto grid = std::make_shared<const PixelGrid>(sample());
        const size_t bytes = grid->colors.size() * sizeof(int32_t) + grid->clear.size() / 8;
        if (bytes_ + bytes > maxBytes_) {
            grids_.clear();
            bytes_ = 0;
        }
        bytes_ += bytes;
        grids_.emplace(key, grid);
        return grid;
    }

private:
    size_t maxBytes_;
    std::map<Key, std::shared_ptr<const PixelGrid>> grids_;
    size_t bytes_ = 0;
};

}  // namespace pomelda
