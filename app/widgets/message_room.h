#pragma once
#include <QWidget>

// Room a dialog keeps between its content and its buttons for the messages that come and go above them
// (its refusal line, a field's own message): `least` high at the least, and one line of `message`'s
// text with the `spacing` it comes with more while no message takes it. A message that appears takes
// its height, so that the buttons stay where they were; only a message longer than the room makes the
// dialog taller (growDialogToContent counts the room as given first). Extra height of the dialog goes
// here too, so that the buttons keep to its bottom edge.
class MessageRoom : public QWidget {
    Q_OBJECT

public:
    MessageRoom(const QWidget* message, int spacing, int least, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height it gives to messages before the dialog needs to grow.
    int toGive() const;

    // The room every visible MessageRoom of `dialog` gives.
    static int toGiveIn(const QWidget* dialog);

private:
    const QWidget* message_;
    int spacing_;
    int least_;
};

// Keeps `w`'s place in its layout while it is hidden (a busy indicator beside a button or above a
// form's end), so that showing it moves nothing around it.
void keepPlaceWhenHidden(QWidget* w);
// Keeps a line of room for a message label or text while it is hidden or empty, in a form that scrolls
// or holds no MessageRoom: a one-line message moves nothing below it.
void keepLineForMessage(QWidget* message);
