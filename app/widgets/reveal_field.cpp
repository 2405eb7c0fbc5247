#include "widgets/reveal_field.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QWidget>

void revealField(QWidget* field)
{
    if (!field)
        return;
    // A message that just appeared has not been laid out yet: the field's place is known once it is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // From the innermost area out: each shows the field, or the inner area that holds it.
    QWidget* shown = field;
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(shown))
            continue;
        area->ensureWidgetVisible(shown, 0, 16);
        shown = area;
    }
}
