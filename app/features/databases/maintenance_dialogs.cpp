/*
 * Builds two modal dialogs on the databaseDialog frame and awaits them as coroutines: a scrollable
 * form that hands back the typed configuration texts, and a scrollable list of buttons that hands
 * back the index of the one clicked. A QPointer holds each dialog across the co_await, so widgets
 * are only read when the dialog still exists after it closes. The coroutine deletes the dialog
 * itself once it has read the result. Both return an empty optional unless the dialog came back
 * Accepted.
 */
#include "features/databases/maintenance_dialogs.h"

#include "features/databases/credential_dialogs.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/dialog_foot.h"
#include "widgets/plain_text.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace maintenance_dialogs {
namespace {

// Adds one labelled field prefilled with `text` and named after its label, so it can be found by
// that name. For numeric fields it only sets an input method hint; no validator is attached, so
// any text can still be typed and the caller gets it unchecked.
TextField* entry(const QString& label, const QString& text, QWidget* parent, QVBoxLayout* into, bool numeric = true)
{
    auto* f = new TextField(label, parent);
    f->setObjectName(label);
    f->edit()->setText(text);
    if (numeric)
        f->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    into->addWidget(f);
    return f;
}

} // namespace
} // namespace maintenance_dialogs

QCoro::Task<std::optional<ResourceEntries>> showConfigureDialog(
    QWidget* context, QString engineName, bool withVersion, ResourceEntries initial)
{
    using namespace maintenance_dialogs;
    QVBoxLayout* content = nullptr;
    QHBoxLayout* buttons = nullptr;
    QPointer<QDialog> dialog = databaseDialog(
        context, QStringLiteral("Change ") + engineName + QStringLiteral(" configuration"), 460, &content, &buttons);
    dialog->setObjectName(QStringLiteral("configureDatabase"));
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fields = new QWidget(scroll);
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    TextField* version = nullptr;
    if (withVersion)
        version = entry(QStringLiteral("Image version (same major version)"), initial.version, fields, column, false);
    TextField* memory = entry(QStringLiteral("Memory (MB)"), initial.memoryMb, fields, column);
    TextField* cpus = entry(QStringLiteral("CPUs"), initial.cpus, fields, column);
    TextField* storage = entry(QStringLiteral("Storage planning amount (GB)"), initial.storageGb, fields, column);
    auto* note = AppText::label(
        QStringLiteral("PostgreSQL image changes require a recent consistent backup. Docker local volumes use server "
                       "disk and have no enforced size limit."),
        AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant), fields);
    note->setWordWrap(true);
    column->addWidget(note);
    scroll->setWidget(fields);
    // The form is as tall as it needs up to 420 px. A 300 px form shows whole with no scrollbar; a
    // 600 px form is held at 420 and scrolls.
    scroll->setMinimumHeight(std::min(fields->sizeHint().height(), 420));
    content->addWidget(scroll);
    const DialogFoot foot = dialogFoot(dialog, QStringLiteral("Cancel"), QStringLiteral("Apply"));
    buttons->addLayout(foot.row);
    QObject::connect(foot.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(foot.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    (version ? version : memory)->edit()->setFocus();

    // Suspends until the dialog finishes; the dialog may be destroyed meanwhile, which `dialog` (a
    // QPointer) then reports as null.
    const int result = co_await showDialog(dialog);
    std::optional<ResourceEntries> out;
    // Without a version field the version falls back to `initial.version`, so an applied form
    // always yields all four texts.
    if (dialog && result == QDialog::Accepted)
        out = ResourceEntries{
            version ? version->text() : initial.version, memory->text(), cpus->text(), storage->text()};
    // Deleting through data() is a no-op when the dialog is already gone.
    delete dialog.data();
    co_return out;
}

QCoro::Task<std::optional<int>> chooseOption(QWidget* context, QString title, QStringList options)
{
    QVBoxLayout* content = nullptr;
    QHBoxLayout* buttons = nullptr;
    QPointer<QDialog> dialog = databaseDialog(context, title, 420, &content, &buttons);
    dialog->setObjectName(QStringLiteral("chooseOption"));
    std::optional<int> chosen;
    // The click handlers record the chosen row through this pointer, and the coroutine reads it
    // after the dialog closes. It is freed below, after the await.
    auto* holder = new std::optional<int>;
    // A long list scrolls inside the dialog.
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int n = 0; n < options.size(); ++n) {
        // Names come from the control plane: shown as plain text, never as markup or mnemonics.
        auto* option = new QPushButton(plainMenuText(options[n]), list);
        option->setObjectName(QStringLiteral("option"));
        option->setAccessibleName(options[n]);
        AppTheme::setRole(option, "text");
        option->setAutoDefault(false);
        option->setStyleSheet(QStringLiteral("text-align: left;"));
        // A click stores the row index `n` before accepting. If the dialog is accepted any other
        // way, `holder` stays empty and the result is nothing.
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, holder, n] {
            *holder = n;
            dialog->accept();
        });
        column->addWidget(option);
    }
    scroll->setWidget(list);
    // Lists shorter than 360 px show whole; longer ones scroll within 360 px.
    scroll->setMinimumHeight(std::min(list->sizeHint().height(), 360));
    content->addWidget(scroll);
    const int result = co_await showDialog(dialog);
    if (dialog && result == QDialog::Accepted)
        chosen = *holder;
    delete holder;
    delete dialog.data();
    co_return chosen;
}
