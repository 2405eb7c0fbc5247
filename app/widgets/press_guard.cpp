#include "widgets/press_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

namespace {

// The button released last, while the turn of the event loop that delivered its release runs.
struct Pressed {
    QPointer<QWidget> control;
    quint64 generation = 0;
};

Pressed& lastPressed()
{
    static Pressed pressed;
    return pressed;
}

bool isPressKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Once for the application: a window that a button's click closed lets no press through where that click
// was until the double-click interval has passed, so that the second press of a double click on a
// confirmation's button does not press what lay beneath it (another row's Delete).
class ClosedOnPress : public QObject {
public:
    static void install()
    {
        static QPointer<ClosedOnPress> filter;
        if (!filter && qApp) {
            filter = new ClosedOnPress(qApp);
            filter->setObjectName(QStringLiteral("closedOnPress"));
            qApp->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return armed_ && watched->isWidgetType() && swallowPress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return watched->isWidgetType() && release(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        case QEvent::Hide:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                closed(static_cast<QWidget*>(watched));
            return false;
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    bool swallowPress(const QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return false;
        if (closedAt_.elapsed() >= QApplication::doubleClickInterval()) {
            armed_ = false;
            return false;
        }
        const int reach = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        if ((event->globalPosition().toPoint() - at_).manhattanLength() > reach)
            return false;
        swallowRelease_ = true;
        return true;
    }
    bool release(const QWidget* target, const QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return false;
        if (std::exchange(swallowRelease_, false))
            return true;
        // Where a click that may close its window is let go.
        releasedOn_ = target;
        releasedAt_ = event->globalPosition().toPoint();
        return false;
    }
    void closed(const QWidget* window)
    {
        // Closed by the click on one of its buttons (not by a key, nor later by an answer).
        const QWidget* button = PressGuard::pressed();
        if (!button || button->window() != window || releasedOn_ != button)
            return;
        armed_ = true;
        at_ = releasedAt_;
        closedAt_.start();
    }

    QPointer<const QWidget> releasedOn_;
    QPoint releasedAt_;
    bool armed_ = false;
    QPoint at_;
    QElapsedTimer closedAt_;
    bool swallowRelease_ = false;
};

} // namespace

PressGuard::PressGuard(QWidget* control)
    : QObject(control)
    , control_(control)
{
    setObjectName(QStringLiteral("pressGuard"));
    ClosedOnPress::install();
    control->installEventFilter(this);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // `released` comes before `clicked` however the button was clicked (mouse, key, click()).
        connect(button, &QAbstractButton::released, this, [this] {
            Pressed& pressed = lastPressed();
            pressed.control = control_;
            const quint64 generation = ++pressed.generation;
            QMetaObject::invokeMethod(
                qApp,
                [generation] {
                    if (lastPressed().generation == generation)
                        lastPressed().control = nullptr;
                },
                Qt::QueuedConnection);
        });
    }
}

PressGuard* PressGuard::of(QWidget* control)
{
    if (auto* guard = control->findChild<PressGuard*>(QStringLiteral("pressGuard"), Qt::FindDirectChildrenOnly))
        return guard;
    return new PressGuard(control);
}

PressHold PressGuard::hold(QWidget* control)
{
    if (!control)
        return {};
    PressGuard* guard = of(control);
    ++guard->holds_;
    guard->engaged_ = true;
    return PressHold([guard = QPointer<PressGuard>(guard)] {
        if (guard)
            guard->release();
    });
}

QWidget* PressGuard::pressed()
{
    return lastPressed().control;
}

PressHold PressGuard::holdPressedTrigger()
{
    auto* button = qobject_cast<QAbstractButton*>(pressed());
    if (button && button->isCheckable())
        return {};
    return holdPressed();
}

void PressGuard::release()
{
    holds_ = std::max(0, holds_ - 1);
}

void PressGuard::note()
{
    pressedAt_.start();
    engaged_ = false;
}

bool PressGuard::isHeld() const
{
    return holds_ > 0
        || (engaged_ && pressedAt_.isValid() && pressedAt_.elapsed() < QApplication::doubleClickInterval());
}

bool PressGuard::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        if (isHeld()) {
            swallowMouseRelease_ = true;
            return true;
        }
        // A double click's second press is timed too: it went through, so the first started nothing.
        note();
        return false;
    case QEvent::MouseButtonRelease:
        if (!swallowMouseRelease_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        swallowMouseRelease_ = false;
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isPressKey(key->key()))
            return false;
        if (isHeld()) {
            swallowKeyRelease_ = true;
            return true;
        }
        if (!key->isAutoRepeat())
            note();
        return false;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!swallowKeyRelease_ || !isPressKey(key->key()))
            return false;
        if (!key->isAutoRepeat())
            swallowKeyRelease_ = false;
        return true;
    }
    case QEvent::EnabledChange:
        // A control that turns itself off right after its press has started something.
        if (!control_->isEnabled() && pressedAt_.isValid()
            && pressedAt_.elapsed() < QApplication::doubleClickInterval())
            engaged_ = true;
        return false;
    default:
        return false;
    }
}

bool PressGate::held(const Entry& entry)
{
    return entry.holds > 0
        || (entry.pressedAt.isValid() && entry.pressedAt.elapsed() < QApplication::doubleClickInterval());
}

bool PressGate::pass(const QString& key)
{
    if (isHeld(key))
        return false;
    // Rows whose presses have run out are forgotten.
    for (auto it = entries_->begin(); it != entries_->end();)
        it = held(*it) ? std::next(it) : entries_->erase(it);
    (*entries_)[key].pressedAt.start();
    return true;
}

PressHold PressGate::hold(const QString& key)
{
    ++(*entries_)[key].holds;
    return PressHold([entries = std::weak_ptr<Entries>(entries_), key] {
        if (const std::shared_ptr<Entries> alive = entries.lock()) {
            const auto it = alive->find(key);
            if (it != alive->end())
                it->holds = std::max(0, it->holds - 1);
        }
    });
}

bool PressGate::isHeld(const QString& key) const
{
    const auto it = entries_->constFind(key);
    return it != entries_->constEnd() && held(*it);
}
