/*
 * Provides the models, filter, delegates and view behind two database lists: an engine catalogue
 * shown as a wrapping grid of cards, and running instances shown as full-width tiles.
 * EngineListModel holds the engines, and EngineFilterModel narrows them by category and by a
 * lower-cased search over name and description. EngineCardDelegate finds each engine through the
 * IndexRole source row, so it reads the source model even behind the filter. InstanceListModel
 * updates its rows by id through keyed_rows::apply, and InstanceTileDelegate paints a tile from
 * the row's instance. On each resize, EngineGridView works out a card width from its viewport and
 * hands it to the card delegate.
 */
#include "features/databases/database_list_models.h"

#include "features/databases/database_widgets.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/keyed_rows.h"
#include "widgets/status_pill.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>

namespace database_list_models {
namespace {

// Cards are 212 px tall with 12 px gaps and at most 420 px wide. Tiles are 72 px, with sizeHint
// adding 8 px of outer margin.
constexpr int cardHeight = 212, cardGap = 12, cardMaxWidth = 420, tileHeight = 72;

// Serves as the row-equality test for keyed_rows::apply. Two records match when every value a tile
// draws is the same: name, category, databaseStatus result and subtitle.
bool sameTile(const DatabaseInstance& a, const DatabaseInstance& b)
{
    return a.name == b.name && a.category == b.category && databaseStatus(a) == databaseStatus(b)
        && InstanceListModel::subtitle(a) == InstanceListModel::subtitle(b);
}

void paintCardFrame(QPainter* p, const QRectF& box, bool hover, bool focus)
{
    const ColorScheme& c = AppTheme::current().colors;
    p->setRenderHint(QPainter::Antialiasing);
    // A focused frame gets a 2 px pen in the primary colour; otherwise the pen is 1 px in the
    // outline colour.
    p->setPen(QPen(focus ? c.primary : c.outlineVariant, focus ? 2 : 1));
    QColor fill = c.surfaceContainer;
    if (hover)
        fill = fill.lighter(112);
    p->setBrush(fill);
    // The half-pixel inset keeps the stroke inside the box so its edges aren't clipped.
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// Draws `text` wrapped into at most `maxLines` lines inside `box`, the last one elided.
void drawWrapped(QPainter* p, const QRect& box, const QString& text, const QFont& font, int maxLines)
{
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    int y = box.top();
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        // An invalid line means the text is used up.
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        ++lines;
        // A line is the last one when it reaches maxLines or when the line after it would not fit.
        // For example, with box top 0, bottom 39 and a font height of 16, the first line at y=0
        // passes (32 > 40 is false), while the second at y=16 fails (48 > 40) and is drawn elided.
        if (lines == maxLines || y + 2 * fm.height() > box.bottom() + 1) {
            // The last line takes all remaining text, simplified so newlines collapse, and cuts it
            // with an ellipsis at the box width.
            const QString rest = text.mid(line.textStart());
            p->drawText(QRect(box.left(), y, box.width(), fm.height()), Qt::AlignLeft,
                fm.elidedText(rest.simplified(), Qt::ElideRight, box.width()));
            break;
        }
        // Each line's slice is trimmed so the whitespace at a break isn't drawn.
        p->drawText(QRect(box.left(), y, box.width(), fm.height()), Qt::AlignLeft,
            text.mid(line.textStart(), line.textLength()).trimmed());
        y += fm.height();
    }
    layout.endLayout();
}

} // namespace
} // namespace database_list_models

// ---- EngineListModel

void EngineListModel::setEngines(QList<DatabaseEngine> engines)
{
    // Replacing the whole list resets the model, so attached views and the filter proxy rebuild
    // from scratch.
    beginResetModel();
    engines_ = std::move(engines);
    endResetModel();
}

int EngineListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so any valid parent has no children.
    return parent.isValid() ? 0 : int(engines_.size());
}

QVariant EngineListModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range indexes get an empty QVariant instead of reading past the list.
    if (!index.isValid() || index.row() >= engines_.size())
        return {};
    const DatabaseEngine& e = engines_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return e.name;
    case Qt::ToolTipRole:
        return {};
    case CategoryRole:
        return e.category;
    case IndexRole:
        // Through the proxy, this returns the source row, which the card delegate uses to reach
        // the engine itself.
        return index.row();
    default:
        return {};
    }
}

