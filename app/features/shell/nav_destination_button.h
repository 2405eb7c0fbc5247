#pragma once
#include "theme/app_icons.h"

#include <QAbstractButton>
#include <optional>

// One destination of the rail or the bottom bar: the icon in a pill-shaped indicator with the
// label under it (stacked), or icon and label in one row (extended rail). The filled icon and the
// indicator show while it is selected.
class NavDestinationButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Shape { Stacked, Row };

    NavDestinationButton(AppIcons::Ref icon, AppIcons::Ref selectedIcon, QString label, QWidget* parent = nullptr);

    void setShape(Shape shape);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Replaces what the destination shows (the bottom bar's fifth destination).
    void setContent(AppIcons::Ref icon, AppIcons::Ref selectedIcon, QString label);
    void setLabel(QString label);
    AppIcons::Ref shownIcon() const { return selected_ ? selectedIcon_ : icon_; }
    QString label() const { return label_; }
    // The font of the label under the icon (its weight follows the selection); the label style's
    // until set. The rail sets one in which every one of its labels fits.
    void setStackedFont(const QFont& font);
    // The font the label is painted in now.
    QFont labelFont() const;
    // The width a label under the icon has in a button `width` wide.
    static int stackedLabelRoom(int width) { return width - 4; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AppIcons::Ref icon_;
    AppIcons::Ref selectedIcon_;
    QString label_;
    Shape shape_ = Shape::Stacked;
    bool selected_ = false;
    bool hovered_ = false;
    std::optional<QFont> stackedFont_;
};
