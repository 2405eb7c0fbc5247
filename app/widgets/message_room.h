#pragma once
#include <QWidget>

// Room a dialog keeps between its content and its buttons for the messages that come and go above them
// (its refusal line, a field's own message): `least` high at the least, and one line of `message`'s
// text with the `spacing` it comes with more. A message that appears takes its height, so that the
// buttons stay where they were: growDialogToContent has the room give what the content needs (to a
// scroll area among the fields too) before it makes the dialog taller. It takes no more than that room.
// When the message goes, the room takes back what it gave, so that nothing else moves either.
class MessageRoom : public QWidget {
    Q_OBJECT

public:
    MessageRoom(QWidget* message, int spacing, int least, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What it can still give, and giving it: the room asks that much less of its dialog.
    int toGive() const;
    void give(int height);
    // Takes back what it gave, to be given again as the content asks now.
    void takeBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int room() const;

    const QWidget* message_;
    int spacing_;
    int least_;
    int given_ = 0;
};

// Keeps `w`'s place in its layout while it is hidden (a busy indicator beside a button or above a
// form's end), so that showing it moves nothing around it.
void keepPlaceWhenHidden(QWidget* w);
// Keeps a line of room for a message label or text while it is hidden or empty, in a form that scrolls
// or holds no MessageRoom: a one-line message moves nothing below it.
void keepLineForMessage(QWidget* message);
