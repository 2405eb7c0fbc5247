#pragma once
// One press, one request: a control that started a request takes no second press until the request
// has ended and the double-click interval has passed since the press that started it. A double click
// is two presses, and a fast answer must not let the second one through.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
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

// The guard of one control. The application style gives every button one, which times its presses and
// tells which button is being clicked. A window that a button's click closes (a confirmation) lets no
// press through for the double-click interval at the place of that click: a double click's second
// press never lands on what lay beneath the window. While the guard is held, the control's mouse presses and double
// clicks, and Space, Select, Return and Enter on it, are swallowed. It is held:
// - while a hold taken on it lives (a request started from it runs, a busy button is busy);
// - until the double-click interval has passed since the press that was followed by a hold, or by the
//   control turning itself off (a button disabled while its request runs started something).
class PressGuard : public QObject {
    Q_OBJECT

public:
    // The guard of `control`, made on first use.
    static PressGuard* of(QWidget* control);
    // Holds `control` (nothing when null).
    static PressHold hold(QWidget* control);
    // The button whose click is being handled now (it was released in this turn of the event loop), or
    // null: a request started from a click handler holds the control that was pressed.
    static QWidget* pressed();
    // Holds pressed(), if any.
    static PressHold holdPressed() { return hold(pressed()); }
    // Holds pressed() unless it is a choice (a checkable chip, segment or tab), which the user may take
    // back before the load it started has ended: what a load holds.
    static PressHold holdPressedTrigger();

    bool isHeld() const;
    // Tells that the last press started something: the next one waits for the double-click interval.
    void engage() { engaged_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PressGuard(QWidget* control);
    void release();
    // A press that goes through: the double-click interval is counted from here.
    void note();

    QWidget* control_;
    QElapsedTimer pressedAt_;
    int holds_ = 0;
    // A request followed the last press (or the control turned itself off after it).
    bool engaged_ = false;
    bool swallowMouseRelease_ = false;
    bool swallowKeyRelease_ = false;
};

// The same for buttons a delegate paints in an item view, one gate per list, keyed by the row's key: the
// list asks pass() before it starts the row's request, and holds the row while the request runs. A
// row's key outlives the row's widgets, so a list rebuilt under the pointer keeps the hold.
class PressGate {
public:
    // True when a press on `key` may start its request (the press is then timed); false while `key` is
    // held or the double-click interval since its last press that went through has not passed.
    bool pass(const QString& key);
    // Holds `key` while the returned hold lives; the gate may go first.
    PressHold hold(const QString& key);
    bool isHeld(const QString& key) const;

private:
    struct Entry {
        QElapsedTimer pressedAt;
        int holds = 0;
    };
    using Entries = QHash<QString, Entry>;
    static bool held(const Entry& entry);

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};
