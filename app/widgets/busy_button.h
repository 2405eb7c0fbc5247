#pragma once
#include "widgets/press_guard.h"

#include <QPointer>
#include <QPushButton>

class ProgressSpinner;

// Shows any button busy where it stands (a tool button, a text or outlined button): its icon and label
// give way to a small progress indicator, it keeps its size so that nothing beside it moves, and it stays
// enabled so that it keeps the keyboard focus, but takes no press (its press guard is held). A handler that
// can also be reached otherwise checks isBusy(). BusyButton does the same for the filled buttons of forms.
class BusyMark : public QObject {
    Q_OBJECT

public:
    static void set(QAbstractButton* button, bool busy);
    static bool isBusy(const QAbstractButton* button);
    // The button's label, also while busy (a rebuilt copy of it is told by its label).
    static QString label(const QAbstractButton* button);
    // A group of buttons while one request of theirs runs: the one with the keyboard focus (the one the
    // user pressed) turns busy where it stands, the others turn off; idle, each is on when `enabled`.
    static void setGroupBusy(const QList<QAbstractButton*>& buttons, bool busy, bool enabled = true);

private:
    explicit BusyMark(QAbstractButton* button);
    void resizeSpinner();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QAbstractButton* button_;
    ProgressSpinner* spinner_;
    QIcon icon_;
    QString text_;
    QSize minimum_;
    QSize maximum_;
    PressHold hold_;
};

// A filled button that shows a small progress indicator (16 pixels unless told otherwise) instead of
// its label while busy. A busy button looks disabled and takes no press (its press guard is held), but
// it stays enabled so that it keeps the keyboard focus: the next Space or Return lands where the user
// pressed, not on whatever Qt would move the focus to. A handler that can also be reached otherwise (Return
// in a dialog runs its default button) checks isBusy().
class BusyButton : public QPushButton {
    Q_OBJECT

public:
    explicit BusyButton(const QString& label, QWidget* parent = nullptr);
    BusyButton(const QString& label, int spinnerSize, QWidget* parent = nullptr);

    void setBusy(bool busy);
    // The text shown while busy, in place of the progress indicator.
    void setBusyLabel(const QString& label) { busyLabel_ = label; }
    bool isBusy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString label_;
    QString busyLabel_;
    bool busy_ = false;
    ProgressSpinner* spinner_;
    PressHold hold_;
};
