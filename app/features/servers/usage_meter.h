#pragma once
#include <QColor>
#include <QString>

class QPainter;
class QRect;

// One labelled percentage on a server card: the label, the rounded value and a thin bar filled to the
// value (clamped to 0..100 %), muted when the server's data are stale. Cards paint it in a delegate.
class UsageMeter {
public:
    UsageMeter(QString label, double value, bool stale);

    QString label() const { return label_; }
    QString valueText() const { return valueText_; }
    // The bar's filled share, 0 to 1.
    double fill() const { return fill_; }
    QColor barColor() const { return barColor_; }
    QColor numberColor() const { return numberColor_; }

    // The meter's height: the label, the number, 4 pixels, the 4-pixel bar.
    static int height();
    void paint(QPainter* painter, const QRect& rect) const;

private:
    QString label_;
    QString valueText_;
    double fill_;
    QColor barColor_;
    QColor numberColor_;
};
