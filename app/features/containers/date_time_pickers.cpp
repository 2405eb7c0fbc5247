#include "features/containers/date_time_pickers.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/dialog_foot.h"
#include "widgets/show_dialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace date_time_pickers {

// The days a picker offers at most: an instant written for a day outside the years 1 to 9999 is one the
// control plane cannot read, and a day at either end may cross that line in another time zone.
const QDate firstDay(1, 1, 2);
const QDate lastDay(9999, 12, 30);

// Days outside the range cannot be picked: they look disabled, dimmed like the days of the months
// before and after. Only the six weeks shown are marked, again on each page turn.
void dimDaysOutsideRange(QCalendarWidget* calendar)
{
    QTextCharFormat dimmed;
    dimmed.setForeground(calendar->palette().brush(QPalette::Disabled, QPalette::Text));
    auto mark = [calendar, dimmed](int year, int month) {
        calendar->setDateTextFormat(QDate(), QTextCharFormat());
        const QDate first(year, month, 1);
        // The grid starts on the week of the 1st, a whole week earlier when the 1st opens a week.
        int lead = (first.dayOfWeek() - int(calendar->firstDayOfWeek()) + 7) % 7;
        if (lead == 0)
            lead = 7;
        const QDate start = first.addDays(-lead);
        for (int d = 0; d < 42; ++d) {
            const QDate day = start.addDays(d);
            if (day.isValid() && (day < calendar->minimumDate() || day > calendar->maximumDate()))
                calendar->setDateTextFormat(day, dimmed);
        }
    };
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, mark);
    mark(calendar->yearShown(), calendar->monthShown());
}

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
    const DialogFoot foot = dialogFoot(dialog, QStringLiteral("Cancel"), QStringLiteral("OK"));
    foot.row->setSpacing(8);
    foot.dismiss->setObjectName(QStringLiteral("cancel"));
    foot.confirm->setObjectName(QStringLiteral("ok"));
    QObject::connect(foot.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(foot.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addLayout(foot.row);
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
    date_time_pickers::dimDaysOutsideRange(calendar);
    QPointer<QDialog> dialog = pickerDialog(parent, QStringLiteral("datePicker"), helpText, calendar);
    // The calendar's size leaves out the frame its grid draws the focus ring in, which would cut the last week.
    calendar->ensurePolished();
    if (auto* grid = qobject_cast<QFrame*>(calendar->focusProxy())) {
        const int ring = 2 * grid->frameWidth();
        calendar->setMinimumSize(calendar->sizeHint() + QSize(ring, ring));
    }
    // The calendar takes Return itself: it picks the focused day, as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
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
