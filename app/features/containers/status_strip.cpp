#include "features/containers/status_strip.h"

#include "theme/app_theme.h"

#include <QLabel>

// Creates a hidden, word-wrapping, selectable label styled as an amber strip; setStatusStrip then
// shows it with a text, or hides it when there is none.
QLabel* makeStatusStrip(QWidget* parent)
{
    auto* strip = new QLabel(parent);
    // Plain text, so an error message is never read as markup.
    strip->setTextFormat(Qt::PlainText);
    strip->setWordWrap(true);
    strip->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = strip->font();
    font.setPixelSize(12);
    strip->setFont(font);
    // Amber at 15 % over whatever lies below.
    strip->setStyleSheet(QStringLiteral("QLabel { background: rgba(224, 169, 59, 38); color: %1; padding: 8px 12px; }")
                             .arg(AppTheme::current().colors.onSurface.name()));
    strip->hide();
    return strip;
}

void setStatusStrip(QLabel* strip, const std::optional<QString>& text)
{
    strip->setText(text.value_or(QString()));
    strip->setVisible(text.has_value());
}
