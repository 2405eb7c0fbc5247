/*
 * Paints a navigation destination as a custom QAbstractButton in one of two shapes. A Row puts
 * icon and label side by side in a full-width pill; a stacked cell puts the icon in a small pill
 * with the label under it. Setters only store state and call update(), and paintEvent draws
 * everything from those fields, taking colours from the current theme on each paint.
 */
#include "features/shell/nav_destination_button.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

NavDestinationButton::NavDestinationButton(
    AppIcons::Ref icon, AppIcons::Ref selectedIcon, QString label, QWidget* parent)
    : QAbstractButton(parent)
    , icon_(std::move(icon))
    , selectedIcon_(std::move(selectedIcon))
    , label_(std::move(label))
{
    setCursor(Qt::PointingHandCursor);
    // TabFocus only, so a mouse click does not pull the focus away from where the user is working.
    setFocusPolicy(Qt::TabFocus);
    setText(label_);
    setAccessibleName(label_);
}

void NavDestinationButton::setShape(Shape shape)
{
    shape_ = shape;
    // updateGeometry is needed because the shape changes sizeHint: 200×56 for a row, 72×64
    // stacked.
    updateGeometry();
    update();
}

void NavDestinationButton::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

void NavDestinationButton::setContent(AppIcons::Ref icon, AppIcons::Ref selectedIcon, QString label)
{
    icon_ = std::move(icon);
    selectedIcon_ = std::move(selectedIcon);
    label_ = std::move(label);
    setText(label_);
    setAccessibleName(label_);
    update();
}

void NavDestinationButton::setLabel(QString label)
{
    label_ = std::move(label);
    setText(label_);
    setAccessibleName(label_);
    update();
}

void NavDestinationButton::setStackedFont(const QFont& font)
{
    stackedFont_ = font;
    update();
}

QFont NavDestinationButton::labelFont() const
{
    // Rows use labelLarge; stacked cells use the font set by setStackedFont, else labelMedium. The
    // weight rises to DemiBold when selected.
    QFont font = shape_ == Shape::Row ? AppText::labelLarge().font : stackedFont_.value_or(AppText::labelMedium().font);
    font.setWeight(selected_ ? QFont::DemiBold : QFont::Medium);
    return font;
}

QSize NavDestinationButton::sizeHint() const
{
    return shape_ == Shape::Row ? QSize(200, 56) : QSize(72, 64);
}

void NavDestinationButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavDestinationButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavDestinationButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = AppTheme::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor iconColor = selected_ ? c.onPrimaryContainer : c.onSurfaceVariant;
    const QColor labelColor = selected_ ? c.primary : c.onSurfaceVariant;
    const QFont font = labelFont();
    QColor hover = c.onSurface;
    hover.setAlphaF(0.08);

    if (shape_ == Shape::Row) {
        // The pill is inset 12 pixels at the sides and 4 at top and bottom, with ends rounded by
        // half its height.
        const QRectF pill = QRectF(rect()).adjusted(12, 4, -12, -4);
        if (selected_ || hovered_ || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(selected_ ? c.primaryContainer : hover);
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        }
        const QRect iconRect(int(pill.left()) + 16, (height() - 24) / 2, 24, 24);
        AppIcons::icon(shownIcon(), iconColor).paint(&p, iconRect);
        p.setFont(font);
        p.setPen(labelColor);
        // The text starts 13 pixels after the icon and stops 16 before the pill's end. On a
        // 200-wide row the pill runs from 12 to 188 and the icon from 28 to 51, so the text spans
        // 64 to 172, 108 pixels, and longer labels are elided.
        const QRect textRect(iconRect.right() + 13, 0, int(pill.right()) - iconRect.right() - 13 - 16, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(font).elidedText(label_, Qt::ElideRight, textRect.width()));
        return;
    }
    // Stacked cells centre a 56×32 pill 6 pixels from the top; in the 72-wide hint it spans 8 to
    // 64.
    const QRectF pill((width() - 56) / 2.0, 6, 56, 32);
    if (selected_ || hovered_ || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected_ ? c.primaryContainer : hover);
        p.drawRoundedRect(pill, 16, 16);
    }
    const QRect iconRect(int(pill.center().x()) - 12, int(pill.center().y()) - 12, 24, 24);
    AppIcons::icon(shownIcon(), iconColor).paint(&p, iconRect);
    p.setFont(font);
    p.setPen(labelColor);
    // stackedLabelRoom sets how wide the label may be; the label box is centred under the pill, 4
    // pixels below it and 18 pixels high.
    const int room = stackedLabelRoom(width());
    const QRect textRect((width() - room) / 2, int(pill.bottom()) + 4, room, 18);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
        QFontMetrics(font).elidedText(label_, Qt::ElideRight, textRect.width()));
}
