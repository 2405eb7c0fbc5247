/*
 * Installs TabBar as the bar of a plain QTabWidget.
 */
#include "widgets/tab_widget.h"

#include "widgets/tab_bar.h"

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    setTabBar(new TabBar(this));
}
