/*
 * Pieces for the Postgres admin page. Tolerant JSON readers treat missing, null or wrongly typed
 * members as defaults: 0, "null" or an empty list. Two strict list readers throw nlohmann's
 * type_error, so a view built from a wrongly shaped answer fails as a whole. The label and card
 * builders show server text as plain text only. Three awaitable questions (confirm, ask for text,
 * choose a permission) each build a dialog, await it, read its result only if it survived and was
 * accepted, then delete it.
 */
#include "features/databases/postgres_admin_parts.h"

#include "api/api_exception.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/maintenance_dialogs.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_foot.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace postgres_admin {

// Rethrows the captured failure to tell its kind. A std::exception goes through errorMessage;
// anything else becomes "Unknown error".
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorMessage(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Null is handled like a missing key, so callers only test the returned pointer. A non-object
// `object` also yields none instead of throwing from find.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

double number(const Json& object, const char* key)
{
    const Json* v = member(object, key);
    return v && v->is_number() ? v->get<double>() : 0.0;
}

// Integers are read as integers to keep their full 64-bit value. Other numbers are truncated
// toward zero: 12.9 gives 12 and -3.7 gives -3.
qint64 wholeNumber(const Json& object, const char* key)
{
    const Json* v = member(object, key);
    if (!v || !v->is_number())
        return 0;
    if (v->is_number_integer())
        return v->get<qint64>();
    return qint64(v->get<double>());
}

QString fixed(double value, int decimals)
{
    // Fixed notation, rounded: fixed(98.765, 1) gives "98.8" and fixed(0, 2) gives "0.00".
    return QString::number(value, 'f', decimals);
}

// A list under `key` of an answer (an empty list for missing or null); anything else is a wrong shape.
const Json& listOf(const Json& object, const char* key)
{
    // A function-local static, so the returned reference stays valid after the call.
    static const Json empty = Json::array();
    const Json* v = member(object, key);
    if (!v)
        return empty;
    // Throws nlohmann's type_error naming the key, so a caller that catches it (as the admin
    // screen's view does) can report the wrong shape.
    if (!v->is_array())
        throw nlohmann::ordered_json::type_error::create(302, std::string(key) + " is not a list", nullptr);
    return *v;
}

const Json& asList(const Json& answer)
{
    // Same rule for an answer that must itself be a list: a missing or object answer throws rather
    // than iterating as something else.
    if (!answer.is_array())
        throw nlohmann::ordered_json::type_error::create(302, "the answer is not a list", nullptr);
    return answer;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = AppText::label(text, AppText::titleMedium(), parent);
    // Plain text format stops server-supplied names from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* plain(const QString& text, QWidget* parent, bool muted)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* label = AppText::label(
        text, muted ? AppText::bodySmall().withColor(c.onSurfaceVariant) : AppText::bodyMedium(), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A card frame with a row layout: leading content, then what the caller adds.
QFrame* card(QWidget* parent, QHBoxLayout** row)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("adminCard"));
    // The selector names the frame, so its background and rounded corners don't spread to child
    // widgets.
    frame->setStyleSheet(
        QStringLiteral("QFrame#adminCard { background: %1; border-radius: 12px; }").arg(c.surfaceContainer.name()));
    // Rows with and without a trailing button stand equally tall.
    frame->setMinimumHeight(60);
    *row = new QHBoxLayout(frame);
    (*row)->setContentsMargins(16, 10, 12, 10);
    (*row)->setSpacing(12);
    return frame;
}

// One metric: a card with the label and the value at its end.
QWidget* metricCard(const QString& label, const QString& value, QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    QFrame* frame = card(parent, &row);
    frame->setObjectName(QStringLiteral("adminCard"));
    frame->setAccessibleName(label);
    auto* title = plain(label, frame);
    title->setObjectName(QStringLiteral("metricLabel"));
    auto* shown
        = AppText::label(value, AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), frame);
    // Names the value label "metric:" plus the metric's label, so each value can be found by the
    // metric it belongs to.
    shown->setObjectName(QStringLiteral("metric:") + label);
    shown->setTextFormat(Qt::PlainText);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(title, 1);
    row->addWidget(shown, 0, Qt::AlignRight | Qt::AlignVCenter);
    return frame;
}

QLabel* selectableQuery(const QString& text, QWidget* parent)
{
    // At most four lines of the query, selectable.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A six-line query shows its first four lines with "…" added to the last. Four lines or fewer
    // are shown unchanged.
    const bool cut = lines.size() > 4;
    if (cut)
        lines = lines.mid(0, 4);
    auto* label = AppText::label(lines.join(QLatin1Char('\n')) + (cut ? QStringLiteral("…") : QString()),
        AppText::mono(12).withColor(AppTheme::current().colors.onSurfaceVariant), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Also caps the height at four line spacings plus 2 px, so one very long wrapped line is
    // clipped at about four visual lines as well.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 4 + 2);
    return label;
}

QString jsonText(const Json& object, const char* key)
{
    const Json* v = member(object, key);
    if (!v)
        return QStringLiteral("null");
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    // Integers as digits, other numbers in their shortest exact form (2.0 stays 2.0), true and false.
    return QString::fromStdString(v->dump());
}

QCoro::Task<bool> confirmChange(QWidget* context, QString title, QString text)
{
    // The confirm button uses the irreversible foot action style.
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(title, text, QStringLiteral("Confirm"), FootAction::Irreversible, context);
    dialog->setObjectName(QStringLiteral("adminConfirm"));
    const int result = co_await showDialog(dialog);
    // A dialog destroyed while shown counts as not confirmed.
    const bool yes = dialog && result == QDialog::Accepted;
    delete dialog.data();
    co_return yes;
}

QCoro::Task<std::optional<QString>> askText(QWidget* context, QString title, QString label, QString initial)
{
    QVBoxLayout* content = nullptr;
    QHBoxLayout* buttons = nullptr;
    QPointer<QDialog> dialog = databaseDialog(context, title, 400, &content, &buttons);
    dialog->setObjectName(QStringLiteral("adminAsk"));
    auto* field = new TextField(label, dialog);
    field->setObjectName(label);
    field->edit()->setText(initial);
    content->addWidget(field);
    const DialogFoot foot = dialogFoot(dialog, QStringLiteral("Cancel"), QStringLiteral("Continue"));
    buttons->addLayout(foot.row);
    QObject::connect(foot.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(foot.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    field->edit()->setFocus();
    const int result = co_await showDialog(dialog);
    std::optional<QString> answer;
    if (dialog && result == QDialog::Accepted) {
        // Whitespace is trimmed, so an entry of only spaces is treated like a dismissal.
        const QString text = field->text().trimmed();
        if (!text.isEmpty())
            answer = text;
    }
    delete dialog.data();
    co_return answer;
}

QCoro::Task<std::optional<QString>> choosePermission(QWidget* context)
{
    const QStringList words{QStringLiteral("read"), QStringLiteral("write"), QStringLiteral("none")};
    auto task = chooseOption(context, QStringLiteral("Permission"), words);
    const std::optional<int> chosen = co_await std::move(task);
    // The chosen index maps back into the same list, so the options appear as read, write, none.
    co_return chosen ? std::optional<QString>(words[*chosen]) : std::nullopt;
}

} // namespace postgres_admin
