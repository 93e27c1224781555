/*
 * Runs measuring and painting in rounds over a fixed set of threads. measure() or paint() leaves
 * its input in member pointers, round() raises a counter under the mutex, and each worker takes
 * its share, counts itself finished and sleeps again. Shares go by block number modulo the worker
 * count, so a layout that measureShare made is there for paintJob when a job's block is its
 * labels' index divided by LabelBlockSize. Both calls use the same pointers and counters, so only
 * one may be in progress at a time.
 */
#include "widgets/design/label_painters.h"

#include "gui/fonts/fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

namespace pomelda {

// A label's text as one thread laid it out, with the font and text it was laid out for.
struct LabelPainters::Laid {
    QString text;
    QFont font;
    LabelFlow flow;
    QList<QGlyphRun> layout;
    VerticalText vertical;
    bool valid = false;

    // Laid out for a device of `dpi`, which a text written top to bottom is shaped for.
    void layOut(double dpi)
    {
        if (flow.vertical) {
            vertical = layOutVertical(text, font, dpi, flow.uprightNumbers);
        } else {
            layout = layOutText(text, font);
        }
        valid = true;
    }
};

// At least one thread, since shares are taken modulo the worker count.
LabelPainters::LabelPainters(int threads) : threads_(std::max(1, threads)) {}

LabelPainters::~LabelPainters()
{
    {
        // Set under the mutex, so that a worker between testing the condition and falling asleep
        // cannot miss the wake-up.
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
    // Every Worker exists before the first thread starts: run() reads workers_ without the lock,
    // so the vector must not grow afterwards.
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
    // The first round is number 1, so a thread that comes up after it was announced still sees a
    // difference and takes its share.
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || round_ != seen; });
            if (stop_) {
                break;
            }
            seen = round_;
        }
        // Read without the lock: the pointers are set before the round is announced and stay until
        // every worker has finished.
        if (measures_) {
            measureShare(worker, w);
        } else {
            for (Job& job : *jobs_) {
                if (job.block % workers_.size() == w) {
                    paintJob(worker, job);
                }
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

void LabelPainters::paintJob(Worker& worker, Job& job)
{
    const std::vector<LabelLook>& looks = *looks_;
    if (worker.laid.size() < looks.size()) {
        worker.laid.resize(looks.size());
    }
    QPainter p(job.image);
    p.setClipRect(job.area);
    // Source mode overwrites the old pixels with transparency; drawn over them, a transparent fill
    // would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(job.area, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const int i : job.labels) {
        const LabelLook& look = looks[static_cast<size_t>(i)];
        Laid& laid = worker.laid[static_cast<size_t>(i)];
        if (!laid.valid || laid.text != look.text || laid.font != look.font || laid.flow != look.flow) {
            laid.text = look.text;
            laid.font = look.font;
            laid.flow = look.flow;
            laid.layOut(look.dpi);
        }
        p.setPen(look.color);
        if (laid.flow.vertical) {
            drawVertical(p, look.pixels.topLeft(), laid.vertical);
        } else {
            drawLaidOutText(p, look.pixels.topLeft(), laid.layout, job.area);
        }
    }
}

void LabelPainters::measureShare(Worker& worker, size_t w)
{
    // Nothing is painted on this image; it only carries the resolution to measure at.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(dpm_.x());
    device.setDotsPerMeterY(dpm_.y());
    for (Measure& m : *measures_) {
        // With 4 workers, index 5000 is in block 2 (5000 / 2048) and belongs to worker 2.
        if ((static_cast<size_t>(m.index) / LabelBlockSize) % workers_.size() != w) {
            continue;
        }
        const QFont face = withInstalledFace(m.font);
        const QSizeF size = labelTextSize(m.text, m.font, m.flow, &device);
        m.advance = size.width();
        m.height = size.height();
        m.realised = QFontInfo(face).pointSizeF();
        if (worker.laid.size() <= static_cast<size_t>(m.index)) {
            worker.laid.resize(static_cast<size_t>(m.index) + 1);
        }
        Laid& laid = worker.laid[static_cast<size_t>(m.index)];
        laid.text = m.text;
        laid.font = m.font;
        laid.flow = m.flow;
        laid.layOut(device.logicalDpiY());
    }
}

void LabelPainters::round(const std::function<void()>& meanwhile)
{
    if (workers_.empty()) {
        start();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reset in the same locked step that announces the round, before any worker can count
        // itself finished for it.
        finished_ = 0;
        ++round_;
    }
    wake_.notify_all();
    if (meanwhile) {
        meanwhile();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is tested before sleeping, so workers that finished during `meanwhile` are not
    // waited for in vain.
    done_.wait(lock, [&] { return finished_ == workers_.size(); });
}

void LabelPainters::measure(std::vector<Measure>& items, QPoint dotsPerMeter)
{
    if (items.empty()) {
        return;
    }
    measures_ = &items;
    dpm_ = dotsPerMeter;
    round();
    // run() measures whenever this is set, so a later paint() relies on it being null.
    measures_ = nullptr;
}

void LabelPainters::paint(const std::vector<LabelLook>& looks, std::vector<Job>& jobs,
                          const std::function<void()>& meanwhile)
{
    if (jobs.empty()) {
        // Without jobs no thread is woken, but the caller's own work still runs.
        if (meanwhile) {
            meanwhile();
        }
        return;
    }
    looks_ = &looks;
    jobs_ = &jobs;
    round(meanwhile);
    looks_ = nullptr;
    jobs_ = nullptr;
}

}  // namespace pomelda
