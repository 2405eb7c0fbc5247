#pragma once
#include "theme/app_theme.h"
#include "theme/text_style.h"

class QLabel;
class QWidget;
class QTextDocument;

// The theme's text styles (Material 3 type scale with the panel's changes) and the monospaced style.
class AppText {
public:
    static TextStyle headlineMedium(const AppTheme& theme = AppTheme::current());
    static TextStyle headlineSmall(const AppTheme& theme = AppTheme::current());
    static TextStyle titleLarge(const AppTheme& theme = AppTheme::current());
    static TextStyle titleMedium(const AppTheme& theme = AppTheme::current());
    static TextStyle titleSmall(const AppTheme& theme = AppTheme::current());
    static TextStyle bodyLarge(const AppTheme& theme = AppTheme::current());
    static TextStyle bodyMedium(const AppTheme& theme = AppTheme::current());
    static TextStyle bodySmall(const AppTheme& theme = AppTheme::current());
    static TextStyle labelLarge(const AppTheme& theme = AppTheme::current());
    static TextStyle labelMedium(const AppTheme& theme = AppTheme::current());
    static TextStyle labelSmall(const AppTheme& theme = AppTheme::current());
    // Identifiers, commands, host names and logs: "monospace" (then Menlo, Consolas, Roboto Mono,
    // Courier), `size` pixels, line height 1.4, onSurfaceVariant of the theme in force.
    static TextStyle mono(qreal size = 12, const AppTheme& theme = AppTheme::current());

    // Gives a widget the style's font and text colour.
    static void apply(QWidget* widget, const TextStyle& style);
    // Gives every block of a document the style's line height.
    static void applyLineHeight(QTextDocument* document, const TextStyle& style);
    // A label showing `text` in `style`.
    static QLabel* label(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
    // The same, wrapping, its text selectable with the mouse (values a user may copy).
    static QLabel* selectableLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
};
