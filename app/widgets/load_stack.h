#pragma once
#include "widgets/load_slot.h"

#include <QStackedWidget>
#include <exception>

class QLabel;

// A page body that shows a spinner while its load runs, then the content the page fills in or the
// failure in words (a centred line, named by the page for its tests).
class LoadStack : public QStackedWidget {
    Q_OBJECT

public:
    explicit LoadStack(const QString& failureName, QWidget* parent = nullptr);

    QLabel* failureLine() const { return failure_; }
    void showLoading();
    // Shows `prefix` and the failure's text.
    void showFailure(const QString& prefix, std::exception_ptr failure);

    // Runs `load` on `slot` for `owner` (see runLoad) with the spinner shown: its answer goes to
    // `show`, which puts its content in view; a failure shows `failurePrefix` and its text.
    template <typename Owner, typename T, typename Show>
    QCoro::Task<LoadOutcome> run(LoadSlot& slot, Owner* owner, QCoro::Task<T> load, Show show, QString failurePrefix)
    {
        showLoading();
        auto running = runLoad(slot, owner, std::move(load), std::move(show),
            [this, failurePrefix](std::exception_ptr failure) { showFailure(failurePrefix, failure); });
        co_return co_await std::move(running);
    }

private:
    QWidget* spinner_;
    QLabel* failure_;
};
