#include "features/containers/date_time_pickers.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/show_dialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace date_time_pickers {

// The days a picker offers at most: an instant written for a day outside the years 1 to 9999 is one the
// control plane cannot read, and a day at either end may cross that line in another time zone.
const QDate firstDay(1, 1, 2);
const QDate lastDay(9999, 12, 30);

} // namespace date_time_pickers

QDialog* pickerDialog(QWidget* parent, const QString& objectName, const QString& heading, QWidget* content)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(heading);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title = AppText::label(heading, AppText::titleMedium(), dialog);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    content->setParent(dialog);
    layout->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    AppTheme::setRole(cancel, "text");
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("ok"));
    AppTheme::setRole(ok, "filled");
    ok->setAutoDefault(false);
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    return dialog;
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QString helpText, QDate first, QDate last, QDate initial)
{
    first = std::clamp(first, date_time_pickers::firstDay, date_time_pickers::lastDay);
    last = std::clamp(last, first, date_time_pickers::lastDay);
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(std::clamp(initial, first, last));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    QPointer<QDialog> dialog = pickerDialog(parent, QStringLiteral("datePicker"), helpText, calendar);
    calendar->setFocus();
    const int result = co_await showDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QDate> picked;
    if (result == QDialog::Accepted)
        picked = calendar->selectedDate();
    dialog->deleteLater();
    co_return picked;
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QTime initial)
{
    auto* edit = new QTimeEdit(QTime(initial.hour(), initial.minute()));
    edit->setObjectName(QStringLiteral("time"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    QPointer<QDialog> dialog = pickerDialog(parent, QStringLiteral("timePicker"), QStringLiteral("Select time"), edit);
    edit->setFocus();
    const int result = co_await showDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QTime> picked;
    if (result == QDialog::Accepted)
        picked = QTime(edit->time().hour(), edit->time().minute());
    dialog->deleteLater();
    co_return picked;
}
