/*
 * Paints the container list as rounded cards and group headers, and maps clicks and tool tips onto
 * the same geometry. sizeHint and paint lay out the same lines in the same order: the name with
 * its status pill, an optional detail, the image, and a server line of one or two lines. sizeHint
 * takes these heights from cached metrics. The static rectangle helpers place the two right-hand
 * buttons and are shared by paint, clicked and toolTipAt, so an icon, its hit area and its tip
 * line up. Selection mode swaps those buttons for a check box without changing any card's height.
 */
#include "features/containers/container_card_delegate.h"

#include "features/containers/container_delegate_click.h"
#include "features/containers/container_table_model.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_pill.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

namespace {

// Card geometry in pixels: margin is the gap above and below each card within its row, pad the
// inner padding, lineGap the space between text lines, button the side of each square button, and
// groupHeight the fixed height of a group row.
constexpr int margin = 4, pad = 8, lineGap = 2, button = 34, groupHeight = 52;

int heightOf(const TextStyle& style)
{
    return QFontMetrics(style.font).height();
}

void drawElided(QPainter* p, const QRect& r, const TextStyle& style, const QString& text)
{
    p->setFont(style.font);
    p->setPen(style.color);
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(style.font).elidedText(text, Qt::ElideRight, r.width()));
}

} // namespace

ContainerCardDelegate::ContainerCardDelegate(ContainerTreeView* view)
    : ContainerClickDelegate(view)
    , view_(view)
{
}

void ContainerCardDelegate::setSelectionMode(bool on)
{
    if (selectionMode_ == on)
        return;
    selectionMode_ = on;
    view_->viewport()->update();
}

QRect ContainerCardDelegate::actionButtonRect(const QRect& row)
{
    const QRect card = row.adjusted(0, margin, 0, -margin);
    // For a row at x 0 that is 400 px wide and 100 px high, the card is 92 px high starting at y
    // 4. The action button then spans x 321 to 354 and the menu button x 357 to 390, both starting
    // at y 33.
    return QRect(card.right() - pad - 2 * button - 2, card.top() + (card.height() - button) / 2, button, button);
}

QRect ContainerCardDelegate::menuButtonRect(const QRect& row)
{
    const QRect card = row.adjusted(0, margin, 0, -margin);
    return QRect(card.right() - pad - button, card.top() + (card.height() - button) / 2, button, button);
}

QString ContainerCardDelegate::mainAction(const QString& state)
{
    // Each state maps to the one action the main button offers: running stops, paused resumes, and
    // any other state, unknown ones included, starts.
    if (state == QLatin1String("running"))
        return QStringLiteral("stop");
    if (state == QLatin1String("paused"))
        return QStringLiteral("resume");
    return QStringLiteral("start");
}

bool ContainerCardDelegate::showsActions(const QModelIndex& index) const
{
    const ContainerTableModel* model = ContainerTableModel::of(index);
    const ContainerTableModel::Row* row = model ? model->rowAt(index) : nullptr;
    // Uses the same conditions as paint uses to draw the two buttons, so clicks on them count only
    // while they are visible.
    return row && !selectionMode_ && row->view.connected && !model->isReadOnly();
}

int ContainerCardDelegate::textWidth(const QRect& row) const
{
    // Room for the check box on the left or for the buttons (or the disconnected icon) on the right: the
    // same in selection mode, so that entering it changes no card's height and moves no card.
    return row.width() - 2 * pad - std::max(30, 2 * button + 10);
}

const ContainerCardDelegate::Metrics& ContainerCardDelegate::metrics() const
{
    // The text styles' fonts never change while the panel runs (a theme changes their colours only).
    if (!metrics_) {
        Metrics m;
        // The fixed part adds the top and bottom spacing (margin plus pad minus 2, that is 10 px,
        // on each side), the taller of the title and the pill, the image line, and the gaps before
        // the image and server lines. The detail and server lines are added per row.
        m.fixed = margin * 2 + pad * 2 - 4
            + std::max(heightOf(AppText::titleMedium()), StatusPill::pillSize(QStringLiteral("X")).height()) + lineGap
            + heightOf(AppText::bodyMedium()) + lineGap;
        m.detail = lineGap + heightOf(AppText::bodySmall());
        m.mono = AppText::mono().font;
        const QFontMetrics mono(m.mono);
        // The same 1.2 factor that paint uses, so measured and painted server lines agree.
        m.monoLine = int(mono.height() * 1.2);
        m.monoMaxAdvance = mono.maxWidth();
        m.monoHasDot = mono.inFont(QChar(0x00B7));
        metrics_ = m;
    }
    return *metrics_;
}

