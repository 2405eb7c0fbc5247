/*
 * Builds a settings row: a wrapping title with an optional subtitle on the left and a ToggleSwitch
 * on the right. A left click anywhere on the row becomes a toggle of that switch; the press is
 * swallowed and the toggle happens on release. The on/off state lives only in the switch, read
 * through isOn or toggle().
 */
#include "widgets/switch_row.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent)
    : QWidget(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("row:") + title);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    title_ = AppText::label(title, AppText::bodyLarge(), this);
    // Plain text format keeps titles from being read as rich text.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    text->addWidget(title_);
    subtitle_ = AppText::label(subtitle, AppText::bodySmall().withColor(c.onSurfaceVariant), this);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    // An empty subtitle is hidden, so it takes no space under the title.
    subtitle_->setVisible(!subtitle.isEmpty());
    text->addWidget(subtitle_);
    // Stretch 1 gives the spare width to the text column, so the switch keeps its own size at the
    // right.
    row->addLayout(text, 1);
    switch_ = new ToggleSwitch(this);
    switch_->setObjectName(title);
    switch_->setAccessibleName(title);
    switch_->setCheckable(true);
    switch_->setChecked(on);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

bool SwitchRow::isOn() const
{
    return switch_->isChecked();
}

void SwitchRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting the left press makes this row the mouse grabber, so the matching release comes
    // back to mouseReleaseEvent.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SwitchRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the row, so pressing and then dragging off the row cancels the
    // toggle. A disabled row ignores clicks.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled()) {
        // Focus moves to the switch so that the keyboard then works it.
        switch_->setFocus(Qt::MouseFocusReason);
        switch_->toggle();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
