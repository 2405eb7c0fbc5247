/*
 * Draws the label's text itself, cut with a trailing ellipsis to the contents width, while the
 * stored text stays whole. The ignored horizontal size policy and the zero minimum width let
 * layouts shrink it freely.
 */
#include "features/servers/ellipsis_label.h"

#include <QPainter>
#include <QStyle>

EllipsisLabel::EllipsisLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

QSize EllipsisLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void EllipsisLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = contentsRect();
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(
        area, int(alignment()) | Qt::TextSingleLine, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}
