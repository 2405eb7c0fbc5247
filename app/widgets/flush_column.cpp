/*
 * Gives owner a vertical layout with no margins and no spacing.
 */
#include "widgets/flush_column.h"

#include <QVBoxLayout>

QVBoxLayout* flushColumn(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}
