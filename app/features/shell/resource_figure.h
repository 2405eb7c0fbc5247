#pragma once
#include "theme/app_icons.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class EllipsisLabel;
class QLabel;

// One figure of the status bar: a 14-pixel icon and "label value" in 11-pixel text. A narrow bar shows
// one of the text's shorter forms instead, and the whole text then stands in the tooltip.
class ResourceFigure : public QWidget {
    Q_OBJECT

public:
    ResourceFigure(AppIcons::Ref icon, QString tooltip, QWidget* parent = nullptr);

    // Sets the text's forms, the whole text first and each next one shorter. Each form keeps the
    // widest width it has had since the last resetWidth(), so that figures do not shift their
    // neighbours as they update ("9.9 GB", "10.0 GB", "10 GB").
    void setTexts(const QStringList& forms, const QColor& iconColor);
    // Lets the text take its own width again (another server's figures).
    void resetWidth();

    // The width the figure takes in `form` (the last form for any beyond it).
    int widthOf(int form) const;
    // Shows `form`, at most `width` pixels wide (cut with "…" when narrower than the form).
    void showForm(int form, int width);

    // The whole text ("label value") and the text shown.
    QString text() const;
    QString shownText() const;
    QColor iconColor() const { return iconColor_; }

private:
    AppIcons::Ref icon_;
    QString tooltip_;
    QColor iconColor_;
    QStringList texts_;
    QList<int> widest_;
    int form_ = 0;
    QLabel* iconLabel_;
    EllipsisLabel* text_;
};
