/*
 * Paints the label's text itself, cut with "…" to the contents width, and answers a tooltip
 * request with the whole text only when isElided finds the text wider than that width.
 */
#include "widgets/ellipsis_label.h"

#include "widgets/plain_text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

EllipsisLabel::EllipsisLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    // With an ignored horizontal policy and a zero minimum width, a layout may shrink the label
    // below its text; paintEvent then elides.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

QSize EllipsisLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

bool EllipsisLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

bool EllipsisLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event is taken either way, and hideText clears a tooltip left from an earlier hover.
        if (isElided())
            QToolTip::showText(help->globalPos(), plainToolTip(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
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
