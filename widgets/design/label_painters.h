#pragma once
// Measures and paints many string labels at once on a few threads of their own. Drawing text
// costs a few microseconds a label however small the area it reaches, and a card may hold tens
// of thousands of labels stacked over each other, so a crowded card is measured and painted on
// these threads. Qt makes font engines one at a time and each thread needs its own, so the
// threads make theirs while they measure, at the refresh, and the first paint finds them.
//
// The preview cuts its labels into blocks of consecutive indices, each kept painted on a
// transparent image of its own; these threads paint the blocks' images, each block always by the
// same thread, and the preview lays them over each other in index order, so the stacking is the
// one a single pass would give. Each thread lays out a label's text once (in its own font
// engines, which are the thread's own in Qt) and keeps it until the text or the font changes.

#include "core/design/hit_test.h"
#include "widgets/design/preview_elements.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QPainter;

namespace pomelda {

// Consecutive labels painted as one block: each block always by the same thread.
inline constexpr size_t LabelBlockSize = 2048;

class LabelPainters {
public:
    // One image's worth of work: paint `labels` (indices into the looks, ascending) into
    // `image` within `area`, which is first cleared to transparent. Jobs of one call go to
    // different images.
    struct Job {
        size_t block = 0;  // jobs of one block always go to the same thread
        QImage* image = nullptr;
        QRect area;
        std::vector<int> labels;
    };

    // `threads` painting threads; none are started before the first paint.
    explicit LabelPainters(int threads);
    ~LabelPainters();
    LabelPainters(const LabelPainters&) = delete;
    LabelPainters& operator=(const LabelPainters&) = delete;

    // Runs the jobs and returns when all of them are done; `meanwhile`, when given, runs on the
    // calling thread while the jobs run.
    void paint(const std::vector<LabelLook>& looks, std::vector<Job>& jobs,
               const std::function<void()>& meanwhile = {});

    // A label's text to measure, as the preview measures it, with the results: its advance and
    // height in pixels of a device of `dotsPerMeter`, and the point size its font is realised at.
    struct Measure {
        int index;
        QString text;
        QFont font;
        LabelFlow flow;
        qreal advance = 0;
        qreal height = 0;
        qreal realised = 0;
    };
    // Measures the texts (ascending by index), each on the thread of its block, which lays it
    // out at the same time; returns when all are measured. A refresh of a crowded card measures
    // this way, so that the threads' own font engines are made once, all of them at the refresh.
    void measure(std::vector<Measure>& items, QPoint dotsPerMeter);

private:
    struct Laid;
    struct Worker {
        std::thread thread;
        std::vector<Laid> laid;  // by label index: the text as this thread laid it out
    };

    void start();
    void run(size_t w);
    void paintJob(Worker& worker, Job& job);
    void measureShare(Worker& worker, size_t w);
    // Runs one round: every worker takes its share, then this returns.
    void round(const std::function<void()>& meanwhile = {});

    int threads_;
    std::vector<std::unique_ptr<Worker>> workers_;

    // The jobs every worker takes its share from, and the handshake around them.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    unsigned long round_ = 0;
    size_t finished_ = 0;
    bool stop_ = false;
    const std::vector<LabelLook>* looks_ = nullptr;
    std::vector<Job>* jobs_ = nullptr;
    std::vector<Measure>* measures_ = nullptr;
    QPoint dpm_;
};

}  // namespace pomelda
