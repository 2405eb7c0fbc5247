/*
 * Builds a hidden, indeterminate progress bar (range 0 to 0) that keeps its layout room, so
 * callers only toggle its visibility.
 */
#include "widgets/busy_strip.h"

#include "widgets/message_room.h"

#include <QProgressBar>

QProgressBar* busyStrip(QWidget* parent, int height)
{
    auto* strip = new QProgressBar(parent);
    strip->setObjectName(QStringLiteral("busyStrip"));
    strip->setRange(0, 0);
    strip->setTextVisible(false);
    strip->setFixedHeight(height);
    keepPlaceWhenHidden(strip);
    strip->hide();
    return strip;
}
