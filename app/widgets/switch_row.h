#pragma once
#include <QWidget>

class QLabel;
class ToggleSwitch;

// An on/off row: a title with its subtitle under it on the left, the panel's switch on the right.
// Clicking anywhere on the row flips the switch; the switch is named after the title.
class SwitchRow : public QWidget {
    Q_OBJECT

public:
    SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return switch_; }
    bool isOn() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* title_;
    QLabel* subtitle_;
    ToggleSwitch* switch_;
};
