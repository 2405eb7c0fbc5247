#include "features/shell/module_navigator.h"

#include "widgets/app_bar.h"
#include "widgets/focus_keeper.h"

#include <QApplication>
#include <QStackedWidget>
#include <algorithm>

ModuleNavigator::ModuleNavigator(QStackedWidget* moduleStack, QWidget* parent)
    : PageNavigator(moduleStack, parent)
    , moduleStack_(moduleStack)
{
    // Queued: push() focuses the page itself after it became current, and a popped page gives its
    // focus away only once it is hidden.
    connect(this, &QStackedWidget::currentChanged, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { focusShownPage(false); }, Qt::QueuedConnection);
    });
    connect(moduleStack_, &QStackedWidget::currentChanged, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { focusShownPage(true); }, Qt::QueuedConnection);
    });
}

QWidget* ModuleNavigator::shownPage() const
{
    return depth() > 0 ? top() : moduleStack_->currentWidget();
}

QList<QWidget*> ModuleNavigator::tabChain() const
{
    QList<QWidget*> out;
    QWidget* page = shownPage();
    if (!page || !page->isVisible())
        return out;
    // The window's focus chain is a ring; the page's descendants keep their order in it.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            out.append(w);
    }
    return out;
}

bool ModuleNavigator::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = tabChain();
    if (chain.isEmpty())
        return true; // nothing to visit; the focus still does not leave
    QWidget* focus = QApplication::focusWidget();
    const int at = chain.indexOf(focus);
    int to;
    if (at < 0)
        to = next ? 0 : int(chain.size()) - 1;
    else
        to = (at + (next ? 1 : -1) + int(chain.size())) % int(chain.size());
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModuleNavigator::focusShownPage(bool onlyFromInside)
{
    QWidget* page = shownPage();
    if (!page || !page->isVisible())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != page && page->isAncestorOf(focus) && !FocusKeeper::isKeptOut(focus))
        return; // already inside, perhaps where the page put it
    if (onlyFromInside && focus && !isAncestorOf(focus))
        return; // the user is working elsewhere (the rail, the status bar)
    // The first control of the page's content (its first field), else of its bar, but never its Back:
    // the next Space would close the page just opened.
    const QList<QWidget*> chain = tabChain();
    const auto inBar = [](const QWidget* w) {
        for (; w; w = w->parentWidget())
            if (qobject_cast<const AppBar*>(w))
                return true;
        return false;
    };
    auto first
        = std::find_if(chain.begin(), chain.end(), [&](QWidget* w) { return !inBar(w) && !FocusKeeper::isKeptOut(w); });
    if (first == chain.end())
        first = std::find_if(chain.begin(), chain.end(), [](QWidget* w) { return !FocusKeeper::isKeptOut(w); });
    if (first != chain.end())
        (*first)->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);
}
