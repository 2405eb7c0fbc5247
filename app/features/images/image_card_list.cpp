/*
 * Draws image rows as cards in a list view, and draws the status and figure cells of the image
 * table. ImageCardDelegate paints each row from ImageTableModel columns and roles: the title with
 * its status pill, a card line, the id in a mono font, and two icon buttons at the card's right
 * end. Hover comes from the view's hover_ point, which mouseMoveEvent and leaveEvent keep current.
 * A click on a button emits actionRequested with the button's key, and a click elsewhere on the
 * card emits cardTapped. Return or Enter, the Menu key and the context menu raise the same
 * signals. The actions table supplies the keys, icons and tips used by painting, hit tests,
 * tooltips and the menu.
 */
#include "features/images/image_card_list.h"

#include "features/images/image_table_model.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_pill.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace image_card_list {
namespace {

// A card sits 16 from the sides and 4 from its neighbours; its buttons are 36 wide at its end.
constexpr int side = 16, gap = 4, pad = 12, lineGap = 4, button = 36, icon = 18;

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

// For example, a row at (0, 0) of size 400×100 gives a card at (16, 4) of size 368×92.
QRect cardRect(const QRect& row)
{
    return row.adjusted(side, gap, -side, -gap);
}

// Button 0 sits left of button 1, and button 1 ends `pad` inside the card's right edge. With the
// card above, its right edge is 383: button 1 spans 336..371 and button 0 spans 300..335. Both are
// centred vertically.
QRect buttonRect(const QRect& row, int i)
{
    const QRect card = cardRect(row);
    return QRect(card.right() - pad - (2 - i) * button + 1, card.top() + (card.height() - button) / 2, button, button);
}

struct Action {
    const char* key;
    const char* icon;
    const char* tip;
};
// The index in this table is both the button position (0 left, 1 right) and the meaning of the
// key. buttonRect's (2 - i) assumes exactly two entries.
constexpr Action actions[] = {
    {"run", "play_arrow", "Run container from this image"},
    {"remove", "delete", "Remove"},
};

} // namespace
} // namespace image_card_list

// The item background is drawn with its text cleared, so the label appears only inside the pill.
// The pill sits 4 in from the left, is centred vertically, and is capped to the cell width minus
// 8.
void ImageStatusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QString label = index.data(Qt::DisplayRole).toString();
    const auto tone = StatusTone(index.data(ImageTableModel::ToneRole).toInt());
    const QSize size = StatusPill::pillSize(label);
    const QRect box(option.rect.left() + 4, option.rect.top() + (option.rect.height() - size.height()) / 2,
        std::min(size.width(), option.rect.width() - 8), size.height());
    StatusPill::paint(painter, box, label, tone);
}

// The background is drawn without text, then the text is drawn with the item's own alignment,
// inset 4 from the left and 16 from the right.
void ImageFigureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->drawText(opt.rect.adjusted(4, 0, -16, 0), int(opt.displayAlignment), text);
    painter->restore();
}

class ImageCardDelegate final : public QStyledItemDelegate {
public:
    explicit ImageCardDelegate(ImageCardList* view)
        : QStyledItemDelegate(view)
        , view_(view)
    {
    }

    // Every row is the same height: the taller of the title font and a pill, two more text lines,
    // two line gaps, the padding and the outer gaps. This matches setUniformItemSizes in the
    // constructor.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        using namespace image_card_list;
        const int title
            = std::max(heightOf(AppText::titleMedium()), StatusPill::pillSize(QStringLiteral("X")).height());
        const int h = 2 * gap + 2 * pad + title + lineGap + heightOf(AppText::bodyMedium()) + lineGap
            + heightOf(AppText::mono());
        return {option.rect.width(), h};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        using namespace image_card_list;
        const ColorScheme& c = AppTheme::current().colors;
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = cardRect(option.rect);
        // Selection is off, so the focus ring on the current card is the only marker of the
        // keyboard position.
        const bool focused = view_->hasFocus() && view_->currentIndex() == index;
        p->setPen(focused ? QPen(c.primary, 2) : QPen(c.outlineVariant, 1));
        p->setBrush(card.contains(view_->hover_) ? c.surfaceContainer : c.surfaceContainerLow);
        // The half-pixel inset puts the 1-pixel outline on pixel centres.
        p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        const int x = card.left() + pad;
        // The text column stops 8 short of the two 36-wide buttons.
        const int width = card.width() - 2 * pad - 2 * button - 8;
        int y = card.top() + pad;
        const TextStyle titleStyle = AppText::titleMedium();
        const QString label = index.siblingAtColumn(ImageTableModel::Status).data().toString();
        const auto tone = StatusTone(index.data(ImageTableModel::ToneRole).toInt());
        const QSize pill = StatusPill::pillSize(label);
        const int line1 = std::max(heightOf(titleStyle), pill.height());
        const QString title = index.siblingAtColumn(ImageTableModel::Title).data().toString();
        // The title takes its natural width plus 1, but leaves room for the pill and an 8 gap, and
        // is never narrower than 40. With width 200, pill 60 and a title 300 wide: min(301,
        // max(40, 132)) = 132, so the title is elided and the pill keeps its 60.
        const int titleWidth = std::min(
            QFontMetrics(titleStyle.font).horizontalAdvance(title) + 1, std::max(40, width - pill.width() - 8));
        drawElided(p, QRect(x, y, titleWidth, line1), titleStyle, title);
        // The pill shrinks to the room left after the title, down to 0 wide.
        StatusPill::paint(p,
            QRect(QPoint(x + titleWidth + 8, y + (line1 - pill.height()) / 2),
                QSize(std::min(pill.width(), std::max(0, width - titleWidth - 8)), pill.height())),
            label, tone);
        y += line1 + lineGap;
        const TextStyle body = AppText::bodyMedium().withColor(c.onSurfaceVariant);
        drawElided(p, QRect(x, y, width, heightOf(body)), body, index.data(ImageTableModel::CardLineRole).toString());
        y += heightOf(body) + lineGap;
        const TextStyle mono = AppText::mono();
        drawElided(
            p, QRect(x, y, width, heightOf(mono)), mono, index.siblingAtColumn(ImageTableModel::Id).data().toString());

