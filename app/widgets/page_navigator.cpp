/*
 * Keeps a stack of pages over a root page at index 0 and passes results back to whoever pushed
 * them. push parents a result carrier to each new page and suspends until pop fills in and signals
 * that carrier, or the page is destroyed. Focus that was inside the page being covered is recorded
 * in coveredFocus_ and given back when the page over it pops. Leave guards ride on each page as a
 * child object. back and mayLeaveAll ask those guards before leaving, and asking_ keeps a second
 * question from starting while one is open.
 */
#include "widgets/page_navigator.h"

#include "api/end_waiter.h"
#include "api/run_detached.h"
#include "widgets/focus_keeper.h"
#include "widgets/page_result_carrier.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

namespace page_navigator {
// Holds a page's leave guard as the page's child, so that it goes with the page.
class LeaveGuardHolder : public QObject {
public:
    // As a child of the page, the holder is destroyed with the page, so a guard never outlives its
    // page.
    LeaveGuardHolder(QObject* page, PageNavigator::LeaveGuard guard)
        : QObject(page)
        , guard(std::move(guard))
    {
    }
    PageNavigator::LeaveGuard guard;
};
} // namespace page_navigator

using page_navigator::LeaveGuardHolder;

PageNavigator::PageNavigator(QWidget* root, QWidget* parent)
    : QStackedWidget(parent)
{
    addWidget(root);
    // Esc and Alt+Left both go back. WidgetWithChildrenShortcut makes them fire only while focus
    // is inside the navigator.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Esc closes the innermost thing only: an open menu or drop-down list, not the page under it.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else
                back();
        });
    }
}

PageNavigator* PageNavigator::of(const QWidget* widget)
{
    // The search starts at the parent, so a navigator passed in finds the navigator around it, not
    // itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<PageNavigator*>(w))
            return navigator;
    }
    return nullptr;
}

QCoro::Task<QVariant> PageNavigator::push(QWidget* page)
{
    auto* carrier = new PageResultCarrier;
    // pending_ maps the page to its carrier, and pop finds the carrier through it.
    carrier->setParent(page); // destroyed with the page, which resumes the waiter too
    pending_.insert(page, carrier);
    // Entries whose page has gone are dropped before a new one is added, so the list does not keep
    // dead entries.
    coveredFocus_.removeIf([](const CoveredFocus& c) { return !c.page; });
    // Focus is recorded only when it lies in the page being covered, and it is keyed by the new
    // page so that this page's pop gives it back.
    if (QWidget* focus = QApplication::focusWidget(); focus && currentWidget() && currentWidget()->isAncestorOf(focus))
        coveredFocus_.append(CoveredFocus{page, focus});
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    emit depthChanged(depth());

    QPointer<PageResultCarrier> guard(carrier);
    // Resumed by pop() (the page is deleted later, so the carrier is still there) or by the page's
    // destruction, which gives a null result.
    const bool signalled = co_await EndWaiter(carrier, &PageResultCarrier::done);
    // A null QVariant comes back when the page was destroyed without a pop, or when the carrier is
    // already gone.
    co_return signalled&& guard ? guard->result : QVariant();
}

void PageNavigator::pop(QVariant result)
{
    // The root is never popped.
    if (depth() < 1)
        return;
    QWidget* page = top();
    QPointer<QWidget> covered;
    // Takes the control saved for this page and removes its entry, and drops any entry whose page
    // has gone.
    coveredFocus_.removeIf([&](const CoveredFocus& c) {
        if (c.page == page)
            covered = c.control;
        return !c.page || c.page == page;
    });
    QWidget* focus = QApplication::focusWidget();
    // Focus is checked before the page is removed, because hiding the page moves it.
    const bool focusInPage = focus && page->isAncestorOf(focus);
    removeWidget(page);
    const QPointer<PageResultCarrier> carrier = pending_.take(page);
    emit depthChanged(depth());
    if (carrier) {
        // An explicit result wins; an invalid one falls back to the result set with setBackResult,
        // which the back paths rely on.
        carrier->result = result.isValid() ? std::move(result) : carrier->backResult;
        // The waiter resumes here, before deleteLater, so the carrier still holds the result it
        // reads.
        emit carrier->done();
    }
    page->hide();
    page->deleteLater();
    // Qt hands the focus of the hidden page to the next control of the window, often the Back of the
    // page below: the control the user worked with there takes it back instead.
    if (focusInPage && covered && covered->isVisible() && covered->isEnabled() && !FocusKeeper::isKeptOut(covered))
        covered->setFocus(Qt::OtherFocusReason);
}

void PageNavigator::setBackResult(QWidget* page, QVariant result)
{
    if (const QPointer<PageResultCarrier> carrier = pending_.value(page))
        carrier->backResult = std::move(result);
}

void PageNavigator::popToRoot()
{
    // Each pop gives its page's waiter that page's back result.
    while (depth() > 0)
        pop();
}

void PageNavigator::setLeaveGuard(QWidget* page, LeaveGuard guard)
{
    if (!page)
        return;
    for (QObject* child : page->children()) {
        // A page has at most one holder: a second call replaces the guard instead of adding one.
        if (auto* holder = dynamic_cast<LeaveGuardHolder*>(child)) {
            holder->guard = std::move(guard);
            return;
        }
    }
    new LeaveGuardHolder(page, std::move(guard));
}

PageNavigator::LeaveGuard PageNavigator::leaveGuardOf(const QWidget* page)
{
    for (QObject* child : page ? page->children() : QObjectList()) {
        if (const auto* holder = dynamic_cast<const LeaveGuardHolder*>(child))
            return holder->guard;
    }
    return {};
}

bool PageNavigator::hasLeaveGuards() const
{
    // Starts at 1, so a guard on the root page is not counted.
    for (int i = 1; i < count(); ++i) {
        if (leaveGuardOf(widget(i)))
            return true;
    }
    return false;
}

void PageNavigator::back()
{
    // A second back while a guard's question is open is ignored.
    if (depth() < 1 || asking_)
        return;
    QWidget* page = top();
    LeaveGuard guard = leaveGuardOf(page);
    if (!guard) {
        pop();
        return;
    }
    asking_ = true;
    // Runs detached so that the shortcut handler returns at once. The page is held in a QPointer
    // and checked against the top again afterwards, so the pop happens only if the same page is
    // still on top.
    runDetached([](QPointer<PageNavigator> self, QPointer<QWidget> page, LeaveGuard guard) -> QCoro::Task<void> {
        bool go = false;
        try {
            auto ask = guard();
            go = co_await std::move(ask);
        } catch (...) {
        }
        // With the navigator gone, asking_ is not touched at all.
        if (!self)
            co_return;
        self->asking_ = false;
        if (go && page && self->depth() > 0 && self->top() == page)
            self->pop();
    }(this, page, std::move(guard)));
}

QCoro::Task<bool> PageNavigator::mayLeaveAll()
{
    if (asking_)
        co_return false;
    QPointer<PageNavigator> self(this);
    // Asks the guards from the top page down to the page just above the root. The first no, or a
    // throw, stops the walk and gives false; the pages are left in place either way.
    for (int i = count() - 1; i > 0; --i) {
        const LeaveGuard guard = leaveGuardOf(widget(i));
        if (!guard)
            continue;
        asking_ = true;
        bool go = false;
        try {
            auto ask = guard();
            go = co_await std::move(ask);
        } catch (...) {
        }
        // With the navigator gone the answer is false, and its flag is not touched.
        if (!self)
            co_return false;
        asking_ = false;
        if (!go)
            co_return false;
    }
    co_return true;
}
