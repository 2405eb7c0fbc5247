#include "widgets/message_room.h"

#include <QFontMetricsF>
#include <cmath>

MessageRoom::MessageRoom(const QWidget* message, int spacing, int least, QWidget* parent)
    : QWidget(parent)
    , message_(message)
    , spacing_(spacing)
    , least_(least)
{
    setObjectName(QStringLiteral("messageRoom"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QSize MessageRoom::sizeHint() const
{
    return {0, least_ + toGive()};
}

QSize MessageRoom::minimumSizeHint() const
{
    return {0, least_};
}

int MessageRoom::toGive() const
{
    // A line as the message's font sets it, rounded up: the line's own height is never more.
    return spacing_ + int(std::ceil(QFontMetricsF(message_->font()).lineSpacing()));
}

int MessageRoom::toGiveIn(const QWidget* dialog)
{
    int room = 0;
    for (const MessageRoom* r : dialog->findChildren<MessageRoom*>())
        if (r->isVisibleTo(dialog))
            room += r->toGive();
    return room;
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
