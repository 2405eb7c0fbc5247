/*
 * Draws a status capsule made of a tinted rounded box, a dot in the tone's colour and an elided
 * label. The drawing lives in static helpers so that delegates can paint the same pill without a
 * widget; the widget only stores a label and a tone and hands them to paint. pillSize,
 * minimumSizeHint and paint all take their geometry from the same padding constants and pillFont,
 * so a change to one must be matched in the others.
 */
#include "widgets/status_pill.h"

#include "theme/app_text.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Left to right the pill is padLeft, the dot, gap, the label and padRight; padTop and padBottom
// sit around one line of text.
constexpr int padLeft = 8, padTop = 2, padRight = 10, padBottom = 2, dot = 6, gap = 6;
}

StatusPill::StatusPill(QString label, StatusTone tone, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
    , tone_(tone)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Status: ") + label_);
}

StatusPill::StatusPill(const StatusResult& status, QWidget* parent)
    : StatusPill(status.label, status.tone, parent)
{
}

void StatusPill::setStatus(const QString& label, StatusTone tone)
{
    label_ = label;
    tone_ = tone;
    // The accessible name is rebuilt with the label, as in the constructor, so screen readers
    // announce the new state.
    setAccessibleName(QStringLiteral("Status: ") + label_);
    // A new label changes the width from sizeHint, so the layout is told before the repaint.
    updateGeometry();
    update();
}

QColor StatusPill::labelColor(StatusTone tone)
{
    const QColor c = toneColor(tone);
    // Each channel moves a quarter of the way to 1.0, so a channel of 0.2 becomes 0.2 + 0.8 × 0.25
    // = 0.4.
    auto lift = [](float v) { return v + (1.0f - v) * 0.25f; };
    return QColor::fromRgbF(lift(c.redF()), lift(c.greenF()), lift(c.blueF()));
}

QFont StatusPill::pillFont()
{
    QFont f = AppText::labelSmall().font;
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}

QSize StatusPill::pillSize(const QString& label)
{
    const QFontMetrics fm(pillFont());
    // Two pixels of slack: fractional letter spacing makes the drawn text a pixel wider than its advance.
    return {padLeft + dot + gap + fm.horizontalAdvance(label) + 2 + padRight, padTop + fm.height() + padBottom};
}

QSize StatusPill::sizeHint() const
{
    return pillSize(label_);
}

QSize StatusPill::minimumSizeHint() const
{
    const QFontMetrics fm(pillFont());
    // The smallest width leaves room only for the dot and an ellipsis, so a squeezed pill keeps
    // its dot and shows "…".
    return {
        padLeft + dot + gap + fm.horizontalAdvance(QStringLiteral("…")) + padRight, padTop + fm.height() + padBottom};
}

void StatusPill::paint(QPainter* p, const QRect& rect, const QString& label, StatusTone tone)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor toneCol = toneColor(tone);
    QColor fill = toneCol;
    fill.setAlphaF(0.12f);
    QColor border = toneCol;
    border.setAlphaF(0.35f);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it is not clipped at the
    // widget's edges.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives the box fully round ends.
    const qreal radius = box.height() / 2;
    p->setPen(QPen(border, 1));
    p->setBrush(fill);
    p->drawRoundedRect(box, radius, radius);

    p->setPen(Qt::NoPen);
    p->setBrush(toneCol);
    // The dot starts padLeft from the left and is centred vertically with a fractional offset, so
    // odd heights do not push it a pixel off centre.
    p->drawEllipse(QRectF(rect.x() + padLeft, rect.y() + (rect.height() - dot) / 2.0, dot, dot));

    const QFont font = pillFont();
    p->setFont(font);
    p->setPen(labelColor(tone));
    // The +2 gives the text the same two pixels of slack that pillSize adds, so a pill shown at
    // its size hint does not elide its own label.
    const QRect textRect(rect.x() + padLeft + dot + gap, rect.y() + padTop,
        rect.width() - padLeft - dot - gap - padRight + 2, rect.height() - padTop - padBottom);
    const QString text = QFontMetrics(font).elidedText(label, Qt::ElideRight, textRect.width());
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    // Restoring leaves the caller's pen, brush, font and render hints as they were before the pill
    // was painted.
    p->restore();
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(&p, rect(), label_, tone_);
}
