/*
 * Lays out one checkable push button per segment in an exclusive QButtonGroup, each button's id
 * being its segment's index, so ids map straight back into segments_. A click turns the id into
 * that segment's value and emits valueChanged only when it differs from value_; setValue checks
 * buttons directly and emits nothing.
 */
#include "widgets/segmented_buttons.h"

#include "theme/app_theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedButtons::SegmentedButtons(QList<Segment> segments, const QString& value, QWidget* parent)
    : QWidget(parent)
    , segments_(std::move(segments))
    , group_(new QButtonGroup(this))
    , value_(value)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group_->setExclusive(true);
    const ColorScheme& c = AppTheme::current().colors;
    for (int i = 0; i < segments_.size(); ++i) {
        const Segment& s = segments_.at(i);
        auto* button = new QPushButton(s.label, this);
        AppTheme::setRole(button, "segment");
        if (!s.icon.isNull()) {
            QIcon icon = AppIcons::icon(s.icon, c.onSurfaceVariant);
            // The On state gets a pixmap in onPrimaryContainer, so a checked segment's icon
            // differs from the unchecked onSurfaceVariant one.
            icon.addPixmap(
                AppIcons::pixmap(s.icon, c.onPrimaryContainer, 18, devicePixelRatioF()), QIcon::Normal, QIcon::On);
            button->setIcon(icon);
            button->setIconSize(QSize(18, 18));
        }
        button->setCheckable(true);
        // Only a segment whose value equals value_ starts checked; with no match, none does.
        button->setChecked(s.value == value_);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("value", s.value);
        group_->addButton(button, i);
        row->addWidget(button);
    }
    // The stretch keeps the segments at their natural width, packed at the left.
    row->addStretch(1);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        const QString chosen = segments_.at(id).value;
        if (chosen == value_)
            return;
        value_ = chosen;
        emit valueChanged(chosen);
    });
}

void SegmentedButtons::setValue(const QString& value)
{
    // value_ is stored even when no segment carries it.
    value_ = value;
    for (int i = 0; i < segments_.size(); ++i)
        group_->button(i)->setChecked(segments_.at(i).value == value);
}

QAbstractButton* SegmentedButtons::button(const QString& value) const
{
    // A linear search returns the first segment's button with that value, or null when none has
    // it.
    for (int i = 0; i < segments_.size(); ++i)
        if (segments_.at(i).value == value)
            return group_->button(i);
    return nullptr;
}
