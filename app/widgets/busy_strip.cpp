#include "widgets/busy_strip.h"

#include <QProgressBar>

QProgressBar* busyStrip(QWidget* parent, int height)
{
    auto* strip = new QProgressBar(parent);
    strip->setObjectName(QStringLiteral("busyStrip"));
    strip->setRange(0, 0);
    strip->setTextVisible(false);
    strip->setFixedHeight(height);
    QSizePolicy policy = strip->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    strip->setSizePolicy(policy);
    strip->hide();
    return strip;
}
