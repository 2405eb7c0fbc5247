#pragma once
#include <QAbstractButton>

// The panel's on/off switch. By default it shows a value it is given and only asks for a change when
// clicked (toggleRequested), once per double click; it never moves by itself. Made checkable, it is a plain switch: a
// click (or Space) flips it and `toggled` tells.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isOn() const { return isCheckable() ? isChecked() : on_; }
    void setOn(bool on);

    QSize sizeHint() const override { return {52, 32}; }

signals:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};
