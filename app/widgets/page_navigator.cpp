#include "widgets/page_navigator.h"

#include "api/end_waiter.h"
#include "widgets/page_result_carrier.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

PageNavigator::PageNavigator(QWidget* root, QWidget* parent)
    : QStackedWidget(parent)
{
    addWidget(root);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (depth() > 0)
                pop();
        });
    }
}

PageNavigator* PageNavigator::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<PageNavigator*>(w))
            return navigator;
    }
    return nullptr;
}

QCoro::Task<QVariant> PageNavigator::push(QWidget* page)
{
    auto* carrier = new PageResultCarrier;
    carrier->setParent(page); // destroyed with the page, which resumes the waiter too
    pending_.insert(page, carrier);
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    emit depthChanged(depth());

    QPointer<PageResultCarrier> guard(carrier);
    // Resumed by pop() (the page is deleted later, so the carrier is still there) or by the page's
    // destruction, which gives a null result.
    const bool signalled = co_await EndWaiter(carrier, &PageResultCarrier::done);
    co_return signalled&& guard ? guard->result : QVariant();
}

void PageNavigator::pop(QVariant result)
{
    if (depth() < 1)
        return;
    QWidget* page = top();
    removeWidget(page);
    const QPointer<PageResultCarrier> carrier = pending_.take(page);
    emit depthChanged(depth());
    if (carrier) {
        carrier->result = result.isValid() ? std::move(result) : carrier->backResult;
        emit carrier->done();
    }
    page->hide();
    page->deleteLater();
}

void PageNavigator::setBackResult(QWidget* page, QVariant result)
{
    if (const QPointer<PageResultCarrier> carrier = pending_.value(page))
        carrier->backResult = std::move(result);
}

void PageNavigator::popToRoot()
{
    while (depth() > 0)
        pop();
}
