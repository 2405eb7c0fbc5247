#pragma once
#include "theme/app_icons.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A single-choice row of segments, each a checkable button carrying a value; exactly one is chosen.
class SegmentedButtons : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QString value;
        QString label;
        AppIcons::Ref icon;
    };

    SegmentedButtons(QList<Segment> segments, const QString& value, QWidget* parent = nullptr);

    QString value() const { return value_; }
    // Chooses the segment of `value` without telling anyone.
    void setValue(const QString& value);
    QAbstractButton* button(const QString& value) const;

signals:
    // The user chose another segment.
    void valueChanged(const QString& value);

private:
    QList<Segment> segments_;
    QButtonGroup* group_;
    QString value_;
};
