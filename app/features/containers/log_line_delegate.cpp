/*
 * Paints each log row by hand in one monospaced font. The constructor measures that font once and
 * takes its colours from the current theme, sizeHint gives every row the same height, and paint
 * draws the time, the optional container prefix and the message left to right from the model's
 * roles. A colour set through setTextColor is used for messages whose severity has no colour of
 * its own.
 */
#include "features/containers/log_line_delegate.h"

#include "features/containers/log_line_model.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace log_line_delegate {

constexpr int sidePadding = 8;

QColor timeColor()
{
    return QColor::fromRgba(0xFF8D98A5);
}

QColor prefixColor()
{
    return QColor::fromRgba(0xFF607D8B);
}

} // namespace log_line_delegate

LogLineDelegate::LogLineDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , font_(logFont())
{
    const QFontMetricsF metrics(font_);
    charWidth_ = metrics.horizontalAdvance(QLatin1Char('M'));
    // Rows are 1.4 times the font's line height, rounded up, so a line height of 15 gives rows of
    // 21 pixels.
    rowHeight_ = int(std::ceil(metrics.height() * 1.4));
    text_ = AppTheme::current().colors.onSurface;
    selection_ = AppTheme::current().colors.primaryContainer;
}

QFont LogLineDelegate::logFont()
{
    return AppText::mono(12).font;
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Every row gets the same height, and the width does not depend on the row's text.
    return {100, rowHeight_};
}

void LogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Saving and restoring keeps the font and pen changes made here from reaching later painting.
    painter->save();
    const QRect r = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, selection_);
    painter->setFont(font_);
    const QFontMetricsF metrics(font_);
    qreal x = r.left() + log_line_delegate::sidePadding;
    const qreal right = r.right() - log_line_delegate::sidePadding;
    // Each piece is clipped to the space left in the row, and x then moves on by the piece's full
    // measured width so that the next piece starts after it.
    const auto draw = [&](const QString& text, const QColor& color) {
        painter->setPen(color);
        const qreal width = metrics.horizontalAdvance(text);
        painter->drawText(QRectF(x, r.top(), std::max<qreal>(0, right - x), r.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += width;
    };
    const QString time = index.data(LogLineModel::TimeRole).toString();
    if (!time.isEmpty())
        draw(time + QLatin1Char(' '), log_line_delegate::timeColor());
    if (showPrefix_)
        draw(index.data(LogLineModel::ContainerRole).toString().left(8) + QLatin1Char(' '),
            log_line_delegate::prefixColor());
    const auto severity = LogSeverity(index.data(LogLineModel::SeverityRole).toInt());
    const QString message = index.data(LogLineModel::MessageRole).toString();
    // Only the message is elided, to the width left after the time and the prefix, clamped at zero
    // when those already fill the row.
    const QString shown = metrics.elidedText(message, Qt::ElideRight, std::max<qreal>(0, right - x));
    draw(shown, logSeverityColor(severity).value_or(text_));
    painter->restore();
}
