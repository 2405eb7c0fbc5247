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

    // Sets the value; the text keeps the widest width it has had since the last resetWidth(), so that
    // figures do not shift their neighbours as they update ("9.9 GB", "10.0 GB", "10 GB").
    void setValue(const QString& value, const QColor& iconColor);
    // Lets the text take its own width again (another server's figures).
    void resetWidth();
    QString text() const;
    QColor iconColor() const { return iconColor_; }

private:
    QString label_;
    AppIcons::Ref icon_;
    QColor iconColor_;
    QLabel* iconLabel_;
    QLabel* text_;
};