        for (int i = 0; i < 2; ++i) {
            const QRect box = buttonRect(option.rect, i);
            if (box.contains(view_->hover_)) {
                p->setPen(Qt::NoPen);
                p->setBrush(c.surfaceContainerHighest);
                p->drawRoundedRect(box.adjusted(2, 2, -2, -2), 8, 8);
            }
            p->drawPixmap(QRect(box.center().x() - icon / 2 + 1, box.center().y() - icon / 2 + 1, icon, icon),
                AppIcons::pixmap(AppIcons::Ref(actions[i].icon), c.onSurfaceVariant, icon, dpr));
        }
        p->restore();
    }

    bool editorEvent(
        QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        using namespace image_card_list;
        // Only a left-button release is handled. A release in the gap around the card is consumed
        // and does nothing. The index is made persistent before the signals, whose receivers may
        // change the model.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            const QPoint pos = mouse->position().toPoint();
            if (!cardRect(option.rect).contains(pos))
                return true;
            const QPersistentModelIndex at(index);
            for (int i = 0; i < 2; ++i)
                if (buttonRect(option.rect, i).contains(pos)) {
                    emit view_->actionRequested(at, QString::fromLatin1(actions[i].key));
                    return true;
                }
            emit view_->cardTapped(at);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // Over a button, the tooltip is that button's tip, tied to the button's box so it hides when
    // the pointer leaves the box. Anywhere else in the row, the tooltip is the title's, tied to
    // the whole row.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        using namespace image_card_list;
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        for (int i = 0; i < 2; ++i) {
            const QRect box = buttonRect(option.rect, i);
            if (box.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), QString::fromLatin1(actions[i].tip), view->viewport(), box);
                return true;
            }
        }
        QToolTip::showText(event->globalPos(),
            index.siblingAtColumn(ImageTableModel::Title).data(Qt::ToolTipRole).toString(), view->viewport(),
            option.rect);
        return true;
    }

private:
    ImageCardList* view_;
};

// The model column is Title, so the delegate receives title indexes and reaches the other columns
// through siblingAtColumn. Mouse tracking keeps hover_ updated without a pressed button.
ImageCardList::ImageCardList(QWidget* parent)
    : QListView(parent)
    , delegate_(new ImageCardDelegate(this))
{
    setObjectName(QStringLiteral("imageCards"));
    setItemDelegate(delegate_);
    setModelColumn(ImageTableModel::Title);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
}

// Gives the same rectangle the delegate paints and hit-tests for the button with this key; an
// unknown key gives an empty rect.
QRect ImageCardList::actionRect(const QModelIndex& index, const QString& key) const
{
    for (int i = 0; i < 2; ++i)
        if (key == QLatin1String(image_card_list::actions[i].key))
            return image_card_list::buttonRect(visualRect(index), i);
    return {};
}

void ImageCardList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit cardTapped(QPersistentModelIndex(current));
            return;
        }
        if (event->key() == Qt::Key_Menu) {
            // The menu opens at the bottom-left corner of the current card.
            showMenu(current, viewport()->mapToGlobal(visualRect(current).bottomLeft()));
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void ImageCardList::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse request uses the row under the pointer, and a keyboard request uses the current row.
    // Outside any row, no menu is shown.
    const QModelIndex at = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (at.isValid())
        showMenu(at, event->globalPos());
}

void ImageCardList::showMenu(const QModelIndex& index, const QPoint& globalPos)
{
    const QPersistentModelIndex at(index);
    auto* menu = new QMenu(this);
    // The menu deletes itself when it closes, so showing it again leaves nothing behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const image_card_list::Action& a : image_card_list::actions) {
        QAction* item
            = menu->addAction(AppIcons::icon(AppIcons::Ref(a.icon), AppTheme::current().colors.onSurfaceVariant),
                QString::fromLatin1(a.tip));
        item->setData(QString::fromLatin1(a.key));
    }
    // If the row is removed while the menu is open, the persistent index becomes invalid and no
    // action is emitted.
    connect(menu, &QMenu::triggered, this, [this, at](QAction* chosen) {
        if (at.isValid())
            emit actionRequested(at, chosen->data().toString());
    });
    menu->popup(globalPos);
}

void ImageCardList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The viewport is repainted only when the pointer actually moves, because every card and
    // button reads hover_ while painting.
    if (pos != hover_) {
        hover_ = pos;
        viewport()->update();
    }
    QListView::mouseMoveEvent(event);
}

void ImageCardList::leaveEvent(QEvent* event)
{
    // The point is moved off the cards so that the hover highlight clears once the pointer leaves
    // the list.
    hover_ = QPoint(-1, -1);
    viewport()->update();
    QListView::leaveEvent(event);
}
