#pragma once
#include <QColor>

// The few fixed colours that do not follow the theme.
namespace AppColors {
// Muted text: stale values, chart captions, hints.
inline QColor muted()
{
    return QColor::fromRgba(0xFF737D88);
}
// A metric line in its normal state.
inline QColor metricLine()
{
    return QColor::fromRgba(0xFF9FB3C8);
}
// The brand colour: the dark theme's primary and the light theme's seed.
inline QColor brand()
{
    return QColor::fromRgba(0xFF34B8A6);
}
// The app bar background of the dark theme.
inline QColor darkAppBar()
{
    return QColor::fromRgba(0xFF20252B);
}
} // namespace AppColors
