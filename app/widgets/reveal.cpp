/*
 * Scrolls each QScrollArea that holds a widget so it shows, walking up from the widget's parent to
 * its window and running the content's layout first so fresh positions count.
 */
#include "widgets/reveal.h"

#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace {

constexpr int margin = 16;

void reveal(QWidget* widget)
{
    // Inner areas first: an outer one then brings the inner area's shown part into view.
    for (QWidget* w = widget->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        if (QLayout* layout = area->widget()->layout())
            layout->activate();
        area->ensureWidgetVisible(widget, margin, margin);
    }
}

} // namespace

void revealInScrollArea(QWidget* widget)
{
    if (!widget)
        return;
    reveal(widget);
    // Repeated from the event loop for layouts that only run then; the QPointer skips a widget
    // deleted meanwhile, and a hidden one is left alone.
    QTimer::singleShot(0, widget, [guard = QPointer<QWidget>(widget)] {
        if (guard && guard->isVisible())
            reveal(guard);
    });
}
