/*
 * Paints each server card straight onto the view from the ServerCardView the model holds, without
 * child widgets, and handles its clicks and tooltips. One layout function computes every part's
 * rectangle from the card rect and the status label, and painting, hit testing, partRect and
 * tooltips all call it, so they agree. A click is tracked from press to release and reported
 * through activated with the part hit. Hover, set through setHover, and the focused part are read
 * only while painting.
 */
#include "features/servers/server_card_delegate.h"

#include "features/servers/server_list_model.h"
#include "features/servers/usage_meter.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/plain_text.h"
#include "widgets/status_pill.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

namespace server_card_delegate {
namespace {

// Inside the 1-pixel border: 16 pixels of padding at the sides and top, 12 at the bottom.
constexpr int border = 1, pad = 16, padBottom = 12;
constexpr int titleHeight = 28, menuSize = 28, menuIcon = 20, deployIcon = 16;
// Room for the usage: the meters, or the "No resource data yet" line.
constexpr int usageHeight = 52;
constexpr int radius = 10;

int hostHeight()
{
    // Follows the monospace font, so the card height changes with its size.
    return QFontMetrics(AppText::mono().font).height();
}

int deployHeight()
{
    // The Deploy pill is one line of the application font plus 4 pixels above and below.
    return QFontMetrics(QApplication::font()).height() + 8;
}

// Mixes each channel linearly, where share 0 gives base and 1 gives over; alpha stays fully
// opaque. For example, share 0.08 from red 0.2 toward 1.0 gives 0.264.
QColor blend(const QColor& base, const QColor& over, qreal share)
{
    return QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * share,
        base.greenF() + (over.greenF() - base.greenF()) * share, base.blueF() + (over.blueF() - base.blueF()) * share);
}

QPixmap icon(const char* name, const QColor& color, int size, qreal dpr)
{
    // Painting a card must not render SVGs: each icon is drawn once per colour, size and scale.
    static QHash<QString, QPixmap> cache;
    // The key joins the name, ARGB value, size and scale, so every new colour or screen scale adds
    // an entry; this cache is never cleared.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(QLatin1String(name)).arg(color.rgba()).arg(size).arg(dpr);
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, AppIcons::pixmap(AppIcons::Ref(name), color, size, dpr));
    return *it;
}

void drawFocusRing(QPainter* p, const QRectF& rect, qreal r)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(AppTheme::current().colors.primary, 2));
    // The inset of 1 keeps the 2-pixel pen inside the rectangle it rings.
    p->drawRoundedRect(rect.adjusted(1, 1, -1, -1), r, r);
    p->restore();
}

} // namespace
} // namespace server_card_delegate

struct ServerCardDelegate::Layout {
    // Rectangles for every drawn or clickable part, in view coordinates. The menu stays a null
    // rect when the delegate has no menu, so it contains no point.
    QRect card, name, pill, menu, host, usage, seen, deploy;
};

ServerCardDelegate::ServerCardDelegate(bool withMenu, QObject* parent)
    : QAbstractItemDelegate(parent)
    , withMenu_(withMenu)
{
}

int ServerCardDelegate::cardHeight()
{
    using namespace server_card_delegate;
    // Sums the fixed rows and gaps that layout also steps through. With a 16-pixel host line and a
    // 16-pixel application font it is 1+16+28+8+16+12+52+8+24+12+1 = 178.
    return border + pad + titleHeight + 8 + hostHeight() + 12 + usageHeight + 8 + deployHeight() + padBottom + border;
}

ServerCardDelegate::Layout ServerCardDelegate::layout(const QRect& card, const ServerCardView& view) const
{
    using namespace server_card_delegate;
    Layout l;
    l.card = card;
    const QRect inner = card.adjusted(border + pad, border + pad, -(border + pad), -(border + padBottom));
    // QRect::right() is one less than left plus width, so the +1 gives the exclusive edge that
    // parts are placed flush against.
    int titleRight = inner.right() + 1;
    if (withMenu_) {
        l.menu = QRect(titleRight - menuSize, inner.top(), menuSize, menuSize);
        titleRight = l.menu.left() - 4;
    }
    QSize pill = StatusPill::pillSize(view.status.label);
    // The pill is narrowed so that at least 48 pixels of the title row stay for the name, down to
    // zero width on a very narrow card. For example, with 200 pixels of room and a 170-pixel pill,
    // the pill shrinks to 152.
    pill.setWidth(std::min(pill.width(), std::max(0, titleRight - inner.left() - 48)));
    l.pill = QRect(
        titleRight - pill.width(), inner.top() + (titleHeight - pill.height()) / 2, pill.width(), pill.height());
    // The name takes what lies left of the pill, less an 8-pixel gap, and is never negative.
    l.name = QRect(inner.left(), inner.top(), std::max(0, l.pill.left() - 8 - inner.left()), titleHeight);
    l.host = QRect(inner.left(), inner.top() + titleHeight + 8, inner.width(), hostHeight());
    l.usage = QRect(inner.left(), l.host.bottom() + 1 + 12, inner.width(), usageHeight);
    const int footerTop = l.usage.bottom() + 1 + 8;
    const QFontMetrics fm(QApplication::font());
    // Matches the painting: 12 padding, icon, 4 gap, label, 12 padding.
    const int deployWidth = 12 + deployIcon + 4 + fm.horizontalAdvance(QStringLiteral("Deploy")) + 12;
    l.deploy = QRect(inner.right() + 1 - deployWidth, footerTop, deployWidth, deployHeight());
    l.seen = QRect(inner.left(), footerTop, std::max(0, l.deploy.left() - 8 - inner.left()), deployHeight());
    return l;
}

