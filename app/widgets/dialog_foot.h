#pragma once
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The buttons at the right end of a dialog's foot: a text button that dismisses and one that confirms,
// in that order. The foot names the dialog's default action, which Return runs outside a button: the
// confirming button, filled; for a destructive action the confirming button is red and the default
// stays the dismissing one, so that a stray Return destroys nothing. Neither button becomes the default
// by taking focus (a focused button takes Return itself, see showDialog). The caller connects both
// and adds `row`.
enum class FootAction { Confirms, Destroys };
struct DialogFoot {
    QHBoxLayout* row;
    QPushButton* dismiss;
    QPushButton* confirm;
};
DialogFoot dialogFoot(
    QWidget* dialog, const QString& dismissText, const QString& confirmText, FootAction action = FootAction::Confirms);
// The same foot around a confirming button the caller made (a busy button); it is given the filled or
// red look here.
DialogFoot dialogFoot(
    QWidget* dialog, const QString& dismissText, QPushButton* confirm, FootAction action = FootAction::Confirms);
// A foot with one button that closes a dialog which only shows something; it is the default.
DialogFoot closeFoot(QWidget* dialog, const QString& closeText, const char* role = "text");
