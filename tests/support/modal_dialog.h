#pragma once
// Answering a modal dialog from a test: the dialog's own event loop runs `act` once the dialog
// is the active modal widget; whatever `act` leaves open is then closed as by 中止, so that a
// failed check never leaves the test waiting on the dialog. The answer waits for one dialog for
// as long as it lives, and acts at most once.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace pomelda::test {

class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QDialog&)> act) : act_(std::move(act))
    {
        QObject::connect(timer_.get(), &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) {
                return;
            }
            timer_->stop();
            acted_ = true;
            act_(*d);
            if (d->isVisible()) {
                d->reject();
            }
        });
        timer_->start(5);
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // Whether a dialog came and was answered.
    bool acted() const { return acted_; }

private:
    std::function<void(QDialog&)> act_;
    std::unique_ptr<QTimer> timer_ = std::make_unique<QTimer>();
    bool acted_ = false;
};

}  // namespace pomelda::test
