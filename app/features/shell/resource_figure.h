#pragma once
#include "theme/app_icons.h"

#include <QColor>
#include <QWidget>

class QLabel;

// One figure of the status bar: a 14-pixel icon and "label value" in 11-pixel text.
class ResourceFigure : public QWidget {
    Q_OBJECT

public:
    ResourceFigure(QString label, AppIcons::Ref icon, const QString& tooltip, QWidget* parent = nullptr);

    void setValue(const QString& value, const QColor& iconColor);
    QString text() const;
    QColor iconColor() const { return iconColor_; }

private:
    QString label_;
    AppIcons::Ref icon_;
    QColor iconColor_;
    QLabel* iconLabel_;
    QLabel* text_;
};
