#pragma once
#include "widgets/item_list_layout.h"

// Lays its items out left to right and wraps them onto further lines.
class FlowLayout : public ItemListLayout {
public:
    FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing);

    Qt::Orientations expandingDirections() const override { return {}; }
    QSize minimumSize() const override;
    QSize sizeHint() const override;

private:
    int arrange(const QRect& rect, bool apply) const override;

    int hSpacing_;
    int vSpacing_;
};
