#pragma once
#include <QColor>
#include <QWidget>

class QLabel;

// One labelled percentage on a server card: the label, the rounded value and a thin bar filled to the
// value (clamped to 0..100 %), muted when the server's data are stale.
class UsageMeter : public QWidget {
    Q_OBJECT

public:
    UsageMeter(QString label, double value, bool stale, QWidget* parent = nullptr);

    QString valueText() const;
    // The bar's filled share, 0 to 1.
    double fill() const { return fill_; }
    QColor barColor() const { return barColor_; }
    QColor numberColor() const { return numberColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* value_;
    double fill_;
    QColor barColor_;
    QColor numberColor_;
};
