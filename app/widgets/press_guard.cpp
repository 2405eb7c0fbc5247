#include "widgets/press_guard.h"

#include "api/request_watch.h"
#include "widgets/busy_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>
#include <QStyleHints>
#include <QThread>
#include <QVector>
#include <algorithm>

namespace press_guard_detail {

// What a guard, the holds taken on it and the place it leaves share.
struct State {
    QElapsedTimer pressedAt;
    int holds = 0;
    // A request followed the last press (or the control turned itself off after it).
    bool engaged = false;

    bool inInterval() const { return pressedAt.isValid() && pressedAt.elapsed() < QApplication::doubleClickInterval(); }
    bool held() const { return holds > 0 || (engaged && inInterval()); }
};

// Where a control was pressed, and how a copy of it drawn in its place is told.
struct Place {
    QPointer<QWidget> window;
    // Where a mouse press was, in global coordinates; none for a key.
    std::optional<QPoint> mouseAt;
    QRect rect; // global
    const QMetaObject* type = nullptr;
    QString name;
    // Left by a click that closed its window: a press near it in any window (what lay beneath) is
    // swallowed. Otherwise only presses in its own window are.
    bool anyWindow = false;
};

} // namespace press_guard_detail

using press_guard_detail::Place;
using press_guard_detail::State;

namespace {

// What is being pressed while the turn of the event loop that delivered the press runs: a button just
// released, or a row a gate let through.
struct Pressed {
    QPointer<QWidget> control;
    std::weak_ptr<PressGate::Entries> gate;
    QString key;
    quint64 generation = 0;
};

Pressed& lastPressed()
{
    static Pressed pressed;
    return pressed;
}

void setPressed(QWidget* control, std::weak_ptr<PressGate::Entries> gate, QString key)
{
    Pressed& pressed = lastPressed();
    pressed.control = control;
    pressed.gate = std::move(gate);
    pressed.key = std::move(key);
    const quint64 generation = ++pressed.generation;
    QMetaObject::invokeMethod(
        qApp,
        [generation] {
            Pressed& now = lastPressed();
            if (now.generation == generation)
                now = Pressed{nullptr, {}, {}, generation};
        },
        Qt::QueuedConnection);
}

bool isPressKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Whether `event`, a mouse or key release, ends a press that was swallowed (`mouse`, `key`: one was): then it is
// swallowed too, and the press is over.
bool endsSwallowedPress(const QEvent* event, bool& mouse, bool& key)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (!mouse || static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        mouse = false;
        return true;
    }
    const auto* release = static_cast<const QKeyEvent*>(event);
    if (!key || !isPressKey(release->key()))
        return false;
    if (!release->isAutoRepeat())
        key = false;
    return true;
}

QString identity(const QWidget* w)
{
    QString name = w->objectName() + QChar(0) + w->accessibleName();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        name += QChar(0) + BusyMark::label(button);
    return name;
}

