/*
 * Turns left-button drags on the divider into relative horizontal steps. A press records the
 * pointer's global x, each move emits the distance from the last recorded x and stores the new
 * one, and a release clears it so that later moves emit nothing.
 */
#include "features/shell/sidebar_resize_handle.h"

#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

SidebarResizeHandle::SidebarResizeHandle(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar-resize-handle"));
    setFixedWidth(8);
    setCursor(Qt::SizeHorCursor);
    setToolTip(QStringLiteral("Drag to resize menu"));
}

void SidebarResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Draws a one-pixel line down the middle of the 8-wide strip, at x 4.
    p.fillRect(QRect(width() / 2, 0, 1, height()), AppTheme::current().colors.outlineVariant);
}

void SidebarResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        lastX_ = qRound(event->globalPosition().x());
}

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!lastX_)
        return;
    // Global coordinates keep each step right even when the resize moves the handle under the
    // pointer.
    const int x = qRound(event->globalPosition().x());
    const int dx = x - *lastX_;
    lastX_ = x;
    emit dragged(dx);
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    lastX_.reset();
}
