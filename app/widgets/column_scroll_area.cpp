/*
 * Sets up vertical-only scrolling columns: a frameless, resizable scroll area, a one-call setup
 * that fills an owner with one, and the height that content needs at a given width.
 */
#include "widgets/column_scroll_area.h"

#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea* columnScrollArea(QWidget* parent, QWidget* content)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (content)
        scroll->setWidget(content);
    return scroll;
}

QVBoxLayout* scrolledColumn(QWidget* owner)
{
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    outer->addWidget(columnScrollArea(owner, content));
    return column;
}

int heightAtWidth(const QWidget* content, int width)
{
    // A widget without height-for-width reports the same height at every width.
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}