QRect globalRect(const QWidget* w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// Once for the application: the places that controls left while held, or while their own click was
// handled (a confirmation's button that closed its window), and the watch that holds the control whose
// press sent a request.
class LeftPlaces : public QObject {
public:
    // Made once there is an application.
    static LeftPlaces* instance()
    {
        QPointer<LeftPlaces>& places = current();
        if (!places && qApp) {
            places = new LeftPlaces(qApp);
            places->setObjectName(QStringLiteral("pressPlaces"));
            qApp->installEventFilter(places);
            api::watchRequests([](const QByteArray& method) -> std::function<void()> {
                if (!qApp || QThread::currentThread() != qApp->thread())
                    return {};
                // A load started by a choice leaves the choice free; a change holds whatever was pressed.
                PressHold hold = method == "GET" ? PressGuard::holdPressedTrigger() : PressGuard::holdPressed();
                if (!hold)
                    return {};
                return [hold = std::make_shared<PressHold>(std::move(hold))] { hold->reset(); };
            });
        }
        return places;
    }
    // The one made, if any.
    static LeftPlaces* existing() { return current(); }

    void add(Place place, std::shared_ptr<State> state)
    {
        places_.removeIf([&state](const Left& l) { return l.state == state; });
        places_.append(Left{std::move(place), std::move(state), QApplication::doubleClickInterval()});
    }
    // The control of `state` is shown again: its own guard takes over.
    void remove(const std::shared_ptr<State>& state)
    {
        if (!places_.isEmpty())
            places_.removeIf([&state](const Left& l) { return l.state == state; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (places_.isEmpty() || !watched->isWidgetType())
                return false;
            return swallowMouse(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress:
            if (!watched->isWidgetType())
                return false;
            return swallowKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            return endsSwallowedPress(event, swallowMouseRelease_, swallowKeyRelease_);
        default:
            return false;
        }
    }

private:
    struct Left {
        Place place;
        std::shared_ptr<State> state;
        // The interval when the control left: a longer one set later does not bring the place back.
        int interval = 0;
        bool inInterval() const
        {
            return state->pressedAt.isValid()
                && state->pressedAt.elapsed() < std::min(interval, QApplication::doubleClickInterval());
        }
    };

    using QObject::QObject;

    static QPointer<LeftPlaces>& current()
    {
        static QPointer<LeftPlaces> places;
        return places;
    }

    void forgetSpent()
    {
        places_.removeIf([](const Left& l) { return !l.inInterval() && l.state->holds == 0; });
    }

    // `w`, which takes a press, is a copy of the control that left `l`, drawn in its place.
    static bool isCopy(const QWidget* w, const Left& l)
    {
        return l.state->holds > 0 && w->metaObject() == l.place.type && w->window() == l.place.window
            && identity(w) == l.place.name && globalRect(w).intersects(l.place.rect);
    }

    bool swallowMouse(const QWidget* w, const QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return false;
        forgetSpent();
        const QPoint at = event->globalPosition().toPoint();
        const int reach = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        for (const Left& l : std::as_const(places_)) {
            const bool near = l.place.mouseAt && l.inInterval() && (l.place.anyWindow || w->window() == l.place.window)
                && (at - *l.place.mouseAt).manhattanLength() <= reach;
            if (near || isCopy(w, l)) {
                swallowMouseRelease_ = true;
                return true;
            }
        }
        return false;
    }

    bool swallowKey(QWidget* w, const QKeyEvent* event)
    {
        // A key presses the focused button only; a key passed on to its parents is no press.
        if (!isPressKey(event->key()) || w != QApplication::focusWidget() || !qobject_cast<QAbstractButton*>(w))
            return false;
        if (!covers(w) && !handedOn(w))
            return false;
        swallowKeyRelease_ = true;
        return true;
    }

public:
    // A press went through (on a control or a gate's row).
    void notePress() { lastPressAt_.start(); }
    // The panel moved the focus to `w` in the stead of a control that turned busy or went away.
    void noteHandedTo(const QWidget* w)
    {
        handedTo_ = w;
        handedAt_.start();
    }
    // Whether the panel gave `w` the focus after the last press that went through, within the double-click
    // interval since that press: a second press meant for the control that went (a double press) does not
    // press its neighbour.
    bool handedOn(const QWidget* w) const
    {
        return w == handedTo_ && lastPressAt_.isValid() && lastPressAt_.elapsed() < QApplication::doubleClickInterval()
            && lastPressAt_.msecsTo(handedAt_) >= 0;
    }

    // Whether `w` stands where a control left its place within the double-click interval since that
    // control's press, or is the copy of a control still held.
    bool covers(const QWidget* w)
    {
        if (places_.isEmpty())
            return false;
        forgetSpent();
        for (const Left& l : std::as_const(places_)) {
            const bool there
                = l.inInterval() && w->window() == l.place.window && globalRect(w).contains(l.place.rect.center());
            if (there || isCopy(w, l))
                return true;
        }
        return false;
    }

private:
    QVector<Left> places_;
    bool swallowMouseRelease_ = false;
    bool swallowKeyRelease_ = false;
    // The last press that went through; the control the panel gave the focus last, and when.
    QElapsedTimer lastPressAt_;
    QPointer<const QWidget> handedTo_;
    QElapsedTimer handedAt_;
};

} // namespace

PressGuard::PressGuard(QWidget* control)
    : QObject(control)
    , control_(control)
    , state_(std::make_shared<State>())
{
    setObjectName(QStringLiteral("pressGuard"));
    LeftPlaces::instance();
    control->installEventFilter(this);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // `released` comes before `clicked` however the button was clicked (mouse, key, click()).
        connect(button, &QAbstractButton::released, this, [this] { setPressed(control_, {}, {}); });
    }
}

PressGuard::~PressGuard()
{
    // The control is being destroyed: only what was noted at its press tells its place.
    if (place_)
        leave();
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
    std::shared_ptr<State> state = of(control)->state_;
    ++state->holds;
    state->engaged = true;
    return PressHold([state] { state->holds = std::max(0, state->holds - 1); });
}

QWidget* PressGuard::pressed()
{
    return lastPressed().control;
}

PressHold PressGuard::holdPressed()
{
    const Pressed& now = lastPressed();
    if (now.control)
        return hold(now.control);
    if (const std::shared_ptr<PressGate::Entries> gate = now.gate.lock())
        return PressGate::hold(gate, now.key);
    return {};
}

PressHold PressGuard::holdPressedTrigger()
{
    auto* button = qobject_cast<QAbstractButton*>(pressed());
    if (button && button->isCheckable())
        return {};
    return holdPressed();
}

void PressGuard::engage()
{
    state_->engaged = true;
}

void PressGuard::note(std::optional<QPoint> mouseAt)
{
    state_->pressedAt.start();
    if (LeftPlaces* places = LeftPlaces::existing())
        places->notePress();
    state_->engaged = false;
    if (!place_)
        place_ = std::make_shared<Place>();
    *place_ = Place{control_->window(), mouseAt, globalRect(control_), control_->metaObject(), identity(control_)};
}

void PressGuard::leave()
{
    if (left_)
        return;
    const bool clicked = lastPressed().control == control_ && state_->inInterval();
    // A window that closes takes its controls' places along, unless the click closed it.
    const bool windowStays = control_->window()->isVisible();
    if (!clicked && !(windowStays && state_->held()))
        return;
    LeftPlaces* places = LeftPlaces::existing();
    if (!places)
        return;
    left_ = true;
    if (!place_) {
        // Held without a press noted (a busy button set busy by its page): where it is now.
        place_ = std::make_shared<Place>(
            Place{control_->window(), std::nullopt, globalRect(control_), control_->metaObject(), identity(control_)});
    }
    Place place = *place_;
    place.anyWindow = !windowStays;
    places->add(std::move(place), state_);
}

void PressGuard::focusHandedTo(const QWidget* control)
{
    if (LeftPlaces* places = LeftPlaces::existing())
        places->noteHandedTo(control);
}

bool PressGuard::isHeld() const
{
    if (state_->held())
        return true;
    LeftPlaces* places = LeftPlaces::existing();
    return places && places->covers(control_);
}

bool PressGuard::isHandedOn(const QWidget* control)
{
    LeftPlaces* places = LeftPlaces::existing();
    return places && places->handedOn(control);
}

bool PressGuard::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (isHeld()) {
            swallowMouseRelease_ = true;
            return true;
        }
        // A double click's second press is timed too: it went through, so the first started nothing.
        note(mouse->globalPosition().toPoint());
        return false;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isPressKey(key->key()))
            return false;
        if (isHeld()) {
            swallowKeyRelease_ = true;
            return true;
        }
        if (!key->isAutoRepeat())
            note(std::nullopt);
        return false;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        return endsSwallowedPress(event, swallowMouseRelease_, swallowKeyRelease_);
    case QEvent::EnabledChange:
        // A control that turns itself off right after its press has started something.
        if (!control_->isEnabled() && state_->inInterval())
            state_->engaged = true;
        return false;
    case QEvent::Hide:
        leave();
        return false;
    case QEvent::Show:
        if (std::exchange(left_, false)) {
            if (LeftPlaces* places = LeftPlaces::existing())
                places->remove(state_);
        }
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

bool PressGate::pass(const QString& key, std::optional<QPoint> globalAt)
{
    if (isHeld(key))
        return false;
    const int interval = QApplication::doubleClickInterval();
    if (globalAt && lastAtTime_.isValid() && lastAtTime_.elapsed() < interval
        && (*globalAt - lastAt_).manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance())
        return false;
    // Rows whose presses have run out are forgotten.
    for (auto it = entries_->begin(); it != entries_->end();)
        it = held(*it) ? std::next(it) : entries_->erase(it);
    (*entries_)[key].pressedAt.start();
    if (LeftPlaces* places = LeftPlaces::existing())
        places->notePress();
    if (globalAt) {
        lastAt_ = *globalAt;
        lastAtTime_.start();
    }
    setPressed(nullptr, entries_, key);
    return true;
}

PressHold PressGate::hold(const QString& key)
{
    return hold(entries_, key);
}

PressHold PressGate::hold(const std::shared_ptr<Entries>& entries, const QString& key)
{
    ++(*entries)[key].holds;
    return PressHold([entries = std::weak_ptr<Entries>(entries), key] {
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