// ---- EngineFilterModel

void EngineFilterModel::setSearch(const QString& text)
{
    // The search is normalised before comparing; "  Post " and "post" count as the same and cause
    // no refilter.
    const QString search = text.trimmed().toLower();
    if (search == search_)
        return;
    search_ = search;
    invalidateFilter();
}

void EngineFilterModel::setCategory(const std::optional<QString>& category)
{
    // A nullopt category means every category passes.
    if (category == category_)
        return;
    category_ = category;
    invalidateFilter();
}

bool EngineFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The cast assumes the source model is an EngineListModel.
    const auto* model = static_cast<const EngineListModel*>(sourceModel());
    const DatabaseEngine& e = model->engine(sourceRow);
    if (category_ && e.category != *category_)
        return false;
    // A set category must match exactly. After that, an empty search accepts the row; otherwise
    // the search must be a substring of the lower-cased name or description.
    return search_.isEmpty() || e.name.toLower().contains(search_) || e.description.toLower().contains(search_);
}

// ---- InstanceListModel

QString InstanceListModel::subtitle(const DatabaseInstance& i)
{
    const QString address = i.access == QLatin1String("local") ? QStringLiteral("127.0.0.1") : i.host;
    QString text = i.engineName + QLatin1Char(' ') + i.version + QStringLiteral(" · ") + i.serverName
        + QStringLiteral(" · ") + address + QLatin1Char(':') + QString::number(i.port);
    if (i.profile == QLatin1String("production"))
        text += QStringLiteral(" · production");
    if (i.backupCron)
        text += QStringLiteral(" · scheduled backups");
    return text;
}

// Rows are matched by their id field.
void InstanceListModel::apply(const QList<DatabaseInstance>& next)
{
    // A tile shows its name, category, status and subtitle; the rest of a record is read by id.
    keyed_rows::apply(
        *this, {}, 1, instances_, next, [](const DatabaseInstance& i) -> const QString& { return i.id; },
        database_list_models::sameTile);
}

int InstanceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(instances_.size());
}

QVariant InstanceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= instances_.size())
        return {};
    const DatabaseInstance& i = instances_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return i.name;
    case Qt::AccessibleTextRole:
        // The accessible text joins name, status label and subtitle, so one announcement covers
        // everything the tile shows.
        return i.name + QStringLiteral(", ") + databaseStatus(i).label + QStringLiteral(", ") + subtitle(i);
    case IdRole:
        return i.id;
    case StatusRole:
        return databaseStatus(i).label;
    case SubtitleRole:
        return subtitle(i);
    default:
        return {};
    }
}

// ---- EngineCardDelegate

EngineCardDelegate::EngineCardDelegate(const EngineListModel* model, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
{
}

QList<EngineCardDelegate::Badge> EngineCardDelegate::badges(const DatabaseEngine& e)
{
    QList<Badge> out;
    // Any auth value other than "password" or "token" reads "No auth". Only the exact value "none"
    // also gets the open lock and the warning flag.
    const QString label = e.auth == QLatin1String("password") ? QStringLiteral("Password auth")
        : e.auth == QLatin1String("token")                    ? QStringLiteral("API key")
                                                              : QStringLiteral("No auth");
    const bool none = e.auth == QLatin1String("none");
    out.append({none ? QStringLiteral("lock_open") : QStringLiteral("lock"), label, none});
    if (e.highAvailability)
        out.append({QStringLiteral("copy_all"), QStringLiteral("HA option"), false});
    // A single supported architecture produces a warning badge, for example "arm64 only".
    if (e.architectures.size() == 1)
        out.append({QStringLiteral("memory"), e.architectures.first() + QStringLiteral(" only"), true});
    if (!e.persistent)
        out.append({QStringLiteral("bolt"), QStringLiteral("In-memory"), false});
    return out;
}

QString EngineCardDelegate::subtitle(const DatabaseEngine& e)
{
    // An engine listed without versions names its category alone.
    QString text = categoryLabel(e.category);
    // Only the first version's label is shown.
    if (!e.versions.isEmpty())
        text += QStringLiteral(" · ") + e.versions.first().label;
    return text;
}

QSize EngineCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The width comes from EngineGridView::fitCards() through setCardWidth(); the height is fixed.
    return {cardWidth_, database_list_models::cardHeight};
}

void EngineCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace database_list_models;
    // The row comes from IndexRole rather than index.row(), so it names the source row even behind
    // the filter proxy.
    const int row = index.data(EngineListModel::IndexRole).toInt();
    if (row < 0 || row >= model_->engines().size())
        return;
    const DatabaseEngine& e = model_->engine(row);
    const ColorScheme& c = AppTheme::current().colors;
    p->save();
    const QRect card = option.rect;
    paintCardFrame(
        p, card, interactive_ && (option.state & QStyle::State_MouseOver), option.state & QStyle::State_HasFocus);
    const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    // Content is inset 16 px on three sides and 12 px at the bottom.
    const QRect inner = card.adjusted(16, 16, -16, -12);
    EngineAvatar::paint(p, inner.topLeft(), e.category, dpr);
    const int textLeft = inner.left() + 52;
    const TextStyle title = AppText::titleMedium();
    const QFontMetrics tm(title.font);
    p->setFont(title.font);
    p->setPen(title.color);
    p->drawText(QRect(textLeft, inner.top(), inner.right() - textLeft, tm.height()), Qt::AlignLeft,
        tm.elidedText(e.name, Qt::ElideRight, inner.right() - textLeft));
    const TextStyle small = AppText::bodySmall();
    const QFontMetrics sm(small.font);
    p->setFont(small.font);
    p->setPen(c.onSurface);
    p->drawText(QRect(textLeft, inner.top() + tm.height() + 2, inner.right() - textLeft, sm.height()), Qt::AlignLeft,
        sm.elidedText(subtitle(e), Qt::ElideRight, inner.right() - textLeft));

    // Badges flow from the bottom up; the description takes the height between.
    const QList<Badge> list = badges(e);
    QList<QRect> boxes;
    // The first pass stores each badge's line number in its rect's top; the second pass turns that
    // number into a pixel position once the line count is known.
    int x = inner.left(), line = 0;
    const int badgeHeight = EngineBadge::badgeSize(QStringLiteral("X")).height();
    for (const Badge& b : list) {
        const QSize s = EngineBadge::badgeSize(b.label);
        // Wrapping happens only when the badge is not first on its line, so a badge wider than the
        // card still gets a line of its own.
        if (x > inner.left() && x + s.width() > inner.right()) {
            x = inner.left();
            ++line;
        }
        boxes.append(QRect(QPoint(x, line), s));
        x += s.width() + 4;
    }
    const int lines = line + 1;
    const int badgesTop = inner.bottom() - lines * badgeHeight - (lines - 1) * 4 + 1;
    for (int i = 0; i < list.size(); ++i) {
        QRect box = boxes.at(i);
        box.moveTop(badgesTop + box.top() * (badgeHeight + 4));
        EngineBadge::paint(p, box, AppIcons::Ref(list.at(i).icon), list.at(i).label, list.at(i).warning, dpr);
    }
    // The description starts below the 40 px avatar row plus an 8 px gap.
    const int descTop = inner.top() + 40 + 8;
    p->setFont(small.font);
    p->setPen(c.onSurfaceVariant);
    // The description gets the height down to 8 px above the badges, in at most three lines.
    drawWrapped(p, QRect(inner.left(), descTop, inner.width(), badgesTop - 8 - descTop), e.description, small.font, 3);
    p->restore();
}

// ---- InstanceTileDelegate

InstanceTileDelegate::InstanceTileDelegate(const InstanceListModel* model, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
{
}

QSize InstanceTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives a tile its viewport's width, so a scroll bar showing up
    // never leaves tiles wider than the list.
    return {0, database_list_models::tileHeight + 8};
}

void InstanceTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace database_list_models;
    // Indexes past the end of the instance list paint nothing.
    if (index.row() >= model_->instances().size())
        return;
    const DatabaseInstance& i = model_->instances().at(index.row());
    const ColorScheme& c = AppTheme::current().colors;
    p->save();
    // The 4 px top and bottom inset uses the 8 px that sizeHint adds to the tile height.
    const QRect tile = option.rect.adjusted(16, 4, -16, -4);
    paintCardFrame(p, tile, option.state & QStyle::State_MouseOver, option.state & QStyle::State_HasFocus);
    const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    EngineAvatar::paint(p, QPoint(tile.left() + 16, tile.top() + (tile.height() - 40) / 2), i.category, dpr);
    const int left = tile.left() + 16 + 40 + 16;
    // The right edge keeps room for a 16 px margin, the 24 px chevron and an 8 px gap.
    const int right = tile.right() - 16 - 24 - 8;
    const TextStyle title = AppText::bodyLarge();
    const QFontMetrics tm(title.font);
    const TextStyle small = AppText::bodySmall().withColor(c.onSurfaceVariant);
    const QFontMetrics sm(small.font);
    // The title and subtitle, with a 4 px gap between them, are centred together in the tile.
    const int top = tile.top() + (tile.height() - tm.height() - sm.height() - 4) / 2;
    const StatusResult status = databaseStatus(i);
    const QSize pill = StatusPill::pillSize(status.label);
    // The name is elided to leave room for the 8 px gap and the pill. std::max keeps the width
    // from going negative on narrow tiles.
    const QString name = tm.elidedText(i.name, Qt::ElideRight, std::max(0, right - left - 8 - pill.width()));
    p->setFont(title.font);
    p->setPen(title.color);
    p->drawText(QRect(left, top, right - left, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    // The pill follows the drawn width of the elided name, so it sits right after the name text.
    const int pillLeft = left + tm.horizontalAdvance(name) + 8;
    StatusPill::paint(
        p, QRect(QPoint(pillLeft, top + (tm.height() - pill.height()) / 2), pill), status.label, status.tone);
    p->setFont(small.font);
    p->setPen(small.color);
    p->drawText(QRect(left, top + tm.height() + 4, right - left, sm.height()), Qt::AlignLeft,
        sm.elidedText(InstanceListModel::subtitle(i), Qt::ElideRight, right - left));
    p->drawPixmap(QRect(tile.right() - 16 - 24, tile.top() + (tile.height() - 24) / 2, 24, 24),
        AppIcons::pixmap(AppIcons::Ref("chevron_right"), c.onSurfaceVariant, 24, dpr));
    p->restore();
}

// ---- EngineGridView

EngineGridView::EngineGridView(EngineCardDelegate* delegate, QWidget* parent)
    : QListView(parent)
    , delegate_(delegate)
{
    setItemDelegate(delegate);
    // A left-to-right wrapping ListMode with uniform sizes lays the cards out as a grid. A spacing
    // of 6 on every side of each item adds up to the 12 px cardGap between cards.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSpacing(database_list_models::cardGap / 2);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar's room is always kept, so the number of columns never depends on it; the bar itself
    // shows only while there is something to scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bar becomes visible only while its range allows scrolling, even though its space is
    // always reserved.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
        [this](int minimum, int maximum) { verticalScrollBar()->setVisible(maximum > minimum); });
    verticalScrollBar()->hide();
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(24);
}

void EngineGridView::resizeEvent(QResizeEvent* event)
{
    // fitCards() runs before the base handler, so the layout pass that follows already uses the
    // new card width.
    fitCards();
    QListView::resizeEvent(event);
}

void EngineGridView::fitCards()
{
    using namespace database_list_models;
    // For example, a 900 px viewport gives width 888 and columns = (888 + 12 + 419) / 432 = 3. The
    // card is then (888 - 24) / 3 - 1 = 287 px.
    const int width = viewport()->width() - cardGap;
    // The column count rounds up, so no card is wider than cardMaxWidth; at least one column is
    // kept.
    const int columns = std::max(1, (width + cardGap + cardMaxWidth - 1) / (cardMaxWidth + cardGap));
    const int card = std::max(120, (width - (columns - 1) * cardGap) / columns - 1);
    // Items are laid out again only when the width actually changes.
    if (card != delegate_->cardWidth()) {
        delegate_->setCardWidth(card);
        doItemsLayout();
    }
}
