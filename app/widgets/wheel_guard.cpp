#include "widgets/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

void WheelGuard::guard(QWidget* widget)
{
    if (!qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget)
        && !qobject_cast<QAbstractSlider*>(widget))
        return;
    // A scroll bar is a slider too, but the wheel is what it is for.
    if (widget->inherits("QScrollBar"))
        return;
    static WheelGuard* const filter = new WheelGuard(qApp);
    // With wheel focus, a wheel turned over the widget would focus it first and then change it.
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(filter);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->hasFocus())
        return false;
    // Handled here but not accepted: the application hands the wheel on to the parent, and so on
    // up to the scroll area that holds the widget.
    event->ignore();
    return true;
}
