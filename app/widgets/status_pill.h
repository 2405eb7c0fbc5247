#pragma once
#include "widgets/status_tone.h"

#include <QWidget>

class QPainter;

// A capsule with a dot and a label in a tone; announced as "Status: " + label; the label is elided
// when the pill is squeezed, the dot stays.
class StatusPill : public QWidget {
    Q_OBJECT

public:
    StatusPill(QString label, StatusTone tone, QWidget* parent = nullptr);
    explicit StatusPill(const StatusResult& status, QWidget* parent = nullptr);

    QString label() const { return label_; }
    StatusTone tone() const { return tone_; }
    void setStatus(const QString& label, StatusTone tone);

    // The label's colour: the tone moved 25 % of the way towards white.
    static QColor labelColor(StatusTone tone);

    // The pill's painting and size, shared with item delegates that paint pills in table cells.
    static QFont pillFont();
    static QSize pillSize(const QString& label);
    static void paint(QPainter* painter, const QRect& box, const QString& label, StatusTone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    StatusTone tone_;
};
