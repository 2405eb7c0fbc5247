#include "widgets/message_room.h"

#include "widgets/show_dialog.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

MessageRoom::MessageRoom(QWidget* message, int spacing, int least, QWidget* parent)
    : QWidget(parent)
    , message_(message)
    , spacing_(spacing)
    , least_(least)
{
    setObjectName(QStringLiteral("messageRoom"));
    // Extra height of the dialog goes to its content, not here.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    message->installEventFilter(this);
}

bool MessageRoom::eventFilter(QObject* watched, QEvent* event)
{
    // The message hidden on its own, not with its dialog: the room is counted again from what shows now.
    if (watched == message_ && event->type() == QEvent::Hide && message_->isHidden())
        if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog->isVisible())
            growDialogToContent(dialog);
    return QWidget::eventFilter(watched, event);
}

int MessageRoom::room() const
{
    // A line as the message's font sets it, rounded up: the line's own height is never more.
    return spacing_ + int(std::ceil(QFontMetricsF(message_->font()).lineSpacing()));
}

QSize MessageRoom::sizeHint() const
{
    return {0, least_ + room() - given_};
}

QSize MessageRoom::minimumSizeHint() const
{
    return {0, least_};
}

int MessageRoom::toGive() const
{
    return room() - given_;
}

void MessageRoom::give(int height)
{
    given_ += std::clamp(height, 0, toGive());
    updateGeometry();
}

void MessageRoom::takeBack()
{
    given_ = 0;
    updateGeometry();
}

void keepPlaceWhenHidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

void keepLineForMessage(QWidget* message)
{
    keepPlaceWhenHidden(message);
    message->setMinimumHeight(int(std::ceil(QFontMetricsF(message->font()).lineSpacing())));
}
