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
#include <memory>

namespace date_time_pickers {

// The dialog's frame: a heading, then the picker, then "Cancel" and "OK".
QDialog* pickerDialog(QWidget* parent, const char* name, const QString& heading, QWidget** slot)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(heading);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* title = AppText::label(heading, AppText::titleMedium(), dialog);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    *slot = new QWidget(dialog);
    layout->addWidget(*slot);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    AppTheme::setRole(cancel, "text");
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    AppTheme::setRole(ok, "filled");
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    return dialog;
}

} // namespace date_time_pickers

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QString helpText, QDate first, QDate last, QDate initial)
{
    QWidget* slot = nullptr;
    QPointer<QDialog> dialog = date_time_pickers::pickerDialog(parent, "datePicker", helpText, &slot);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(slot);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(std::clamp(initial, first, last));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    layout->addWidget(calendar);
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
    QWidget* slot = nullptr;
    QPointer<QDialog> dialog
        = date_time_pickers::pickerDialog(parent, "timePicker", QStringLiteral("Select time"), &slot);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QTimeEdit(QTime(initial.hour(), initial.minute()), slot);
    edit->setObjectName(QStringLiteral("time"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(edit);
    const int result = co_await showDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QTime> picked;
    if (result == QDialog::Accepted)
        picked = QTime(edit->time().hour(), edit->time().minute());
    dialog->deleteLater();
    co_return picked;
}
