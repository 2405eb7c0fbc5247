/*
 * Builds and reads back editable rows of environment variables. Each Row holds widget pointers
 * plus the label and secret flag, and rows_ keeps them in display order. The constructor and add
 * create rows through append; the remove buttons drop them through remove. Each button handler
 * finds its row by its line widget at click time, so it still works after rows above it are
 * removed. currentVariables reads rows_ afresh on every call, so nothing is cached between edits.
 */
#include "features/compose/env_variable_editor.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace env_variable_editor {
namespace {

// Gives the header's add button and each row's two buttons the same look: a 20 px icon in a fixed
// 32 by 32 box, with the tip also used as the accessible name. An empty tip leaves both blank for
// the caller to set.
QToolButton* compactButton(const AppIcons::Ref& icon, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(AppIcons::icon(icon, AppTheme::current().colors.onSurfaceVariant));
    b->setIconSize({20, 20});
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFixedSize(32, 32);
    AppTheme::setRole(b, "icon");
    return b;
}

} // namespace
} // namespace env_variable_editor

EnvVariableEditor::EnvVariableEditor(QList<EnvVariable> variables, QWidget* parent)
    : QWidget(parent)
{
    using env_variable_editor::compactButton;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(AppText::label(QStringLiteral("Environment variables"), AppText::titleSmall(), this));
    header->addStretch(1);
    QToolButton* add = compactButton(AppIcons::Ref("add_circle"), QStringLiteral("Add variable"), this);
    add->setObjectName(QStringLiteral("addVariable"));
    connect(add, &QToolButton::clicked, this, &EnvVariableEditor::add);
    header->addWidget(add);
    layout->addLayout(header);
    empty_ = AppText::label(QStringLiteral("No variables yet."),
        AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), this);
    layout->addWidget(empty_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(6);
    layout->addLayout(rowsLayout_);
    for (const EnvVariable& v : variables)
        append(v);
    // Set once after every starting row is appended, so the empty-state label shows only when the
    // list came in empty.
    empty_->setVisible(rows_.isEmpty());
}

QList<EnvVariable> EnvVariableEditor::currentVariables() const
{
    QList<EnvVariable> out;
    for (const Row& r : rows_) {
        // Only the name is trimmed to decide whether the row counts: a name that is blank or
        // spaces only drops the row, whatever its value holds.
        const QString key = r.name->text().trimmed();
        if (key.isEmpty())
            continue;
        out.append(
            EnvVariable{.key = key, .label = r.label.trimmed(), .defaultValue = r.value->text(), .secret = r.secret});
    }
    return out;
}

void EnvVariableEditor::add()
{
    // A default EnvVariable gives a row with an empty name, which currentVariables skips until a
    // name is typed.
    append(EnvVariable{});
    empty_->setVisible(false);
    rows_.constLast().name->setFocus();
}

void EnvVariableEditor::remove(int row)
{
    // Also catches the -1 that indexOf returns for a line that is no longer listed.
    if (row < 0 || row >= rows_.size())
        return;
    Row r = rows_.takeAt(row);
    // Hidden at once so the line leaves the layout now, and deleted later because this runs from
    // inside its own remove button's click.
    r.line->hide();
    r.line->deleteLater();
    empty_->setVisible(rows_.isEmpty());
}

int EnvVariableEditor::indexOf(const QWidget* line) const
{
    // A linear search by widget identity: a row's index shifts as rows above it are removed, but
    // its line widget stays the same.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).line == line)
            return i;
    return -1;
}

void EnvVariableEditor::showSecret(Row& r)
{
    const QColor tint = AppTheme::current().colors.onSurfaceVariant;
    r.secretButton->setIcon(AppIcons::icon(AppIcons::Ref(r.secret ? "visibility_off" : "visibility"), tint));
    const QString tip = r.secret ? QStringLiteral("Marked as secret") : QStringLiteral("Mark as secret");
    r.secretButton->setToolTip(tip);
    r.secretButton->setAccessibleName(tip);
    // Password echo masks the value only on screen; currentVariables still returns the text
    // exactly as typed.
    r.value->setEchoMode(r.secret ? QLineEdit::Password : QLineEdit::Normal);
    // No completion or prediction for a hidden value.
    r.value->setInputMethodHints(
        r.secret ? Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase : Qt::ImhNone);
}

void EnvVariableEditor::append(const EnvVariable& v)
{
    using env_variable_editor::compactButton;
    Row r;
    r.line = new QWidget(this);
    auto* line = new QHBoxLayout(r.line);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    r.name = new QLineEdit(v.key, r.line);
    r.name->setPlaceholderText(QStringLiteral("KEY"));
    r.name->setAccessibleName(QStringLiteral("Variable name"));
    r.value = new QLineEdit(v.defaultValue, r.line);
    r.value->setPlaceholderText(QStringLiteral("value"));
    r.value->setAccessibleName(QStringLiteral("Variable value"));
    r.label = v.label;
    r.secret = v.secret;
    // Both buttons start without a tip. showSecret, called below, sets the secret button's icon,
    // tip and accessible name from r.secret; the remove button gets only an accessible name.
    r.secretButton = compactButton(AppIcons::Ref("visibility"), QString(), r.line);
    r.removeButton = compactButton(AppIcons::Ref("remove_circle"), QString(), r.line);
    r.removeButton->setToolTip(QString());
    r.removeButton->setAccessibleName(QStringLiteral("Remove variable"));
    line->addWidget(r.name, 2);
    line->addWidget(r.value, 3);
    line->addWidget(r.secretButton);
    line->addWidget(r.removeButton);
    QWidget* lineWidget = r.line;
    // The line pointer is captured, not the index, which would go stale once an earlier row is
    // removed; a line no longer found is ignored.
    connect(r.secretButton, &QToolButton::clicked, this, [this, lineWidget] {
        const int i = indexOf(lineWidget);
        if (i < 0)
            return;
        rows_[i].secret = !rows_[i].secret;
        showSecret(rows_[i]);
    });
    connect(r.removeButton, &QToolButton::clicked, this, [this, lineWidget] { remove(indexOf(lineWidget)); });
    // Applied to the local copy before it is stored. The copy points at the same widgets, so what
    // is shown matches the flag kept in rows_.
    showSecret(r);
    rows_.append(r);
    rowsLayout_->addWidget(r.line);
}
