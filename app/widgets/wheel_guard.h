#pragma once
#include <QObject>

class QWidget;

// Keeps the mouse wheel from changing a value the user is not editing: a drop-down, a spin box
// (dates and times too) or a slider takes the wheel only while it has keyboard focus; otherwise the
// wheel goes on to what contains it, so scrolling a form never changes a choice. The application
// style puts every such widget under the guard when it is polished.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    // Guards `widget` when it is one of those kinds (and keeps the wheel from giving it focus);
    // leaves any other widget alone. Calling it again changes nothing.
    static void guard(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
