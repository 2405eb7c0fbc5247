#pragma once
#include <QPushButton>

class ProgressSpinner;

// A filled button that shows a small progress indicator (16 pixels unless told otherwise) instead of
// its label while busy.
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
    void resizeEvent(QResizeEvent* event) override;

private:
    QString label_;
    QString busyLabel_;
    bool busy_ = false;
    ProgressSpinner* spinner_;
};
