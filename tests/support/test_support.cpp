/*
 * Helpers that let a test wait for an ApiClient to go quiet and find widgets by what they show.
 * `drain` is the one waiting loop: `settle` runs it with open requests counted, and
 * `AnswerWatch::waitFor` runs it without them after first counting `answerRead` signals through a
 * counter shared with its connection. The widget finders walk `findChildren` below a root and
 * return the first match or null, and `button` and `visibleTexts` drop ampersands before
 * comparing.
 */
#include "test_support.h"

#include "api/api_client.h"
#include "api/decode_off_thread.h"
#include "widgets/press_guard.h"
#include "widgets/selectable_text.h"
#include "widgets/sparkline.h"
#include "widgets/text_field.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QImage>
#include <QThreadPool>
#include <QToolButton>
#include <cstdlib>

namespace test {

// Waits until nothing runs on the thread pool (where answers are decoded) and the events posted
// meanwhile have run, twice in a row: a decode that ends posts its result before its thread counts
// as idle, and an applied answer may start the next decode.
static bool drain(const ApiClient* client, bool withReplies, const QDeadlineTimer& deadline)
{
    // `withReplies` is false when coming from `AnswerWatch`, because the answer it waited for has
    // already been read.
    const auto idle = [client, withReplies] {
        return QThreadPool::globalInstance()->activeThreadCount() == 0 && fleetThread()->activeThreadCount() == 0
            && (!withReplies || client->openRequests() == 0);
    };
    // `quiet` counts idle checks in a row, each made after posted events have run; any check that
    // finds work resets it to zero. Every wait draws on the one deadline, clamped at zero so a
    // negative remaining time is never passed on.
    for (int quiet = 0; quiet < 2;) {
        if (!QTest::qWaitFor(idle, int(qMax<qint64>(0, deadline.remainingTime()))))
            return false;
        // Delivering posted events first lets a finished decode's result, and any decode it
        // starts, show up before idleness is checked again.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quiet = idle() ? quiet + 1 : 0;
    }
    return true;
}

int requestsInFlight(const ApiClient* client)
{
    // Running posted events first counts a load that a call has queued but not yet sent.
    QCoreApplication::sendPostedEvents();
    return client->openRequests();
}

AnswerWatch::AnswerWatch(const ApiClient* client)
    : client_(client)
{
    // The lambda holds its own copy of the shared pointer, so the counter stays alive for as long
    // as the connection keeps the lambda.
    connection_ = QObject::connect(client, &ApiClient::answerRead, [read = read_] { ++*read; });
}

AnswerWatch::~AnswerWatch()
{
    // After this, answers the client reads no longer touch the counter.
    QObject::disconnect(connection_);
}

bool AnswerWatch::waitFor(int count, int timeoutMs) const
{
    // The deadline starts before the first wait, so counting and draining share one budget: with
    // 10000 ms and 3000 spent reaching the count, `drain` gets 7000.
    const QDeadlineTimer deadline(timeoutMs);
    if (!QTest::qWaitFor([this, count] { return *read_ >= count; }, timeoutMs))
        return false;
    return drain(client_, false, deadline);
}

bool settle(const ApiClient* client, int timeoutMs)
{
    return drain(client, true, QDeadlineTimer(timeoutMs));
}

// Every ampersand is removed, so "&Retry" compares equal to "Retry".
static QString plain(QString s)
{
    return s.remove(QLatin1Char('&'));
}

QDialog* shownDialog(const QString& title)
{
    // Only top-level widgets are searched, and the title must match exactly.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    return nullptr;
}

QToolButton* toolButton(QWidget* root, const QString& tip)
{
    // `isVisible` here requires the button to be really shown, while `button` uses
    // `isVisibleTo(root)`, which also works when `root` itself is hidden.
    for (QToolButton* b : root->findChildren<QToolButton*>())
        if (b->isVisible() && b->toolTip() == tip)
            return b;
    return nullptr;
}

QAbstractButton* button(QWidget* root, const QString& text)
{
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(root) && plain(b->text()) == text)
            return b;
    return nullptr;
}

TextField* field(QWidget* root, const QString& label)
{
    // Visibility is not checked; the first field with that label wins.
    for (TextField* f : root->findChildren<TextField*>())
        if (f->label() == label)
            return f;
    return nullptr;
}

// Texts come in a fixed order (labels, selectable texts, then buttons) and duplicates are kept.
QStringList visibleTexts(QWidget* root)
{
    QStringList out;
    for (auto* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root))
            out << l->text();
    for (auto* t : root->findChildren<SelectableText*>())
        if (t->isVisibleTo(root))
            out << t->text();
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(root))
            out << plain(b->text());
    return out;
}

std::pair<int, int> drawnColumns(Sparkline* chart)
{
    const QImage image = chart->grab().toImage();
    const QColor lineColor = chart->lineColor();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as the line when its channel differences sum below 60, so antialiased
            // edges match: a line of (200,50,50) and a pixel of (180,60,40) differ by 40. `break`
            // moves on to the next column after the first hit; alpha is ignored.
            if (std::abs(c.red() - lineColor.red()) + std::abs(c.green() - lineColor.green())
                    + std::abs(c.blue() - lineColor.blue())
                < 60) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    return {first, last};
}

QString dialogError(QWidget* dialog)
{
    // The error widget is found by object name, and it may be a label or a selectable text.
    auto* shown = dialog->findChild<QWidget*>(QStringLiteral("dialogError"));
    if (!shown || !shown->isVisibleTo(dialog))
        return {};
    if (auto* label = qobject_cast<QLabel*>(shown))
        return label->text();
    if (auto* text = qobject_cast<SelectableText*>(shown))
        return text->text();
    return {};
}

bool takesPress(QAbstractButton* b)
{
    return b->isEnabled() && !PressGuard::of(b)->isHeld() && !PressGuard::isHandedOn(b);
}

void doubleClick(QWidget* w, QPoint pos)
{
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

// With `contains` the text may be a substring of a shown text; otherwise it must equal one whole
// text.
bool showsText(QWidget* root, const QString& text, bool contains)
{
    for (const auto& t : visibleTexts(root))
        if (contains ? t.contains(text) : t == text)
            return true;
    return false;
}

} // namespace test
