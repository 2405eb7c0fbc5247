#pragma once
#include <QCoroTask>
#include <QDate>
#include <QTime>
#include <optional>

class QDialog;
class QWidget;

// The frame every picker dialog has: `heading`, then `content`, then "Cancel" and a filled "OK" on the
// right, as the panel's other dialogs place them. OK is the default button.
QDialog* pickerDialog(QWidget* parent, const QString& objectName, const QString& heading, QWidget* content);

// A date picker dialog ("datePicker") with a help text over a calendar limited to first..last (and to
// the years 1 to 9999, the instants the panel can write); nothing when it is dismissed. Return in the
// calendar picks its focused day, as OK does; days outside the range look disabled.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QString helpText, QDate first, QDate last, QDate initial);
// A time picker dialog ("timePicker") for hours and minutes; nothing when it is dismissed.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QTime initial);
