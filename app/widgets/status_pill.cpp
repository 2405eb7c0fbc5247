#include "widgets/status_pill.h"

#include "theme/app_text.h"

#include <QPainter>
#include <QPainterPath>

namespace {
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
    setAccessibleName(QStringLiteral("Status: ") + label_);
    updateGeometry();
    update();
}

QColor StatusPill::labelColor(StatusTone tone)
{
    const QColor c = toneColor(tone);
    auto lift = [](float v) { return v + (1.0f - v) * 0.25f; };
    return QColor::fromRgbF(lift(c.redF()), lift(c.greenF()), lift(c.blueF()));
}

QFont StatusPill::labelFont() const
{
    QFont f = AppText::labelSmall().font;
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}

QSize StatusPill::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    // Two pixels of slack: fractional letter spacing makes the drawn text a pixel wider than its advance.
    return {padLeft + dot + gap + fm.horizontalAdvance(label_) + 2 + padRight, padTop + fm.height() + padBottom};
}

QSize StatusPill::minimumSizeHint() const
{
    const QFontMetrics fm(labelFont());
    return {
        padLeft + dot + gap + fm.horizontalAdvance(QStringLiteral("…")) + padRight, padTop + fm.height() + padBottom};
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = toneColor(tone_);
    QColor fill = tone;
    fill.setAlphaF(0.12f);
    QColor border = tone;
    border.setAlphaF(0.35f);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);

    p.setPen(Qt::NoPen);
    p.setBrush(tone);
    p.drawEllipse(QRectF(padLeft, (height() - dot) / 2.0, dot, dot));

    const QFont font = labelFont();
    p.setFont(font);
    p.setPen(labelColor(tone_));
    const QRect textRect(
        padLeft + dot + gap, padTop, width() - padLeft - dot - gap - padRight + 2, height() - padTop - padBottom);
    const QString text = QFontMetrics(font).elidedText(label_, Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
}
