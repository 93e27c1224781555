#pragma once
// A print on a thread of its own, beside the window's thread, which keeps turning its event loop
// all through the print: the window answers at once however long the print takes, even while
// Qt's PDF writer compresses a crowded page in one call at the end of a document.
//
// The print's thread reads only what it was given (a copy of the document and a picture of the
// card as it stood when the print started) and paints only on the printer. What it has to show
// goes to the window's thread: captions through relays, which keep only the newest text, and
// message boxes through a desktop that asks the window's thread and waits for the answer.

#include "core/base/platform.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace pomelda {

// Runs `work` on a thread of its own and returns once it has ended, the calling thread's event
// loop turning all the while. False when `work` ended by an exception, which never leaves its
// thread. When no thread can be started (no memory for one) `work` runs here instead.
bool runBeside(const std::function<void()>& work);

// The desktop of a print's thread: its messages and questions are shown by `target` on the
// window's thread, and the print waits for them to be answered. Made on the window's thread.
class WindowThreadPlatform : public Platform {
public:
    explicit WindowThreadPlatform(Platform& target);
    ~WindowThreadPlatform() override;
    void msgBox(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    Answer askYesNoOrCancel(const std::string& text) override;
    void endProgram() override;

private:
    // Runs `call` on the window's thread and waits for it.
    void onWindowThread(const std::function<void()>& call);

    Platform& target_;
    std::unique_ptr<QObject> context_;
};

// The newest value of one caption (or the busy pointer), handed from a print's thread to the
// window's: set() keeps only the newest value, and the window shows it at its next turn, in order
// with whatever else the print has asked of the window's thread. Made on the window's thread,
// which also calls flush() once the print has ended.
template <class T>
class Relay {
public:
    explicit Relay(std::function<void(const T&)> show) : show_(std::move(show)), context_(std::make_unique<QObject>())
    {
    }

    // From any thread.
    void set(const T& value)
    {
        bool post = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            post = !waiting_;
            waiting_ = value;
        }
        if (post) {
            QMetaObject::invokeMethod(
                context_.get(), [this] { flush(); }, Qt::QueuedConnection);
        }
    }

    // On the window's thread: shows a value still waiting. The relay's pending turns go with it.
    void flush()
    {
        std::optional<T> value;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            value.swap(waiting_);
        }
        if (value && show_) {
            show_(*value);
        }
    }

private:
    std::function<void(const T&)> show_;
    std::unique_ptr<QObject> context_;
    std::mutex lock_;
    std::optional<T> waiting_;
};

}  // namespace pomelda