QSize ContainerCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ContainerTableModel* model = ContainerTableModel::of(index);
    if (!model)
        return {};
    if (model->groupAt(index))
        return {option.rect.width(), groupHeight};
    const ContainerTableModel::Row* row = model->rowAt(index);
    if (!row)
        return {};
    const Metrics& m = metrics();
    // The 10 px high rectangle only carries the viewport width; textWidth reads nothing but its
    // width.
    const int width = textWidth(QRect(0, 0, view_->viewport()->width(), 10));
    // The server line wraps when it is wider than the card. A line of the font's own characters (ASCII
    // and the separator dot) that fits even at its widest character is not measured: shaping 20,000
    // lines held the first layout of a fleet for 200 ms.
    const QString line = cardServerLine(row->container);
    const bool ownCharacters = std::all_of(line.cbegin(), line.cend(),
        [&](QChar c) { return c.unicode() < 0x80 || (c.unicode() == 0x00B7 && m.monoHasDot); });
    // The worst-case test comes first. If every character is ASCII or an available dot, and the
    // widest glyph times the count fits, the line is one line: 30 characters at a widest advance
    // of 8 px need at most 240 px, under 306. Only otherwise is the true advance measured.
    const bool twoLines = !(ownCharacters && qsizetype(m.monoMaxAdvance) * line.size() <= width)
        && QFontMetrics(m.mono).horizontalAdvance(line) > width;
    return {option.rect.width(), m.fixed + (row->view.detail ? m.detail : 0) + m.monoLine * (twoLines ? 2 : 1)};
}

void ContainerCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ContainerTableModel* model = ContainerTableModel::of(index);
    // Only a group or a container row is painted.
    if (!model || (!model->groupAt(index) && !model->rowAt(index)))
        return;
    const ColorScheme& c = AppTheme::current().colors;
    const qreal dpr = p->device()->devicePixelRatioF();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    if (const ContainerTableModel::Group* g = model->groupAt(index)) {
        const QRect r = option.rect;
        const bool expanded = view_->isExpanded(index.siblingAtColumn(0));
        p->drawPixmap(QRect(r.left() + 4, r.top() + (r.height() - 20) / 2, 20, 20),
            AppIcons::pixmap(AppIcons::Ref(expanded ? "expand_less" : "expand_more"), c.onSurfaceVariant, 20, dpr));
        const TextStyle title = AppText::titleSmall();
        const TextStyle sub = AppText::bodySmall().withColor(c.onSurfaceVariant);
        const int h1 = heightOf(title), h2 = heightOf(sub);
        // The title and the count are centred together in the 52 px row: line heights of 20 and 16
        // put the title 8 px below the row's top.
        const int top = r.top() + (r.height() - h1 - h2) / 2;
        drawElided(p, QRect(r.left() + 32, top, r.width() - 40, h1), title, g->name);
        drawElided(p, QRect(r.left() + 32, top + h1, r.width() - 40, h2), sub,
            QStringLiteral("%1 container(s)").arg(g->rows.size()));
        p->restore();
        return;
    }
    const ContainerTableModel::Row* row = model->rowAt(index);
    const QRect card = option.rect.adjusted(0, margin, 0, -margin);
    // Selection comes from the model's selected keys, so the fill and the check box follow the
    // model.
    const bool selected = model->selectedKeys().contains(row->key);
    const QColor fill
        = selected ? (c.primaryContainer.isValid() ? c.primaryContainer : c.primary) : c.surfaceContainerLow;
    p->setPen(QPen(c.outlineVariant, 1));
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    int x = card.left() + pad;
    if (selectionMode_) {
        QStyleOptionButton opt;
        opt.rect = QRect(x, card.top() + (card.height() - 18) / 2, 18, 18);
        opt.state = QStyle::State_Enabled | (selected ? QStyle::State_On : QStyle::State_Off);
        view_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, view_);
        // The text moves 30 px right while its width stays what textWidth gives, so it now reaches
        // into the room the hidden buttons would take.
        x += 30;
    }
    const int width = textWidth(option.rect);
    // Text starts margin + pad − 2 below the row's top, matching the top share of the fixed
    // height.
    int y = card.top() + pad - 2;
    const ContainerInfo& info = row->container.container;

    // Name and pill.
    const TextStyle title = AppText::titleMedium();
    const QSize pill = StatusPill::pillSize(row->view.status.label);
    const int line1 = std::max(heightOf(title), pill.height());
    const int nameWidth
        = std::min(QFontMetrics(title.font).horizontalAdvance(info.name) + 1, std::max(40, width - pill.width() - 8));
    drawElided(p, QRect(x, y, nameWidth, line1), title, info.name);
    const QRect pillRect(QPoint(x + nameWidth + 8, y + (line1 - pill.height()) / 2),
        QSize(std::min(pill.width(), std::max(0, width - nameWidth - 8)), pill.height()));
    StatusPill::paint(p, pillRect, row->view.status.label, row->view.status.tone);
    y += line1;

    if (row->view.detail) {
        const TextStyle small = AppText::bodySmall().withColor(c.onSurfaceVariant);
        y += lineGap;
        drawElided(p, QRect(x, y, width, heightOf(small)), small, *row->view.detail);
        y += heightOf(small);
    }
    const TextStyle body = AppText::bodyMedium();
    y += lineGap;
    drawElided(p, QRect(x, y, width, heightOf(body)), body, info.image.value_or(QStringLiteral("—")));
    y += heightOf(body);

    const TextStyle mono = AppText::mono();
    const int monoLineHeight = int(QFontMetrics(mono.font).height() * 1.2);
    y += lineGap;
    const QString line = cardServerLine(row->container);
    p->setFont(mono.font);
    p->setPen(mono.color);
    const QFontMetrics fm(mono.font);
    if (fm.horizontalAdvance(line) <= width) {
        p->drawText(QRect(x, y, width, monoLineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
    } else {
        // Two lines at most: break at the last space that fits, elide the rest.
        QString first = fm.elidedText(line, Qt::ElideNone, width);
        int cut = 0;
        for (int i = 1; i <= line.size(); ++i) {
            if (fm.horizontalAdvance(line.left(i)) > width)
                break;
            cut = i;
        }
        // lastIndexOf searches back from cut, so a space exactly at cut counts; a space at
        // position 0 is refused, and the hard cut stays. If 25 characters fit and the last such
        // space is at 20, the first line is 20 characters, and the rest, trimmed, begins after
        // that space.
        const int space = line.lastIndexOf(QLatin1Char(' '), cut);
        if (space > 0 && cut < line.size())
            cut = space;
        first = line.left(cut).trimmed();
        const QString rest = line.mid(cut).trimmed();
        p->drawText(QRect(x, y, width, monoLineHeight), Qt::AlignLeft | Qt::AlignVCenter, first);
        // The second line is elided on the right, so text that would need more than two lines ends
        // in an ellipsis.
        p->drawText(QRect(x, y + monoLineHeight, width, monoLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(rest, Qt::ElideRight, width));
    }

    if (!selectionMode_) {
        const QPoint hover = view_->hoverPos();
        if (!row->view.connected) {
            // A disconnected server replaces both buttons with one link-off icon in the menu
            // button's place; the 7 px inset shrinks the 34 px box to the 20 px icon.
            const QRect icon = menuButtonRect(option.rect).adjusted(7, 7, -7, -7);
            p->drawPixmap(icon, AppIcons::pixmap(AppIcons::Ref("link_off"), AppColors::muted(), 20, dpr));
        } else if (!model->isReadOnly()) {
            const QString action = mainAction(info.state);
            const char* icon = action == QLatin1String("stop") ? "stop"
                : action == QLatin1String("resume")            ? "play_circle"
                                                               : "play_arrow";
            const QColor teal = QColor::fromRgba(0xFF34B8A6);
            for (const auto& [rect, name, color] : {std::tuple{actionButtonRect(option.rect), icon, teal},
                     std::tuple{menuButtonRect(option.rect), "more_vert", c.onSurfaceVariant}}) {
                // The hover highlight is a rounded square in the button's own colour at 14%
                // opacity, drawn only under the pointer's last known position.
                if (rect.contains(hover)) {
                    QColor h = color;
                    h.setAlphaF(0.14f);
                    p->setPen(Qt::NoPen);
                    p->setBrush(h);
                    p->drawRoundedRect(QRectF(rect), 6, 6);
                }
                p->drawPixmap(rect.adjusted(7, 7, -7, -7), AppIcons::pixmap(AppIcons::Ref(name), color, 20, dpr));
            }
        }
    }
    p->restore();
}

bool ContainerCardDelegate::clicked(
    const ContainerClick& click, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (click.model->groupAt(index)) {
        emit groupTapped(index);
        return true;
    }
    const ContainerTableModel::Row* row = click.model->rowAt(index);
    if (!row)
        return false;
    const QPoint pos = click.pos;
    // A click in the margin above or below a card emits nothing but still returns true.
    if (!option.rect.adjusted(0, margin, 0, -margin).contains(pos))
        return true; // the gap between two cards
    // A click outside the two buttons, or made while they are hidden, counts as a tap on the card.
    if (showsActions(index)) {
        if (actionButtonRect(option.rect).contains(pos)) {
            emit actionRequested(index, mainAction(row->container.container.state));
            return true;
        }
        if (const QRect menu = menuButtonRect(option.rect); menu.contains(pos)) {
            // The menu rectangle is converted from viewport to global screen coordinates before it
            // is emitted.
            emit menuRequested(index, QRect(view_->viewport()->mapToGlobal(menu.topLeft()), menu.size()));
            return true;
        }
    }
    emit cardTapped(index);
    return true;
}

QString ContainerCardDelegate::toolTipAt(const QRect& rect, const QModelIndex& index, const QPoint& pos) const
{
    const ContainerTableModel* model = ContainerTableModel::of(index);
    const ContainerTableModel::Row* row = model ? model->rowAt(index) : nullptr;
    // Tips follow the painted icons: none in selection mode, only the menu spot when the server is
    // disconnected, and none when the model is read-only.
    if (!row || selectionMode_)
        return {};
    if (!row->view.connected)
        return menuButtonRect(rect).contains(pos) ? QStringLiteral("Server disconnected") : QString();
    if (model->isReadOnly())
        return {};
    if (actionButtonRect(rect).contains(pos)) {
        const QString action = mainAction(row->container.container.state);
        return action == QLatin1String("stop")  ? QStringLiteral("Stop")
            : action == QLatin1String("resume") ? QStringLiteral("Resume")
                                                : QStringLiteral("Start");
    }
    if (menuButtonRect(rect).contains(pos))
        return QStringLiteral("More actions");
    return {};
}
