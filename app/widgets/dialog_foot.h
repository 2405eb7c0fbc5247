#pragma once
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The buttons at the right end of a dialog's foot: a text button that dismisses and one that confirms,
// in that order. The foot names the dialog's default action, which Return runs outside a button. The
// default follows what the action does, the colour what the page asks for:
// - Confirms: a routine step; the confirming button is filled and the default.
// - Destroys: a deletion; the confirming button is red and the dismissing one the default.
// - Irreversible: a step that removes, disconnects, uninstalls, restores over, rolls back, forces or
//   overwrites, a review whose step replaces something running, or a step that goes on despite a warning
//   ("anyway"), shown in the filled colour; the dismissing button is the default all the same.
// So a stray Return takes nothing away and runs nothing the user was warned of. Neither button becomes the
// default by taking focus (a focused button takes Return itself, see showDialog). The caller connects both and
// adds `row`.
enum class FootAction { Confirms, Destroys, Irreversible };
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
