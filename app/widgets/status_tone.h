#pragma once
#include <QColor>
#include <QString>

// The four tones in which every page shows a state; each has one fixed colour that ignores the theme.
enum class StatusTone { Healthy, Warning, Failed, Neutral };

// The tone's colour: healthy 0xFF4CC26A, warning 0xFFE0A93B, failed 0xFFF0625A, neutral 0xFF8D98A5.
inline QColor toneColor(StatusTone tone)
{
    switch (tone) {
    case StatusTone::Healthy:
        return QColor::fromRgba(0xFF4CC26A);
    case StatusTone::Warning:
        return QColor::fromRgba(0xFFE0A93B);
    case StatusTone::Failed:
        return QColor::fromRgba(0xFFF0625A);
    case StatusTone::Neutral:
        break;
    }
    return QColor::fromRgba(0xFF8D98A5);
}

// A label to show and the tone to show it in.
struct StatusResult {
    QString label;
    StatusTone tone = StatusTone::Neutral;
    bool operator==(const StatusResult&) const = default;
};
