#pragma once
// Running coroutines to their end inside a test, and small widget helpers.
#include "api/api_exception.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class ApiClient;
class QDialog;
class QToolButton;
class Sparkline;
class TextField;

namespace test {

// Runs the event loop until the task ends (at most `timeoutMs`) and returns its
// value; an exception of the task is re-raised here.
template <typename T> T await(QCoro::Task<T> task, int timeoutMs = 10000)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, std::optional<T>* v, std::exception_ptr* e, bool* d) -> QCoro::Task<void> {
        try {
            v->emplace(co_await std::move(t));
        } catch (...) {
            *e = std::current_exception();
        }
        *d = true;
    };
    auto running = runner(std::move(task), &value, &error, &done);
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!done)
        throw std::runtime_error("test::await timed out");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

// `prefix` followed by `n` ("c" + 7 → "c7"). A literal added to a std::string on its left makes GCC 12
// at -O3 warn of an overflow that cannot happen; appending does not.
inline std::string numbered(std::string_view prefix, long long n)
{
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

inline void await(QCoro::Task<void> task, int timeoutMs = 10000)
{
    auto wrap = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    await(wrap(std::move(task)), timeoutMs);
}

// The exception a task ends with (null when it succeeded).
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task, int timeoutMs = 10000)
{
    try {
        await(std::move(task), timeoutMs);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The ApiException a task ends with; fails the test's expectations when another.
template <typename T> std::optional<ApiException> apiFailureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const ApiException& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Runs the event loop until `client` has no request open (ApiClient::openRequests), nothing runs on the thread pool
// (where answers are decoded) and the events they posted have run: an answer that was coming has then been read and
// applied or dropped. A test that proves something did not happen waits for this (after the request it expects was
// recorded, or a held answer was released), then asserts. False on timeout.
[[nodiscard]] bool settle(const ApiClient* client, int timeoutMs = 10000);

// The requests `client` has sent and has no answer to yet, once the events posted so far have run (a
// load a call starts is then on its way). For proving that nothing was sent while a held request waits.
int requestsInFlight(const ApiClient* client);

// Counts the answers a client has read (ApiClient::answerRead) from the moment it is made. A test that proves a late
// answer is dropped releases the held answer, waits here until the client has read it, then asserts.
class AnswerWatch {
public:
    explicit AnswerWatch(const ApiClient* client);
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;
    int read() const { return *read_; }
    // Waits until `count` answers were read since the watch began and the client has settled.
    [[nodiscard]] bool waitFor(int count, int timeoutMs = 10000) const;

private:
    const ApiClient* client_;
    std::shared_ptr<int> read_ = std::make_shared<int>(0);
    QMetaObject::Connection connection_;
};

// The visible dialog whose window title is `title`, or null.
QDialog* shownDialog(const QString& title);
// The first visible tool button below `root` whose tooltip is `tip`, or null.
QToolButton* toolButton(QWidget* root, const QString& tip);
// The first visible button whose text is `text` (ampersands ignored).
QAbstractButton* button(QWidget* root, const QString& text);
// The text field below `root` labelled `label`.
TextField* field(QWidget* root, const QString& label);
// Whether any visible label, selectable text or button below `root` shows exactly `text` (or contains it, with
// `contains`).
bool showsText(QWidget* root, const QString& text, bool contains = false);
// All visible texts below `root` (labels, selectable texts and buttons), for failure messages.
QStringList visibleTexts(QWidget* root);
// Whether a press on `b` would click it: it is enabled and its press guard is not held (a busy button
// stays enabled, to keep the focus, and takes no press).
bool takesPress(QAbstractButton* b);
// A double click at `pos` of `w` (its centre when null) as the window system delivers one: press, release,
// press and double click, release.
void doubleClick(QWidget* w, QPoint pos = {});
// The first and last pixel columns of `chart` in which its line is drawn (-1 for none).
std::pair<int, int> drawnColumns(Sparkline* chart);
// The refusal a dialog shows under its fields (its "dialogError"), or empty while it shows none.
QString dialogError(QWidget* dialog);

} // namespace test
