/*
 * Lays out and paints a delegate's row from pieces. Each adder only records a piece at its natural
 * size; closeLine, run when the next line, wrapped text, gap or finish begins, fits the current
 * line into the width and gives each piece its final rectangle. Wrapped texts and gaps move y_ at
 * once. paint draws the stored rectangles and hit looks up clickable ones in those same
 * rectangles. The tile_fonts helpers read the current theme's text styles and colours.
 */
#include "features/deployments/tile_painting.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_pill.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tile_painting {

// Label-small style fixed at 11 px; tag() both measures with it and stores it in the piece for
// painting.
QFont tagFont()
{
    QFont f = AppText::labelSmall().font;
    f.setPixelSize(11);
    return f;
}

} // namespace tile_painting

namespace tile_fonts {
QFont title()
{
    return AppText::titleSmall().font;
}
QFont body()
{
    return AppText::bodyMedium().font;
}
QFont small()
{
    return AppText::bodySmall().font;
}
QFont label()
{
    return AppText::labelMedium().font;
}
QFont mono(int pixelSize)
{
    return AppText::mono(pixelSize).font;
}
QColor muted()
{
    return AppTheme::current().colors.onSurfaceVariant;
}
QColor onSurface()
{
    return AppTheme::current().colors.onSurface;
}
} // namespace tile_fonts

TileLayout::TileLayout(int left, int top, int width)
    : left_(left)
    , width_(width)
    , y_(top)
{
}

void TileLayout::line(int spacing, int indent)
{
    closeLine();
    spacing_ = spacing;
    indent_ = indent;
    lineStart_ = pieces_.size();
}

void TileLayout::text(const QString& text, const QFont& font, const QColor& color, bool stretch, int fixedWidth)
{
    const QFontMetrics fm(font);
    TilePiece p;
    p.kind = TilePiece::Text;
    p.text = text;
    p.font = font;
    p.color = color;
    // The natural width is the measured advance plus one pixel, unless a fixed width is given; a
    // fixed width of 0 makes closeLine drop the text from the line. The position stays at the
    // origin until closeLine.
    p.rect = QRect(0, 0, fixedWidth >= 0 ? fixedWidth : fm.horizontalAdvance(text) + 1, fm.height());
    // The stretch flag travels in id as a marker; closeLine reads it and clears it, so the text
    // never becomes clickable.
    if (stretch)
        p.id = QStringLiteral("\x01stretch");
    pieces_.append(p);
}

void TileLayout::secondaryText(const QString& text, const QFont& font, const QColor& color)
{
    this->text(text, font, color);
    // Marked after text() has measured it, so the natural width is kept; closeLine reads the
    // marker and clears it.
    pieces_.last().id = QStringLiteral("\x01secondary");
}

void TileLayout::pill(const QString& label, StatusTone tone)
{
    TilePiece p;
    p.kind = TilePiece::Pill;
    p.text = label;
    p.tone = tone;
    p.rect = QRect(QPoint(), StatusPill::pillSize(label));
    pieces_.append(p);
}

void TileLayout::tag(const QString& text, const QColor& color)
{
    const QFont font = tile_painting::tagFont();
    const QFontMetrics fm(font);
    TilePiece p;
    p.kind = TilePiece::Tag;
    p.text = text;
    p.font = font;
    // An invalid colour falls back to the theme's primary colour.
    p.color = color.isValid() ? color : AppTheme::current().colors.primary;
    // Six pixels of padding on each side and one above and below, the same amounts paint trims off
    // before drawing the text.
    p.rect = QRect(0, 0, fm.horizontalAdvance(text) + 12, fm.height() + 2);
    pieces_.append(p);
}

void TileLayout::pixmap(const QPixmap& pixmap, int size)
{
    TilePiece p;
    p.kind = TilePiece::Pixmap;
    p.pixmap = pixmap;
    p.rect = QRect(0, 0, size, size);
    pieces_.append(p);
}

void TileLayout::button(const QString& label, const QPixmap& icon, const QString& id, const QColor& color)
{
    const QFont font = AppText::labelLarge().font;
    const QFontMetrics fm(font);
    TilePiece p;
    p.kind = TilePiece::Button;
    p.text = label;
    p.font = font;
    p.color = color;
    p.pixmap = icon;
    p.id = id;
    // 12 px left padding, an 18 px icon, an 8 px gap, the label and 12 px right padding; a 40 px
    // label gives 90 px. paint uses the same offsets.
    p.rect = QRect(0, 0, 12 + 18 + 8 + fm.horizontalAdvance(label) + 12, 36);
    pieces_.append(p);
}

void TileLayout::wrapped(const QString& text, const QFont& font, const QColor& color, int indent)
{
    closeLine();
    const QFontMetrics fm(font);
    // At least 40 px even when the indent takes the whole width; measured inside a very tall box
    // so the height is whatever the wrap needs.
    const int w = qMax(40, width_ - indent);
    const QRect need = fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
    TilePiece p;
    p.kind = TilePiece::Wrapped;
    p.text = text;
    p.font = font;
    p.color = color;
    // Placed at once, unlike line pieces, so the open line is closed first and y_ moves past the
    // text.
    p.rect = QRect(left_ + indent, y_, w, need.height());
    pieces_.append(p);
    y_ += need.height();
}

