#pragma once
#include "theme/color_scheme.h"

#include <QPalette>
#include <QString>

class QWidget;

// The panel's two themes, each a colour scheme turned into one palette and one style sheet.
// The dark theme is always in force; the light one exists so that the pair is complete.
//
// Widgets opt into a styled look with a "role" property (see setRole): buttons "filled",
// "tonal", "text", "danger" (red filled), "outlined" (the default), "chip", "segment",
// "icon"; frames "card", "appBar", "surfaceLow".
class AppTheme {
public:
    ColorScheme colors;

    static AppTheme dark();
    static AppTheme light();
    // The theme in force (dark once apply() ran, and before).
    static const AppTheme& current();
    // Puts the dark theme in force for the whole application: style, palette, fonts and style sheet.
    static void apply();
    static void apply(const AppTheme& theme);
    // Gives a widget one of the roles of the style sheet and repolishes it.
    static void setRole(QWidget* widget, const char* role);

    // App bars: 0xFF20252B on the dark theme, the surface colour on the light one.
    QColor appBarBackground() const;
    QPalette palette() const;
    QString styleSheet() const;

private:
    explicit AppTheme(ColorScheme scheme)
        : colors(std::move(scheme))
    {
    }
};
