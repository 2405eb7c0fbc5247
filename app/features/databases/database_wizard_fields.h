#pragma once
// The database wizard's fields: their checks, each giving the message shown under the field (none when
// valid), and the small builders its steps are made of.
#include <QString>
#include <QtGlobal>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;
class TextField;
class ToggleSwitch;

namespace database_wizard {

// A whole number from min to max inclusive, else "<label> must be <min>–<max>".
std::optional<QString> intRange(const QString& text, qint64 min, qint64 max, const QString& label);
// 3 to 40 characters: a lower-case letter first, then lower-case letters, digits or hyphens, no hyphen last.
std::optional<QString> instanceNameError(const QString& text);
// 1 to 63 letters, digits and underscores, not starting with a digit.
std::optional<QString> identifierError(const QString& text);
// 0.25 to 64 CPUs.
std::optional<QString> cpusError(const QString& text);
// A CPU count: whole numbers without decimals (2), others in their shortest form (0.5).
QString fmtCpus(double cpus);

// A muted, wrapping small text.
QLabel* small(const QString& text, QWidget* parent);
// A step's section heading.
QLabel* heading(const QString& text, QWidget* parent);
// A text field named after its label, holding `text`, with `helper` under it when given.
TextField* field(const QString& label, const QString& text, QWidget* parent, const QString& helper = {});
// Lets `f` take digits only.
void digitsOnly(TextField* f);
// A switch row added to `into`: its title and subtitle, and the switch (named after the title).
ToggleSwitch* switchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent, QVBoxLayout* into);
// A hidden error line, shown by setError.
QLabel* errorLabel(QWidget* parent);
void setError(QLabel* label, const std::optional<QString>& error);

} // namespace database_wizard
