#pragma once
#include <QFrame>

class QLabel;

// A shell command in a rounded box, selectable, with a "Copy" button that puts it on the clipboard and
// says so in a snack bar.
class CopyableCommand : public QFrame {
    Q_OBJECT

public:
    explicit CopyableCommand(const QString& command, QWidget* parent = nullptr);

    void setCommand(const QString& command);
    QString command() const;
    void copy();

private:
    QLabel* text_;
};
