#pragma once
// The pieces the Postgres administration page's tabs are made of: readers for the loosely shaped JSON
// answers of its statistics, the labels and cards they are shown in, and the page's questions.
#include "models/json.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace postgres_admin {

// A failure's text form.
QString failureText(std::exception_ptr error);

// The member under `key`, none for a missing or null one (or when `object` is no object).
const Json* member(const Json& object, const char* key);
// A number under `key`, 0 when it is missing or no number.
double number(const Json& object, const char* key);
// A whole number under `key` (a fraction cut off), 0 when it is missing or no number.
qint64 wholeNumber(const Json& object, const char* key);
// `value` with `decimals` fraction digits.
QString fixed(double value, int decimals);
// A list under `key` of an answer (an empty list for missing or null); anything else is a wrong shape.
const Json& listOf(const Json& object, const char* key);
// The answer itself as a list; anything else is a wrong shape.
const Json& asList(const Json& answer);
// The text form of a JSON value under `key`: a string as it is, numbers in their shortest exact form
// (2.0 stays "2.0"), true and false, and "null" for null or a missing key.
QString jsonText(const Json& object, const char* key);

// A section heading, plain text.
QLabel* heading(const QString& text, QWidget* parent);
// A wrapping plain text, muted and smaller when asked.
QLabel* plain(const QString& text, QWidget* parent, bool muted = false);
// A card frame with a row layout: leading content, then what the caller adds.
QFrame* card(QWidget* parent, QHBoxLayout** row);
// One metric: a card with the label and the value at its end.
QWidget* metricCard(const QString& label, const QString& value, QWidget* parent);
// At most four lines of a query, selectable.
QLabel* selectableQuery(const QString& text, QWidget* parent);

// "Confirm" or cancel `text` under `title`.
QCoro::Task<bool> confirmChange(QWidget* context, QString title, QString text);
// One text field labelled `label` under `title`: the trimmed text, none when dismissed or empty.
QCoro::Task<std::optional<QString>> askText(QWidget* context, QString title, QString label, QString initial = {});
// "read", "write" or "none"; none when dismissed.
QCoro::Task<std::optional<QString>> choosePermission(QWidget* context);

} // namespace postgres_admin
