#include "gui/print/print_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <atomic>

namespace pomelda {

bool runBeside(const std::function<void()>& work)
{
    std::atomic<bool> threw{false};
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            threw = true;
        }
    };
    std::unique_ptr<QThread> thread(QThread::create(guarded));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // No thread could be made: the print runs here, and the window waits for it.
        guarded();
        return !threw;
    }
    loop.exec();
    // A loop that ended early (the application told to quit) still waits for the print, and
    // keeps answering what the print asks of this thread meanwhile.
    while (!thread->wait(QDeadlineTimer(10))) {
        QCoreApplication::processEvents();
    }
    return !threw;
}

WindowThreadPlatform::WindowThreadPlatform(Platform& target) : target_(target), context_(std::make_unique<QObject>()) {}

WindowThreadPlatform::~WindowThreadPlatform() = default;

void WindowThreadPlatform::onWindowThread(const std::function<void()>& call)
{
    if (QThread::currentThread() == context_->thread()) {
        call();
    } else {
        QMetaObject::invokeMethod(context_.get(), call, Qt::BlockingQueuedConnection);
    }
}

void WindowThreadPlatform::msgBox(const std::string& text)
{
    onWindowThread([&] { target_.msgBox(text); });
}

bool WindowThreadPlatform::askYesNo(const std::string& text)
{
    bool yes = false;
    onWindowThread([&] { yes = target_.askYesNo(text); });
    return yes;
}

Platform::Answer WindowThreadPlatform::askYesNoOrCancel(const std::string& text)
{
    Answer a = Answer::Cancel;
    onWindowThread([&] { a = target_.askYesNoOrCancel(text); });
    return a;
}

void WindowThreadPlatform::endProgram()
{
    onWindowThread([&] { target_.endProgram(); });
}

}  // namespace pomelda
