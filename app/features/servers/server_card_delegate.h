#pragma once
#include <QAbstractItemDelegate>
#include <QPersistentModelIndex>

struct ServerCardView;

// The parts of a server card that take a click or the keyboard focus.
enum class CardPart { None, Card, Menu, Deploy };

// Paints one server card: name and status, host and platform, current usage, last report and a Deploy
// button; administrators get the menu button. Clicks are hit-tested here and reported as `activated`
// with the part that was clicked (anywhere else on the card is the card itself).
class ServerCardDelegate : public QAbstractItemDelegate {
    Q_OBJECT

public:
    explicit ServerCardDelegate(bool withMenu, QObject* parent = nullptr);

    // The one height of every card.
    static int cardHeight();
    // Where a part lies on a card placed at `card`; empty for a part the card lacks.
    QRect partRect(const QRect& card, CardPart part, const ServerCardView& view) const;
    CardPart partAt(const QRect& card, QPoint point, const ServerCardView& view) const;
    // The parts that take the keyboard focus, in reading order.
    QList<CardPart> focusParts() const;

    // The part under the pointer (drawn highlighted) and the part holding the keyboard focus.
    void setHover(const QModelIndex& index, CardPart part);
    void setFocusPart(CardPart part) { focusPart_ = part; }
    CardPart focusPart() const { return focusPart_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void activated(const QModelIndex& index, CardPart part);

private:
    struct Layout;
    Layout layout(const QRect& card, const ServerCardView& view) const;

    bool withMenu_;
    QPersistentModelIndex hoverIndex_;
    CardPart hoverPart_ = CardPart::None;
    QPersistentModelIndex pressedIndex_;
    CardPart pressedPart_ = CardPart::None;
    CardPart focusPart_ = CardPart::Card;
};
