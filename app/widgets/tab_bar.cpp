#include "widgets/tab_bar.h"

#include <QStyle>

TabBar::TabBar(QWidget* parent)
    : QTabBar(parent)
{
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}

bool TabBar::isCompact() const
{
    return property("compact").toBool();
}

void TabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    fitPadding(true);
}

void TabBar::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    fitPadding(true);
}

void TabBar::resizeEvent(QResizeEvent* event)
{
    QTabBar::resizeEvent(event);
    fitPadding(false);
}

void TabBar::setCompact(bool compact)
{
    if (isCompact() == compact)
        return;
    setProperty("compact", compact);
    style()->unpolish(this);
    style()->polish(this);
    // The tabs are measured and laid out again in the new padding (setting the elide mode relayouts them).
    setElideMode(elideMode());
    updateGeometry();
}

void TabBar::fitPadding(bool remeasure)
{
    // Measured roomy: once a tab came or went, and whenever the roomy padding is the tabs'.
    if (remeasure)
        setCompact(false);
    if (!isCompact()) {
        roomyWidth_ = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i))
                roomyWidth_ += tabSizeHint(i).width();
    }
    setCompact(roomyWidth_ > width());
}
