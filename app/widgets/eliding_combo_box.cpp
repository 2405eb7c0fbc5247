#include "widgets/eliding_combo_box.h"

#include "widgets/plain_text.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>
#include <algorithm>

int ElidingComboBox::textRoom() const
{
    // From where the text starts to the arrow: a style sheet's padding for the arrow can make the style's
    // own field narrower than the room the text is drawn in.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    int room = arrow.isValid() && arrow.left() > field.left() ? arrow.left() - field.left() - 4 : field.width();
    if (currentIndex() >= 0 && !itemIcon(currentIndex()).isNull())
        room -= iconSize().width() + 4;
    return std::max(0, room);
}

QString ElidingComboBox::shownText() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, textRoom());
}

void ElidingComboBox::paintEvent(QPaintEvent*)
{
    // The frame and arrow as QComboBox paints them; the text drawn here, elided to the room up to the
    // arrow (the style would cut it short of that where a style sheet pads the arrow's side).
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() >= 0 && !itemIcon(currentIndex()).isNull()) {
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return;
    }
    const bool placeholder = currentIndex() < 0;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QRect room(field.left(), 0, textRoom(), height());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    painter.setPen(placeholder ? option.palette.color(group, QPalette::PlaceholderText)
                               : option.palette.color(group, QPalette::ButtonText));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(placeholder ? placeholderText() : currentText(), Qt::ElideRight, room.width()));
}

bool ElidingComboBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != currentText())
            QToolTip::showText(help->globalPos(), plainToolTip(currentText()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QComboBox::event(event);
}
