#pragma once
#include <QColor>
#include <QTimer>
#include <QWidget>

// An indeterminate circular progress indicator that turns only while it is visible.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    explicit ProgressSpinner(int size = 36, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int size_;
    int angle_ = 0;
    QColor color_;
    QTimer timer_;
};