void TileLayout::gap(int pixels)
{
    // Closing first puts the gap below the line's full height.
    closeLine();
    y_ += pixels;
}

void TileLayout::finish()
{
    closeLine();
}

void TileLayout::closeLine()
{
    // Outside a line there is nothing to place; lineStart_ is reset before any work, so a second
    // call does nothing.
    if (lineStart_ < 0)
        return;
    const qsizetype start = lineStart_;
    lineStart_ = -1;
    // A line with no pieces adds no height.
    if (start >= pieces_.size())
        return;
    int used = 0;
    int height = 0;
    qsizetype stretch = -1;
    QList<qsizetype> secondary;
    for (qsizetype i = start; i < pieces_.size(); ++i) {
        if (pieces_[i].id == QLatin1String("\x01stretch")) {
            stretch = i;
            pieces_[i].id.clear();
        } else if (pieces_[i].id == QLatin1String("\x01secondary")) {
            // Prepending reverses the order, so the loop below visits the last secondary text
            // first.
            secondary.prepend(i);
            pieces_[i].id.clear();
        }
        // used sums the widths plus one spacing between neighbours; the line's height is its
        // tallest piece.
        used += pieces_[i].rect.width() + (i > start ? spacing_ : 0);
        height = qMax(height, pieces_[i].rect.height());
    }
    const int available = width_ - indent_;
    // Secondary texts give way first, from the last one; one left narrower than a word goes.
    constexpr int narrowest = 48;
    for (qsizetype i : secondary) {
        if (used <= available)
            break;
        TilePiece& s = pieces_[i];
        // With 300 px available and 360 used, a 150 px secondary keeps 90 and used becomes 300; a
        // 100 px one could keep only 40, under 48, so it drops to 0 and frees its width plus its
        // spacing.
        const int keep = s.rect.width() - (used - available);
        if (keep >= narrowest) {
            used -= s.rect.width() - keep;
            s.rect.setWidth(keep);
        } else {
            used -= s.rect.width() + spacing_;
            s.rect.setWidth(0);
        }
    }
    if (stretch >= 0 && used > available) {
        TilePiece& s = pieces_[stretch];
        // The stretching text absorbs what is still over but never goes below 24 px; anything left
        // over is cut by the right-edge clamp when placing.
        s.rect.setWidth(qMax(24, s.rect.width() - (used - available)));
    }
    int x = left_ + indent_;
    for (qsizetype i = start; i < pieces_.size(); ++i) {
        TilePiece& p = pieces_[i];
        // A dropped text gets an empty rectangle and no spacing, so the next piece closes the gap.
        if (p.kind == TilePiece::Text && p.rect.width() == 0) {
            p.rect = QRect(x, y_, 0, 0);
            continue;
        }
        // Pieces are clipped at the tile's right edge; one that starts past it gets width 0.
        const int w = qMin(p.rect.width(), qMax(0, left_ + width_ - x));
        // Each piece is centred vertically: a 16 px text on a 36 px line sits 10 px down.
        p.rect = QRect(x, y_ + (height - p.rect.height()) / 2, w, p.rect.height());
        x += w + spacing_;
    }
    y_ += height;
}

void TileLayout::paint(QPainter* painter) const
{
    // Saved and restored so the font, pen, brush and antialiasing set here do not stay on the
    // caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const TilePiece& p : pieces_) {
        switch (p.kind) {
        case TilePiece::Text: {
            painter->setFont(p.font);
            painter->setPen(p.color);
            const QFontMetrics fm(p.font);
            painter->drawText(
                p.rect, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(p.text, Qt::ElideRight, p.rect.width()));
            break;
        }
        case TilePiece::Wrapped:
            painter->setFont(p.font);
            painter->setPen(p.color);
            painter->drawText(p.rect, Qt::AlignLeft | Qt::TextWordWrap, p.text);
            break;
        case TilePiece::Pill:
            StatusPill::paint(painter, p.rect, p.text, p.tone);
            break;
        case TilePiece::Tag: {
            QColor fill = p.color;
            fill.setAlphaF(0.12);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(p.rect, 4, 4);
            painter->setFont(p.font);
            painter->setPen(p.color);
            painter->drawText(p.rect.adjusted(6, 1, -6, -1), Qt::AlignCenter, p.text);
            break;
        }
        case TilePiece::Pixmap:
            painter->drawPixmap(p.rect, p.pixmap);
            break;
        case TilePiece::Button: {
            // The 18 px icon sits 12 px in and is centred vertically; the label starts after the
            // icon and the 8 px gap, as measured in button().
            painter->drawPixmap(QRect(p.rect.left() + 12, p.rect.center().y() - 9, 18, 18), p.pixmap);
            painter->setFont(p.font);
            painter->setPen(p.color);
            painter->drawText(p.rect.adjusted(12 + 18 + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, p.text);
            break;
        }
        case TilePiece::Fill:
            painter->fillRect(p.rect, p.color);
            break;
        }
    }
    painter->restore();
}

QString TileLayout::hit(const QPoint& pos) const
{
    // The first matching piece in insertion order wins; pieces without an id never match.
    for (const TilePiece& p : pieces_)
        if (!p.id.isEmpty() && p.rect.contains(pos))
            return p.id;
    return {};
}
