#pragma once
#include <QCoroTask>
#include <QDate>
#include <QTime>
#include <optional>

class QWidget;

// A date picker dialog ("datePicker") with a help text over a calendar limited to first..last;
// nothing when it is dismissed.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QString helpText, QDate first, QDate last, QDate initial);
// A time picker dialog ("timePicker") for hours and minutes; nothing when it is dismissed.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QTime initial);