// Card, Menu and Deploy give their layout rects; None, or Menu without a menu, gives an empty
// rect.
QRect ServerCardDelegate::partRect(const QRect& card, CardPart part, const ServerCardView& view) const
{
    const Layout l = layout(card, view);
    switch (part) {
    case CardPart::Card:
        return l.card;
    case CardPart::Menu:
        return l.menu;
    case CardPart::Deploy:
        return l.deploy;
    case CardPart::None:
        break;
    }
    return {};
}

CardPart ServerCardDelegate::partAt(const QRect& card, QPoint point, const ServerCardView& view) const
{
    // Menu and Deploy are tested before the card, so the more specific part wins; points outside
    // the card are None.
    const Layout l = layout(card, view);
    if (!l.card.contains(point))
        return CardPart::None;
    if (l.menu.contains(point))
        return CardPart::Menu;
    if (l.deploy.contains(point))
        return CardPart::Deploy;
    return CardPart::Card;
}

QList<CardPart> ServerCardDelegate::focusParts() const
{
    // Parts that can take focus, in this order; Menu appears only when the delegate was built with
    // a menu.
    if (withMenu_)
        return {CardPart::Card, CardPart::Menu, CardPart::Deploy};
    return {CardPart::Card, CardPart::Deploy};
}

void ServerCardDelegate::setHover(const QModelIndex& index, CardPart part)
{
    // The values are only stored and nothing repaints here, so the view must update the card for
    // the change to show.
    hoverIndex_ = index;
    hoverPart_ = part;
}

QSize ServerCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every card has the same height whatever its data; the width follows the view.
    return {option.rect.width(), cardHeight()};
}

void ServerCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace server_card_delegate;
    const auto view = index.data(ServerListModel::ViewRole).value<ServerCardView>();
    const ColorScheme& c = AppTheme::current().colors;
    const Layout l = layout(option.rect, view);
    // The pixmap scale follows the paint device, so icons stay sharp on high-density screens, and
    // it falls back to 1 with no device.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const bool hovered = hoverIndex_.isValid() && QModelIndex(hoverIndex_) == index;
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(c.outlineVariant, 1));
    p->setBrush(c.surfaceContainer);
    // The half-pixel inset puts the 1-pixel outline on whole pixels inside the card rect.
    p->drawRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p->setRenderHint(QPainter::Antialiasing, false);

    // Title row.
    const TextStyle title = AppText::titleMedium();
    p->setFont(title.font);
    p->setPen(title.color);
    p->drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(title.font).elidedText(view.name, Qt::ElideRight, l.name.width()));
    StatusPill::paint(p, l.pill, view.status.label, view.status.tone);
    if (withMenu_) {
        if (hovered && hoverPart_ == CardPart::Menu) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            QColor layer = c.onSurface;
            layer.setAlphaF(0.08f);
            p->setBrush(layer);
            p->drawRoundedRect(QRectF(l.menu), 6, 6);
        }
        const int inset = (menuSize - menuIcon) / 2;
        p->drawPixmap(l.menu.x() + inset, l.menu.y() + inset, icon("more_vert", c.onSurfaceVariant, menuIcon, dpr));
    }

    // Host line.
    const TextStyle mono = AppText::mono();
    p->setFont(mono.font);
    p->setPen(mono.color);
    p->drawText(l.host, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(mono.font).elidedText(view.host, Qt::ElideRight, l.host.width()));

    // Usage.
    if (!view.hasResources) {
        const TextStyle small = AppText::bodySmall();
        p->setFont(small.font);
        p->setPen(small.color);
        p->drawText(
            l.usage, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("No resource data yet"));
    } else {
        const int meterHeight = UsageMeter::height();
        const int top = l.usage.top() + (l.usage.height() - meterHeight) / 2;
        // For example, with a usage width of 300 each meter is (300−24)/3 = 92 wide, with edges at
        // 0–92, 104–196 and 208–300. Rounding each edge rather than each width keeps the gaps at
        // 12 and the last meter flush right.
        const double width = (l.usage.width() - 2 * 12) / 3.0;
        const std::pair<const char*, double> meters[]
            = {{"CPU", view.cpuPercent}, {"Memory", view.memPercent}, {"Disk", view.diskPercent}};
        for (int i = 0; i < 3; ++i) {
            const int left = l.usage.left() + int(std::lround(i * (width + 12)));
            const int right = l.usage.left() + int(std::lround(i * (width + 12) + width));
            // A temporary UsageMeter is built only to paint into this rectangle.
            UsageMeter(QString::fromLatin1(meters[i].first), meters[i].second, view.stale())
                .paint(p, QRect(left, top, right - left, meterHeight));
        }
    }

    // Footer.
    const TextStyle small = AppText::bodySmall();
    p->setFont(small.font);
    p->setPen(AppColors::muted());
    p->drawText(l.seen, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(small.font).elidedText(view.seen, Qt::ElideRight, l.seen.width()));
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    const bool deployHovered = hovered && hoverPart_ == CardPart::Deploy;
    // Hover tints the Deploy pill 8% toward its text colour.
    p->setBrush(deployHovered ? blend(c.secondaryContainer, c.onSecondaryContainer, 0.08) : c.secondaryContainer);
    const qreal pillRadius = l.deploy.height() / 2.0;
    p->drawRoundedRect(QRectF(l.deploy), pillRadius, pillRadius);
    const int iconY = l.deploy.y() + (l.deploy.height() - deployIcon) / 2;
    p->drawPixmap(l.deploy.x() + 12, iconY, icon("rocket_launch", c.onSecondaryContainer, deployIcon, dpr));
    p->setFont(QApplication::font());
    p->setPen(c.onSecondaryContainer);
    // The text rect skips the left padding, icon and gap, matching deployWidth in layout.
    p->drawText(
        l.deploy.adjusted(12 + deployIcon + 4, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Deploy"));

    if (focused) {
        // Each focused card gets one ring; any part other than Menu or Deploy rings the whole
        // card.
        switch (focusPart_) {
        case CardPart::Menu:
            drawFocusRing(p, l.menu, 6);
            break;
        case CardPart::Deploy:
            // The Deploy ring sits 2 pixels outside the pill, with its radius grown to match.
            drawFocusRing(p, l.deploy.adjusted(-2, -2, 2, 2), pillRadius + 2);
            break;
        default:
            drawFocusRing(p, l.card, radius);
            break;
        }
    }
    p->restore();
}

bool ServerCardDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Only left-button presses and releases are handled, and everything else returns false.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const auto view = index.data(ServerListModel::ViewRole).value<ServerCardView>();
    const CardPart part = partAt(option.rect, mouse->position().toPoint(), view);
    if (event->type() == QEvent::MouseButtonPress) {
        pressedIndex_ = index;
        pressedPart_ = part;
        // The press is only recorded; returning false leaves it to the view's own handling.
        return false;
    }
    // A click is a press and a release on the same part of the same card.
    const bool click = part != CardPart::None && pressedIndex_ == index && pressedPart_ == part;
    // The press state is cleared on every left release, so an old press never pairs with a later
    // release.
    pressedIndex_ = QModelIndex();
    pressedPart_ = CardPart::None;
    if (!click)
        return false;
    emit activated(index, part);
    return true;
}

bool ServerCardDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* itemView, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QAbstractItemDelegate::helpEvent(event, itemView, option, index);
    const auto view = index.data(ServerListModel::ViewRole).value<ServerCardView>();
    const Layout l = layout(option.rect, view);
    QString tip;
    QRect area;
    // Texts that the card may cut show whole (within the card's bound) in their tooltip.
    if (l.name.contains(event->pos())) {
        tip = view.name;
        area = l.name;
    } else if (l.host.contains(event->pos())) {
        tip = view.host;
        area = l.host;
    } else if (l.seen.contains(event->pos())) {
        tip = view.seen;
        area = l.seen;
    } else if (l.menu.contains(event->pos())) {
        tip = QStringLiteral("More");
        area = l.menu;
    }
    // A point over no text part hides any current tooltip and ignores the event.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Passing the part's rect hides the tooltip once the pointer leaves that part.
    QToolTip::showText(event->globalPos(), plainToolTip(tip), itemView->viewport(), area);
    return true;
}
