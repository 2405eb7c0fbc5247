#pragma once
#include "widgets/item_list_layout.h"

// Lays its items out left to right and wraps them onto further lines; each line starts at the left, or
// ends at the right (setLineAlignment(Qt::AlignRight)).
class FlowLayout : public ItemListLayout {
public:
    FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing);

    void setLineAlignment(Qt::Alignment alignment);

    Qt::Orientations expandingDirections() const override { return {}; }
    QSize minimumSize() const override;
    QSize sizeHint() const override;

private:
    int arrange(const QRect& rect, bool apply) const override;

    int hSpacing_;
    int vSpacing_;
    Qt::Alignment lineAlignment_ = Qt::AlignLeft;
};
