#pragma once
// Small pieces shared by the Kubernetes pages and their dialogs.
#include "models/json.h"

#include <QString>
#include <QtGlobal>

class AppBar;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace k8sui {

// The app bar of a Kubernetes page with the refresh button it returns (tooltip "Refresh") at its end;
// further actions go into the bar's row.
AppBar* appBar(QWidget* page, const QString& title, bool back, QToolButton** refresh);
// A centred plain text filling the page's body (loading texts and failures).
QLabel* centredText(const QString& text, QWidget* parent);
// Puts `next` in the page's body in place of `current` (deleted later), stretched to fill `layout`.
void replaceBody(QVBoxLayout* layout, QWidget*& current, QWidget* next);
// A row of a Kubernetes list: an optional leading widget, a selectable title and subtitle (none when
// `subtitle` is null) that wrap in a narrow row, and an optional trailing widget.
QWidget* listRow(const QString& title, const QString& subtitle, QWidget* leading, QWidget* trailing, QWidget* parent);
// Whether `key` of `object` holds true (absent or another type: false).
bool isTrue(const Json& object, const char* key);
// A text read as a whole number (optional sign, decimal digits, surrounding spaces allowed); 0 when it
// does not read as one.
qint64 wholeNumber(const QString& text);

} // namespace k8sui
