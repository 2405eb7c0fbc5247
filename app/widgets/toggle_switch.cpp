/*
 * A switch painted as a rounded track with a round knob, working in one of two modes chosen by
 * isCheckable(). In the default mode it keeps its own on_ value, changed only through setOn(), and
 * a click emits toggleRequested with the opposite value without moving. Made checkable,
 * QAbstractButton's checked state is the value. Both modes keep the accessible description at "on"
 * or "off".
 */
#include "widgets/toggle_switch.h"

#include "theme/app_theme.h"
#include "widgets/press_guard.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    setAccessibleDescription(QStringLiteral("off"));
    // Its guard times its presses from the first one, whatever style the application has.
    PressGuard::of(this);
    // Only the non-checkable mode answers a click here; checkable clicks flip the checked state
    // and reach the toggled handler below.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isCheckable())
            return;
        // Asking for a change is a request: a double click asks once.
        PressGuard::of(this)->engage();
        emit toggleRequested(!on_);
    });
    connect(this, &QAbstractButton::toggled, this,
        [this](bool on) { setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off")); });
}

void ToggleSwitch::setOn(bool on)
{
    if (isCheckable()) {
        setChecked(on);
        return;
    }
    // Setting the current value repaints nothing, and no mode's setOn emits toggleRequested.
    if (on_ == on)
        return;
    on_ = on;
    setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = AppTheme::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.38);
    const bool on = isOn();
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
    } else {
        p.setPen(QPen(c.outline, 2));
        p.setBrush(c.surfaceContainerHighest);
    }
    p.drawRoundedRect(track, radius, radius);
    // At the 52×32 hint the track spans x 1 to 51 with radius 15, so the knob's centre sits at x
    // 16 when off and x 36 when on, growing from 16 to 24 px across.
    const qreal knob = on ? 24 : 16;
    const qreal cx = on ? track.right() - radius : track.left() + radius;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? c.onPrimary : c.outline);
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.primary, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}
