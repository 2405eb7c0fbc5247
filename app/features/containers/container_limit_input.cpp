/*
 * Converts between a limit's field text and its wire value. It opens the field with formatted text
 * and parses edits into nano-CPUs, bytes or a count. It returns the exact opening value while the
 * text is untouched.
 */
#include "features/containers/container_limit_input.h"

#include "widgets/text_field.h"

#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <limits>

ContainerLimitInput::ContainerLimitInput(TextField* field, Unit unit, qint64 openingValue)
    : field_(field)
    , unit_(unit)
    , openingValue_(openingValue)
    , openingText_(text(unit, openingValue))
{
    field_->edit()->setText(openingText_);
}

QString ContainerLimitInput::text(Unit unit, qint64 value)
{
    // Zero opens as a blank field, which parse reads back as 0.
    if (value == 0)
        return QString();
    switch (unit) {
    case Unit::Cores:
        return QString::number(double(value) / double(nanoCpusPerCore), 'f', 2);
    case Unit::Megabytes:
        return QString::number(value / bytesPerMegabyte);
    case Unit::Count:
        break;
    }
    return QString::number(value);
}

std::optional<qint64> ContainerLimitInput::parse(Unit unit, const QString& text, QString* message)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    auto refuse = [message](const char* why) -> std::optional<qint64> {
        if (message)
            *message = QString::fromLatin1(why);
        return std::nullopt;
    };
    if (unit == Unit::Cores) {
        bool ok = false;
        // The C locale makes "1.5" parse whatever the user's locale is, while "1,5" is refused.
        const double cores = QLocale::c().toDouble(trimmed, &ok);
        if (!ok || !std::isfinite(cores))
            return refuse("Enter a number of cores, e.g. 1.5");
        const double nanos = cores * double(nanoCpusPerCore);
        // 2^63 itself is out of range, so the bound is exclusive.
        if (std::abs(nanos) >= 9223372036854775808.0)
            return refuse("Too large");
        // Rounded to the nearest nano-CPU, so "1.5" gives 1500000000.
        return qint64(std::llround(nanos));
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return refuse("Enter a whole number");
    if (unit == Unit::Megabytes) {
        // Refused before multiplying, because the product would overflow qint64.
        if (value > std::numeric_limits<qint64>::max() / bytesPerMegabyte
            || value < std::numeric_limits<qint64>::min() / bytesPerMegabyte)
            return refuse("Too large");
        return value * bytesPerMegabyte;
    }
    return value;
}

std::optional<qint64> ContainerLimitInput::read() const
{
    const QString current = field_->text().trimmed();
    // Untouched text returns the unrounded opening value. For example, 1000 nano-CPUs open as
    // "0.00" but are sent back as 1000, not 0.
    if (!current.isEmpty() && current == openingText_) {
        field_->setError(std::nullopt);
        return openingValue_;
    }
    QString message;
    const std::optional<qint64> value = parse(unit_, current, &message);
    field_->setError(value ? std::nullopt : std::optional(message));
    return value;
}
