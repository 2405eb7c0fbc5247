/*
 * Builds the panel's text styles and puts them on widgets and documents. Every step of the type
 * scale goes through one helper that pairs a sized, weighted and spaced font with a colour of the
 * given theme. The monospaced style sets its own families and a line height instead. A widget
 * receives a style as its font and two palette roles; a document receives it as a proportional
 * line height merged into its blocks.
 */
#include "theme/app_text.h"

#include <QApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

namespace {

// The size is rounded to whole pixels, so 14.6 gives 15. The weight is a plain number, such as 600
// for QFont::DemiBold. The spacing is extra pixels between letters.
TextStyle make(qreal size, int weight, qreal spacing, const QColor& color)
{
    TextStyle s;
    // Only the families come from the application font, so the size and spacing that
    // AppTheme::apply sets there do not carry into the scale.
    s.font = QFont(QApplication::font().families());
    s.font.setPixelSize(qRound(size));
    s.font.setWeight(QFont::Weight(weight));
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    s.color = color;
    return s;
}

} // namespace

TextStyle AppText::headlineMedium(const AppTheme& t)
{
    return make(28, 400, 0, t.colors.onSurface);
}

TextStyle AppText::headlineSmall(const AppTheme& t)
{
    return make(24, 400, 0, t.colors.onSurface);
}

TextStyle AppText::titleLarge(const AppTheme& t)
{
    return make(20, 600, 0, t.colors.onSurface);
}

TextStyle AppText::titleMedium(const AppTheme& t)
{
    return make(16, 600, 0.15, t.colors.onSurface);
}

TextStyle AppText::titleSmall(const AppTheme& t)
{
    return make(14, 600, 0.1, t.colors.onSurface);
}

TextStyle AppText::bodyLarge(const AppTheme& t)
{
    return make(16, 400, 0.5, t.colors.onSurface);
}

TextStyle AppText::bodyMedium(const AppTheme& t)
{
    return make(14, 400, 0.25, t.colors.onSurface);
}

TextStyle AppText::bodySmall(const AppTheme& t)
{
    // bodySmall is the only step of the scale drawn in onSurfaceVariant.
    return make(12, 400, 0.4, t.colors.onSurfaceVariant);
}

TextStyle AppText::labelLarge(const AppTheme& t)
{
    return make(14, 600, 0.1, t.colors.onSurface);
}

TextStyle AppText::labelMedium(const AppTheme& t)
{
    return make(12, 500, 0.5, t.colors.onSurface);
}

TextStyle AppText::labelSmall(const AppTheme& t)
{
    return make(11, 500, 0.5, t.colors.onSurface);
}

TextStyle AppText::mono(qreal size, const AppTheme& t)
{
    TextStyle s;
    s.font.setFamilies({QStringLiteral("monospace"), QStringLiteral("Menlo"), QStringLiteral("Consolas"),
        QStringLiteral("Roboto Mono"), QStringLiteral("Courier")});
    // The hint lets Qt fall back to any monospaced font when none of the listed families is
    // installed.
    s.font.setStyleHint(QFont::Monospace);
    s.font.setPixelSize(qRound(size));
    s.color = t.colors.onSurfaceVariant;
    s.lineHeight = 1.4;
    return s;
}

void AppText::apply(QWidget* widget, const TextStyle& style)
{
    widget->setFont(style.font);
    QPalette p = widget->palette();
    // Labels paint with WindowText, and editors and item views with Text, so both roles get the
    // colour.
    p.setColor(QPalette::WindowText, style.color);
    p.setColor(QPalette::Text, style.color);
    widget->setPalette(p);
}

void AppText::applyLineHeight(QTextDocument* document, const TextStyle& style)
{
    if (style.lineHeight <= 0)
        return;
    // Only the blocks present at the call get the format, so this belongs after the document's
    // text is set.
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // A factor of 1.4 becomes 140 % of the font's natural line height. Merging keeps each block's
    // other format settings.
    format.setLineHeight(style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

QLabel* AppText::label(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Labels carry names from the control plane: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    apply(label, style);
    return label;
}

QLabel* AppText::selectableLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    // Built on label(), so the text stays plain. Selection is by mouse only; no keyboard focus or
    // editing is added.
    QLabel* shown = label(text, style, parent);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return shown;
}
