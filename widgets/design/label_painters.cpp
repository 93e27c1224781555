#include "widgets/design/label_painters.h"

#include <QPainter>

namespace pomelda {
namespace {

// Consecutive labels painted by one thread on one image. Blocks keep their thread from paint to
// paint, so each label is laid out by one thread only.
constexpr size_t BlockSize = 2048;

}  // namespace

// A label's text as one thread laid it out, with the font and text it was laid out for.
struct LabelPainters::Laid {
    QString text;
    QFont font;
    QList<QGlyphRun> layout;
    bool valid = false;
};

LabelPainters::LabelPainters(int threads) : threads_(std::max(1, threads)) {}

LabelPainters::~LabelPainters()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) {
        w->thread.join();
    }
}

void LabelPainters::start()
{
    for (int k = 0; k < threads_; ++k) {
        workers_.push_back(std::make_unique<Worker>());
    }
    for (size_t k = 0; k < workers_.size(); ++k) {
        workers_[k]->thread = std::thread([this, k] { run(k); });
    }
}

void LabelPainters::run(size_t w)
{
    Worker& worker = *workers_[w];
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || job_ != seen; });
            if (stop_) {
                break;
            }
            seen = job_;
        }
        for (size_t b = w; b < blocks_.size(); b += workers_.size()) {
            if (!blocks_[b].labels.empty()) {
                paintBlock(worker, blocks_[b]);
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (++finished_ == workers_.size()) {
                done_.notify_one();
            }
        }
    }
    // Fonts and laid-out texts belong to this thread's font engines: they go with it.
    worker.laid.clear();
}

void LabelPainters::paintBlock(Worker& worker, Block& block)
{
    const std::vector<LabelLook>& looks = *looks_;
    if (worker.laid.size() < looks.size()) {
        worker.laid.resize(looks.size());
    }
    block.image = QImage((QSizeF(area_.size()) * dpr_).toSize(), QImage::Format_ARGB32_Premultiplied);
    block.image.setDevicePixelRatio(dpr_);
    block.image.setDotsPerMeterX(dpm_.x());
    block.image.setDotsPerMeterY(dpm_.y());
    block.image.fill(Qt::transparent);
    QPainter p(&block.image);
    p.translate(-area_.topLeft());
    for (const int i : block.labels) {
        const LabelLook& look = looks[static_cast<size_t>(i)];
        Laid& laid = worker.laid[static_cast<size_t>(i)];
        if (!laid.valid || laid.text != look.text || laid.font != look.font) {
            laid.text = look.text;
            laid.font = look.font;
            laid.layout = layOutText(look.text, laid.font);
            laid.valid = true;
        }
        p.setPen(look.color);
        drawLaidOutText(p, look.pixels.topLeft(), laid.layout, area_);
    }
}

void LabelPainters::paint(QPainter& p, const QRect& area, const std::vector<LabelLook>& looks,
                          const std::vector<int>& todo, qreal dpr, QPoint dotsPerMeter)
{
    if (todo.empty() || area.isEmpty()) {
        return;
    }
    if (workers_.empty()) {
        start();
    }
    blocks_.clear();
    blocks_.resize(static_cast<size_t>(todo.back()) / BlockSize + 1);
    for (const int i : todo) {
        blocks_[static_cast<size_t>(i) / BlockSize].labels.push_back(i);
    }
    looks_ = &looks;
    area_ = area;
    dpr_ = dpr;
    dpm_ = dotsPerMeter;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = 0;
        ++job_;
    }
    wake_.notify_all();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return finished_ == workers_.size(); });
    }
    for (const Block& b : blocks_) {
        if (!b.labels.empty()) {
            p.drawImage(QPointF(area.topLeft()), b.image);
        }
    }
    blocks_.clear();
    looks_ = nullptr;
}

}  // namespace pomelda
