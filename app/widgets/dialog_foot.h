#pragma once
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The two buttons at the right end of a dialog's foot: a text button that dismisses and a filled
// one that confirms, in that order. Neither becomes the default by taking focus; a dialog whose
// Return confirms makes `confirm` its default itself. The caller connects both and adds `row`.
struct DialogFoot {
    QHBoxLayout* row;
    QPushButton* dismiss;
    QPushButton* confirm;
};
DialogFoot dialogFoot(QWidget* dialog, const QString& dismissText, const QString& confirmText);
