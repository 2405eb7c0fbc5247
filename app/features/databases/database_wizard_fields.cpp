/*
 * The wizard's field checks and the small builders its steps are made of. Each check trims the
 * text and tests it against a pattern or a numeric range. It returns std::nullopt when the value
 * passes, and otherwise the message that setError writes into an errorLabel. That label stays
 * hidden until a message arrives.
 */
#include "features/databases/database_wizard_fields.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/switch_row.h"
#include "widgets/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cmath>

namespace database_wizard {

std::optional<QString> intRange(const QString& text, qint64 min, qint64 max, const QString& label)
{
    bool ok = false;
    // Text that is not a whole number fails here the same way as an out-of-range one. For example,
    // "1.5" or "" for a port gets "Port must be 1024–65535".
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (ok && value >= min && value <= max)
        return std::nullopt;
    return label + QStringLiteral(" must be ") + QString::number(min) + QStringLiteral("–") + QString::number(max);
}

std::optional<QString> instanceNameError(const QString& text)
{
    // One letter, 1 to 38 middle characters, then a letter or digit, so 3 to 40 in all; "ab" fails
    // because the middle needs at least one character.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9-]{1,38}[a-z0-9]$"));
    if (pattern.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return QStringLiteral("3-40 characters, starting with a letter");
}

std::optional<QString> identifierError(const QString& text)
{
    // A first character plus up to 62 more gives 1 to 63 characters.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (pattern.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return QStringLiteral("Letters, digits and underscores; start with a letter");
}

std::optional<QString> cpusError(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && value >= 0.25 && value <= 64)
        return std::nullopt;
    return QStringLiteral("CPUs must be 0.25–64");
}

QString fmtCpus(double cpus)
{
    // The 1e15 bound keeps the cast inside qint64, so 2.0 prints "2"; otherwise 15 significant
    // digits print 0.5 as "0.5" without binary noise.
    if (cpus == std::floor(cpus) && std::abs(cpus) < 1e15)
        return QString::number(qint64(cpus));
    return QString::number(cpus, 'g', 15);
}

QLabel* small(const QString& text, QWidget* parent)
{
    auto* label
        = AppText::label(text, AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant), parent);
    label->setWordWrap(true);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return AppText::label(text, AppText::titleSmall(), parent);
}

TextField* field(const QString& label, const QString& text, QWidget* parent, const QString& helper)
{
    auto* f = new TextField(label, parent);
    f->setObjectName(label);
    f->edit()->setText(text);
    if (!helper.isEmpty())
        static_cast<QVBoxLayout*>(f->layout())->addWidget(small(helper, f));
    return f;
}

void digitsOnly(TextField* f)
{
    // The validator still accepts an empty text, so the range checks must catch it.
    f->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f->edit()));
    f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
}

ToggleSwitch* switchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent, QVBoxLayout* into)
{
    auto* row = new SwitchRow(title, subtitle, on, parent);
    into->addWidget(row);
    return row->toggle();
}

QLabel* errorLabel(QWidget* parent)
{
    auto* label = AppText::label(QString(), AppText::bodySmall().withColor(AppTheme::current().colors.error), parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void setError(QLabel* label, const std::optional<QString>& error)
{
    label->setText(error.value_or(QString()));
    // std::nullopt clears the text and hides the line again.
    label->setVisible(error.has_value());
}

} // namespace database_wizard
