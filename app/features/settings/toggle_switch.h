#pragma once
#include <QAbstractButton>

// An on/off switch that shows a value it is given and only asks for a change when clicked
// (toggleRequested); it never moves by itself.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override { return {52, 32}; }

signals:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};
