#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

class TextField;

// One number field of the container forms: CPU in cores (sent as nano-CPUs), memory in MB of
// 1,048,576 bytes (sent as bytes), or a plain count. A blank field reads as 0 (no limit). A field
// that still shows the text it opened with reads as its exact opening value, so a limit that its
// text rounds (1,000 nano-CPUs open as "0.00") is sent back unchanged. Text that cannot be read
// (not a number, a fraction in a whole-number field, a value too large) is refused with a message
// under the field.
class ContainerLimitInput {
public:
    enum class Unit { Cores, Megabytes, Count };

    static constexpr qint64 nanoCpusPerCore = 1000000000;
    static constexpr qint64 bytesPerMegabyte = 1048576;

    // Fills `field` with the text of `openingValue`.
    ContainerLimitInput(TextField* field, Unit unit, qint64 openingValue);

    // The opening text of a value: cores with exactly two decimals, whole MB with the fraction
    // dropped, counts in decimal; blank for 0.
    static QString text(Unit unit, qint64 value);
    // The value of `text` in the unit's wire form, or the message for text that cannot be read.
    static std::optional<qint64> parse(Unit unit, const QString& text, QString* message = nullptr);

    // Reads the field, showing or clearing its message; none when the text is refused.
    std::optional<qint64> read() const;
    TextField* field() const { return field_; }

private:
    TextField* field_;
    Unit unit_;
    qint64 openingValue_;
    QString openingText_;
};
