#include "widgets/column_scroll_area.h"

#include <QScrollArea>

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
