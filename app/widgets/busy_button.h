#pragma once
#include <QPushButton>

class ProgressSpinner;

// A filled dialog button that shows a 16-pixel progress indicator instead of its label while busy.
class BusyButton : public QPushButton {
    Q_OBJECT

public:
    explicit BusyButton(const QString& label, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString label_;
    bool busy_ = false;
    ProgressSpinner* spinner_;
};
