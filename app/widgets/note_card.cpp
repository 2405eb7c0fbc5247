/*
 * Builds a rounded, filled notice card with an icon and wrapping, selectable text, and hands it to
 * `parent`.
 */
#include "widgets/note_card.h"

#include "theme/app_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

QFrame* noteCard(const QColor& fill, const AppIcons::Ref& icon, const QColor& iconColor, const QString& text,
    const TextStyle& style, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("noteCard"));
    // The selector names this frame alone. QLabel derives from QFrame, so a plain QFrame rule
    // would also fill and round the label inside. HexArgb keeps the fill's alpha.
    frame->setStyleSheet(
        QStringLiteral("QFrame#noteCard { background: %1; border-radius: 12px; }").arg(fill.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* glyph = new QLabel(frame);
    // The icon is drawn at the parent's pixel ratio, so `parent` must not be null.
    glyph->setPixmap(AppIcons::pixmap(icon, iconColor, 18, parent->devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* label = AppText::label(text, style, frame);
    // Plain text stops the message from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label, 1);
    return frame;
}
