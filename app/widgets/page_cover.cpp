/*
 * Tells whether another page on the navigator holding `page` lies over it.
 */
#include "widgets/page_cover.h"

#include "widgets/page_navigator.h"

bool isCoveredByPage(const QWidget* page)
{
    const PageNavigator* navigator = PageNavigator::of(page);
    if (!navigator)
        return false;
    const QWidget* top = navigator->currentWidget();
    // The top page being `page` itself, or a widget that contains it, does not count as covering.
    return top && top != page && !top->isAncestorOf(page);
}
