/*
 * Edits one maintenance-window draft in place. Seven checkable chips add or remove weekdays in the
 * draft's set. The read-only "From" and "To" fields change only through a modal 24-hour time
 * picker. Every change writes the draft, refreshes the UTC note and then calls onChange. The
 * remove button only calls onRemove and leaves the removal to the owner. WindowDraft converts to
 * and from MaintenanceWindow, sorting the days on the way out. The picker runs as a detached
 * coroutine, and QPointer guards let the editor, the field or the dialog disappear while it is
 * open.
 */
#include "features/governance/window_editor.h"

#include "api/run_detached.h"
#include "models/governance.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/button_row.h"
#include "widgets/dialog_foot.h"
#include "widgets/show_dialog.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace window_editor {
namespace {

// The time picker: one 24-hour field under the help text "Time in UTC".
class TimeDialog : public QDialog {
public:
    // The caller reads `edit` once the dialog is accepted; startOf keeps the hour in 0..23 and the
    // minute in 0..59, so the starting QTime is valid.
    TimeDialog(int hour, int minute, QWidget* parent)
        : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Time in UTC"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 16);
        layout->setSpacing(16);
        layout->addWidget(AppText::label(QStringLiteral("Time in UTC"), AppText::labelLarge(), this));
        edit = new QTimeEdit(this);
        edit->setObjectName(QStringLiteral("timePicker"));
        edit->setAccessibleName(QStringLiteral("Time in UTC"));
        // 24 hours whatever the locale says.
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setTime(QTime(hour, minute));
        edit->setMinimumWidth(160);
        layout->addWidget(edit);
        const DialogFoot foot = dialogFoot(this, QStringLiteral("Cancel"), QStringLiteral("OK"));
        connect(foot.dismiss, &QPushButton::clicked, this, &QDialog::reject);
        connect(foot.confirm, &QPushButton::clicked, this, &QDialog::accept);
        layout->addLayout(foot.row);
        edit->setFocus();
    }

    QTimeEdit* edit;
};

// Read-only, so the text changes only through the picker. The "schedule" action added here is the
// field's first action, which the editor connects to the picker. Any label other than "From" gets
// the name "windowTo".
QLineEdit* timeField(const QString& label, const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(label == QLatin1String("From") ? QStringLiteral("windowFrom") : QStringLiteral("windowTo"));
    field->setReadOnly(true);
    field->setAccessibleName(label);
    field->setFixedWidth(110);
    field->setCursor(Qt::PointingHandCursor);
    field->addAction(AppIcons::icon(AppIcons::Ref("schedule"), AppTheme::current().colors.onSurfaceVariant),
        QLineEdit::TrailingPosition);
    return field;
}

} // namespace
} // namespace window_editor

WindowDraft WindowDraft::from(const MaintenanceWindow& window)
{
    WindowDraft draft;
    // Duplicate days in the window collapse into one entry of the set.
    for (qint64 d : window.days)
        draft.days.insert(int(d));
    draft.start = window.start;
    draft.end = window.end;
    return draft;
}

MaintenanceWindow WindowDraft::toWindow() const
{
    // QSet has no order, so the days are sorted: {5, 1, 3} is sent as [1, 3, 5].
    QList<int> sorted(days.begin(), days.end());
    std::sort(sorted.begin(), sorted.end());
    MaintenanceWindow w;
    for (int d : sorted)
        w.days.append(d);
    // Only the outgoing copy is trimmed; the draft keeps its text as it was.
    w.start = start.trimmed();
    w.end = end.trimmed();
    return w;
}

