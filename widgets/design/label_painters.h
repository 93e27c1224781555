#pragma once
// Paints many string labels at once on a few threads of their own. Drawing text costs a few
// microseconds a label however small the area it reaches, and a card may hold tens of thousands
// of labels stacked over each other, so the preview hands the painting of a crowded area to
// these threads.
//
// The labels are cut into blocks of consecutive indices; each block is painted on a transparent
// image of its own by the thread that always takes that block, and the blocks are then laid
// over the target in index order, so the stacking is the one a single pass would give. Each
// thread lays out a label's text once (in its own font engines, which are the thread's own in
// Qt) and keeps it until the text or the font changes.

#include "core/design/hit_test.h"
#include "widgets/design/preview_elements.h"

#include <QImage>
#include <QRect>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QPainter;

namespace pomelda {

class LabelPainters {
public:
    // Fewer labels than this in an area are painted quicker on the calling thread.
    static constexpr size_t MinLabels = 512;

    // `threads` painting threads; none are started before the first paint.
    explicit LabelPainters(int threads);
    ~LabelPainters();
    LabelPainters(const LabelPainters&) = delete;
    LabelPainters& operator=(const LabelPainters&) = delete;

    // Paints, in index order, the labels `todo` (indices into `looks`, ascending) over what
    // `p` has drawn within `area` (device-independent pixels of `p`'s device, which is an image
    // of `dpr` and `dotsPerMeter`). Returns when all of them are painted.
    void paint(QPainter& p, const QRect& area, const std::vector<LabelLook>& looks, const std::vector<int>& todo,
               qreal dpr, QPoint dotsPerMeter);

private:
    struct Laid;
    struct Block {
        std::vector<int> labels;
        QImage image;
    };
    struct Worker {
        std::thread thread;
        std::vector<Laid> laid;  // by label index: the text as this thread laid it out
    };

    void start();
    void run(size_t w);
    void paintBlock(Worker& worker, Block& block);

    int threads_;
    std::vector<std::unique_ptr<Worker>> workers_;

    // The job every worker takes its blocks from, and the handshake around it.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    unsigned long job_ = 0;
    size_t finished_ = 0;
    bool stop_ = false;
    const std::vector<LabelLook>* looks_ = nullptr;
    std::vector<Block> blocks_;
    QRect area_;
    qreal dpr_ = 1;
    QPoint dpm_;
};

}  // namespace pomelda
