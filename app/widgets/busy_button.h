#pragma once
#include "widgets/press_guard.h"

#include <QPushButton>

class ProgressSpinner;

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
