#pragma once
#include <QColor>

// The colour roles of a Material 3 colour scheme, as the theme uses them.
struct ColorScheme {
    bool dark = true;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

    // The panel's fixed dark scheme.
    static ColorScheme darkScheme();
    // A light scheme generated from a seed colour (tonal palettes in CIELAB), surface tint transparent.
    static ColorScheme lightFromSeed(const QColor& seed);
};