WindowEditor::WindowEditor(
    WindowDraft* draft, std::function<void()> onChange, std::function<void()> onRemove, QWidget* parent)
    : QFrame(parent)
    , draft_(draft)
    , onChange_(std::move(onChange))
    , onRemove_(std::move(onRemove))
{
    using namespace window_editor;
    setObjectName(QStringLiteral("windowEditor"));
    const ColorScheme& c = AppTheme::current().colors;
    setStyleSheet(
        QStringLiteral("#windowEditor { border: 1px solid %1; border-radius: 10px; }").arg(c.outlineVariant.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 12);
    layout->setSpacing(8);

    auto* days = new QHBoxLayout;
    days->setSpacing(6);
    // The day chips wrap in a narrow dialog.
    auto* dayChips = new ButtonRow(this, Qt::AlignLeft, 6);
    // The chip index is the day number 0..6, which is the same number kept in draft_->days.
    for (int d = 0; d < 7; ++d) {
        auto* chip = new QPushButton(QString::fromLatin1(dayLabels[d]), dayChips);
        AppTheme::setRole(chip, "chip");
        chip->setCheckable(true);
        // The checked state is set before `toggled` is connected, so building the chips neither
        // changes the draft nor calls onChange.
        chip->setChecked(draft_->days.contains(d));
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::toggled, this, [this, d](bool on) {
            if (on)
                draft_->days.insert(d);
            else
                draft_->days.remove(d);
            changed();
        });
        chips_[d] = chip;
        dayChips->addWidget(chip);
    }
    days->addWidget(dayChips, 1);
    QToolButton* remove = AppBar::iconButton(AppIcons::Ref("delete"), QStringLiteral("Remove window"), this);
    // With no onRemove the button does nothing.
    connect(remove, &QToolButton::clicked, this, [this] {
        if (onRemove_)
            onRemove_();
    });
    days->addWidget(remove, 0, Qt::AlignTop);
    layout->addLayout(days);

    auto* times = new QHBoxLayout;
    times->setSpacing(10);
    const auto labelled = [this](const QString& label, QLineEdit* field) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        QLabel* caption
            = AppText::label(label, AppText::labelSmall().withColor(AppTheme::current().colors.onSurfaceVariant), this);
        caption->setBuddy(field);
        column->addWidget(caption);
        column->addWidget(field);
        return column;
    };
    from_ = timeField(QStringLiteral("From"), draft_->start, this);
    to_ = timeField(QStringLiteral("To"), draft_->end, this);
    // Clicks and keys on the field reach the picker through eventFilter; the trailing icon reaches
    // it through its action. runDetached starts the coroutine without waiting for it.
    for (QLineEdit* field : {from_, to_}) {
        field->installEventFilter(this);
        connect(
            field->actions().constFirst(), &QAction::triggered, this, [this, field] { runDetached(pickFor(field)); });
    }
    times->addLayout(labelled(QStringLiteral("From"), from_));
    auto* arrow = new QLabel(this);
    arrow->setPixmap(AppIcons::pixmap(AppIcons::Ref("arrow_forward"), c.onSurfaceVariant, 18, devicePixelRatioF()));
    times->addWidget(arrow, 0, Qt::AlignBottom);
    times->addLayout(labelled(QStringLiteral("To"), to_));
    note_ = AppText::label(noteFor(draft_->start, draft_->end),
        AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant), this);
    note_->setObjectName(QStringLiteral("windowNote"));
    note_->setWordWrap(true);
    times->addWidget(note_, 1, Qt::AlignBottom);
    layout->addLayout(times);
}

// For example, start "22:00" and end "06:00": "06:00" does not sort after "22:00", so the note is
// "UTC, ends the next day". Equal times, or two empty fields, give the same note.
QString WindowEditor::noteFor(const QString& start, const QString& end)
{
    // Plain text order: for two-digit hours:minutes that is the order in the day.
    return end > start ? QStringLiteral("UTC") : QStringLiteral("UTC, ends the next day");
}

QString WindowEditor::note() const
{
    return note_->text();
}

// "7:5" gives 7:05. "25:10" gives 0:10. "12" gives 12:00. "x:30" gives 0:30, because `ok` is set
// again by the minute parse.
std::pair<int, int> WindowEditor::startOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    int hour = parts.value(0).toInt(&ok);
    if (!ok || hour < 0 || hour > 23)
        hour = 0;
    int minute = parts.size() >= 2 ? parts.at(1).toInt(&ok) : 0;
    if (!ok || minute < 0 || minute > 59)
        minute = 0;
    return {hour, minute};
}

// The await can outlive both the field and the dialog, so both are held by QPointer and checked
// after it. The dialog is deleted here however it closed; deleting an already-gone dialog deletes
// null.
QCoro::Task<bool> WindowEditor::pick(QWidget* context, QLineEdit* field)
{
    QPointer<QLineEdit> target(field);
    const auto [hour, minute] = startOf(field->text());
    QPointer<window_editor::TimeDialog> dialog = new window_editor::TimeDialog(hour, minute, context);
    auto shown = showDialog(dialog);
    const int result = co_await std::move(shown);
    bool chosen = false;
    if (dialog && target && result == QDialog::Accepted) {
        target->setText(dialog->edit->time().toString(QStringLiteral("HH:mm")));
        chosen = true;
    }
    delete dialog.data();
    co_return chosen;
}

QCoro::Task<void> WindowEditor::pickFor(QLineEdit* field)
{
    // The editor may be destroyed while the picker is open; the guard stops the draft and the
    // fields from being touched afterwards.
    QPointer<WindowEditor> guard(this);
    auto task = pick(this, field);
    const bool chosen = co_await std::move(task);
    if (!guard || !chosen)
        co_return;
    // pick has already written "HH:mm" into the field; only a chosen time is copied into the
    // draft.
    if (field == from_)
        draft_->start = field->text();
    else
        draft_->end = field->text();
    changed();
}

// The note is updated before onChange, so the owner sees it current.
void WindowEditor::changed()
{
    note_->setText(noteFor(draft_->start, draft_->end));
    if (onChange_)
        onChange_();
}

// A mouse release, or Return, Enter or Space, on either time field opens the picker and is
// consumed. All other events, including Tab, pass through unchanged.
bool WindowEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == from_ || field == to_)) {
        if (event->type() == QEvent::MouseButtonRelease) {
            runDetached(pickFor(field));
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                runDetached(pickFor(field));
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
