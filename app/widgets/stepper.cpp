/*
 * Builds a vertical step list. Stepper keeps a column layout of StepHeader buttons, each followed
 * by its content, and a trailing stretch keeps them packed at the top. addStep and setCurrent both
 * end in showSteps, which derives every header's active and complete flags from current_ and shows
 * only the current step's content. A header click is only forwarded as stepTapped with that step's
 * index; the stepper never changes its current step by itself, so the owner must call setCurrent.
 */
#include "widgets/stepper.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

StepHeader::StepHeader(int number, QString title, QString subtitle, QWidget* parent)
    : QAbstractButton(parent)
    , number_(number)
    , title_(std::move(title))
    , subtitle_(std::move(subtitle))
{
    // The button text is not drawn by the base class, because paintEvent draws title_ itself.
    setText(title_);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepHeader::setState(bool active, bool complete)
{
    active_ = active;
    complete_ = complete;
    update();
}

QSize StepHeader::sizeHint() const
{
    // The height is fixed: 44 for a title alone and 52 with a subtitle line. The 240 width is only
    // a hint, and the Expanding policy lets the header widen.
    return {240, subtitle_.isEmpty() ? 44 : 52};
}

void StepHeader::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = AppTheme::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover wash is onSurface at an alpha of 14 out of 255.
    if (underMouse())
        p.fillRect(rect(), QColor(c.onSurface.red(), c.onSurface.green(), c.onSurface.blue(), 14));
    // A 24-px circle sits 8 px from the left and is centred vertically; the text start at 44
    // leaves 12 px after it.
    const QRectF circle(8, (height() - 24) / 2.0, 24, 24);
    const QColor fill = active_ ? c.primary : QColor(c.onSurface.red(), c.onSurface.green(), c.onSurface.blue(), 97);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    if (complete_) {
        // Insetting by 4 px on each side leaves 16 px, the size the tick pixmap is rendered at.
        p.drawPixmap(circle.adjusted(4, 4, -4, -4).toRect(),
            AppIcons::pixmap(AppIcons::Ref("check_circle", AppIcons::Filled), c.onPrimary, 16, devicePixelRatioF()));
    } else {
        QFont f = AppText::labelMedium().font;
        p.setFont(f);
        p.setPen(active_ ? c.onPrimary : c.surface);
        p.drawText(circle, Qt::AlignCenter, QString::number(number_));
    }
    const int left = 44;
    const TextStyle title = AppText::titleSmall().withColor(active_ ? c.onSurface : c.onSurfaceVariant);
    p.setFont(title.font);
    p.setPen(title.color);
    const QFontMetrics tm(title.font);
    if (subtitle_.isEmpty()) {
        p.drawText(QRect(left, 0, width() - left - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
            tm.elidedText(title_, Qt::ElideRight, width() - left - 8));
    } else {
        const TextStyle sub = AppText::bodySmall().withColor(c.onSurfaceVariant);
        const QFontMetrics sm(sub.font);
        // This centres the two-line block of title height, a 2-px gap and subtitle height. For
        // example, height 52, title 20 and subtitle 16 give top = (52 − 38) / 2 = 7.
        const int top = (height() - tm.height() - sm.height() - 2) / 2;
        p.drawText(QRect(left, top, width() - left - 8, tm.height()), Qt::AlignLeft,
            tm.elidedText(title_, Qt::ElideRight, width() - left - 8));
        p.setFont(sub.font);
        p.setPen(sub.color);
        p.drawText(QRect(left, top + tm.height() + 2, width() - left - 8, sm.height()), Qt::AlignLeft,
            sm.elidedText(subtitle_, Qt::ElideRight, width() - left - 8));
    }
    // The focus ring is 2 px wide, inset by 1 px so the pen stays inside the widget.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.primary, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

Stepper::Stepper(QWidget* parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    // The stretch must stay last, because addStep inserts every header and content before it.
    column_->addStretch(1);
}

int Stepper::addStep(const QString& title, const QString& subtitle, QWidget* content)
{
    // The index is taken before the append, so the first step is index 0; its header shows number
    // 1.
    const int index = int(steps_.size());
    auto* header = new StepHeader(index + 1, title, subtitle, this);
    header->setObjectName(QStringLiteral("step:") + title);
    content->setParent(this);
    // The content sits under its header, indented past the circle.
    content->setContentsMargins(44, 4, 8, 16);
    // count() − 1 is the stretch's position. Inserting the header and then the content there keeps
    // the order header, content for each step, with the stretch last.
    column_->insertWidget(column_->count() - 1, header);
    column_->insertWidget(column_->count() - 1, content);
    // The index is captured by value, so each header reports its own step.
    connect(header, &QAbstractButton::clicked, this, [this, index] { emit stepTapped(index); });
    steps_.append({header, content});
    // Because current_ starts at 0, the first step added is current and open, and later steps are
    // added closed and inactive.
    showSteps();
    return index;
}

void Stepper::setCurrent(int index)
{
    // With no steps the upper bound is max(0, −1) = 0, so current_ stays 0. With 3 steps,
    // setCurrent(7) gives 2 and setCurrent(−1) gives 0.
    current_ = std::clamp(index, 0, std::max(0, count() - 1));
    showSteps();
}

void Stepper::showSteps()
{
    for (int i = 0; i < steps_.size(); ++i) {
        // With current_ at 2, steps 0 and 1 are active and complete, step 2 is active but not
        // complete, and later steps are neither.
        steps_[i].header->setState(i <= current_, i < current_);
        steps_[i].content->setVisible(i == current_);
    }
}
