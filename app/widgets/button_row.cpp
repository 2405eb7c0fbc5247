/*
 * Wraps a margin-free FlowLayout that uses the same horizontal and vertical spacing; every added
 * widget goes straight into it.
 */
#include "widgets/button_row.h"

#include "widgets/flow_layout.h"

ButtonRow::ButtonRow(QWidget* parent, Qt::Alignment alignment, int spacing)
    : QWidget(parent)
    , flow_(new FlowLayout(this, spacing, spacing))
{
    flow_->setContentsMargins(0, 0, 0, 0);
    flow_->setLineAlignment(alignment);
}

void ButtonRow::addWidget(QWidget* widget)
{
    flow_->addWidget(widget);
}
