#pragma once
// One press, one request: a control that started a request takes no second press until the request
// has ended and the double-click interval has passed since the press that started it. A double click
// is two presses, and a fast answer must not let the second one through, not even when the answer has
// the page draw the control again under the pointer.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

// Keeps a control (or a row's button) held while it lives; movable, releases when destroyed.
class PressHold {
public:
    PressHold() = default;
    explicit PressHold(std::function<void()> release)
        : release_(std::move(release))
    {
    }
    PressHold(PressHold&& other) noexcept
        : release_(std::exchange(other.release_, {}))
    {
    }
    PressHold& operator=(PressHold&& other) noexcept
    {
        if (this != &other) {
            reset();
            release_ = std::exchange(other.release_, {});
        }
        return *this;
    }
    PressHold(const PressHold&) = delete;
    PressHold& operator=(const PressHold&) = delete;
    ~PressHold() { reset(); }

    // Whether it holds a control.
    explicit operator bool() const { return bool(release_); }

    // Releases now (the double-click interval still runs out before the next press goes through).
    void reset()
    {
        if (auto release = std::exchange(release_, {}))
            release();
    }

private:
    std::function<void()> release_;
};

namespace press_guard_detail {
struct State;
struct Place;
} // namespace press_guard_detail

// The guard of one control. The application style gives every button (and so every switch) one, which
// times its presses and tells which button is being clicked. While the guard is held, the control's
// mouse presses and double clicks, and Space, Select, Return and Enter on it, are swallowed. It is held:
// - while a hold taken on it lives: a request sent while its click is handled holds it until the
//   request's answer has been read (the client tells the guard of every request it sends), and so does
//   a busy button, or a page's action started from it;
// - until the double-click interval has passed since the press that was followed by a hold, or by the
//   control turning itself off (a button disabled while its request runs started something).
// A control that goes away while it is held (its page draws it again when the answer comes, its row is
// rebuilt) or while its own click is handled (it closes its window, hides itself) leaves its guard where
// it was: until the double-click interval since its press has passed, a press there (a double click's
// second one, a second Space on what took its place) is swallowed, and while the hold lives, so is a
// press on its copy drawn in its place.
class PressGuard : public QObject {
    Q_OBJECT

public:
    ~PressGuard() override;

    // The guard of `control`, made on first use.
    static PressGuard* of(QWidget* control);
    // Holds `control` (nothing when null).
    static PressHold hold(QWidget* control);
    // The button whose click is being handled now (it was released in this turn of the event loop), or
    // null: a request started from a click handler holds the control that was pressed.
    static QWidget* pressed();
    // Holds what is being pressed now, if anything: pressed(), or the row of a PressGate that let a press
    // through in this turn of the event loop.
    static PressHold holdPressed();
    // Holds what is being pressed now unless it is a choice (a checkable chip, segment or tab), which the
    // user may take back before the load it started has ended: what a load holds.
    static PressHold holdPressedTrigger();

    // Whether a press on the control is swallowed now: it is held, it stands where a control left its
    // place (see above).
    bool isHeld() const;
    // The panel gives `control` the focus in the stead of a control that turned busy or went away: until the
    // double-click interval since the last press that went through has passed, a key does not press it (a
    // second Space meant for the control that went); a click on it, where the pointer is, still does.
    static void focusHandedTo(const QWidget* control);
    // Whether a key on `control` is swallowed now for that reason.
    static bool isHandedOn(const QWidget* control);
    // Tells that the last press started something: the next one waits for the double-click interval.
    void engage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PressGuard(QWidget* control);
    // A press that goes through: the double-click interval is counted from here. `mouseAt` is where a
    // mouse press was, in global coordinates.
    void note(std::optional<QPoint> mouseAt);
    // The control goes away: while held, or while its own click is handled, it leaves its place guarded.
    void leave();

    QWidget* control_;
    std::shared_ptr<press_guard_detail::State> state_;
    // Where the last press that went through was, and what was pressed (told again in a copy).
    std::shared_ptr<press_guard_detail::Place> place_;
    bool left_ = false;
    bool swallowMouseRelease_ = false;
    bool swallowKeyRelease_ = false;
};

// The same for buttons a delegate paints in an item view, one gate per list, keyed by the row's key: the
// list asks pass() before it starts the row's request, and holds the row while the request runs (a
// request sent while the row's press is handled holds it by itself, as for a button). A row's key
// outlives the row's widgets, so a list rebuilt under the pointer keeps the hold; a press given its place
// is refused near the last press let through until the double-click interval has passed, whichever row
// now lies there.
class PressGate {
public:
    // True when a press on `key` (at `globalAt`, for a mouse press) may start its request (the press is
    // then timed, and it is what is being pressed for the rest of this turn of the event loop); false
    // while `key` is held, or the double-click interval since its last press that went through (or since
    // the last press let through near `globalAt`) has not passed.
    bool pass(const QString& key, std::optional<QPoint> globalAt = std::nullopt);
    // Holds `key` while the returned hold lives; the gate may go first.
    PressHold hold(const QString& key);
    bool isHeld(const QString& key) const;

    struct Entry {
        QElapsedTimer pressedAt;
        int holds = 0;
    };
    using Entries = QHash<QString, Entry>;
    // Holds `key` of `entries` while the returned hold lives.
    static PressHold hold(const std::shared_ptr<Entries>& entries, const QString& key);

private:
    static bool held(const Entry& entry);

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
    // The last mouse press let through, and when.
    QPoint lastAt_;
    QElapsedTimer lastAtTime_;
};
