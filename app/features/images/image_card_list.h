#pragma once
#include <QListView>
#include <QStyledItemDelegate>

// Paints the status pill of the image table's STATUS cell.
class ImageStatusDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Paints a right-aligned figure of the image table (size, containers) clear of the next column's
// left-aligned text.
class ImageFigureDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ImageCardDelegate;

// The images as cards, for list areas narrower than 720 pixels: one painted card per row of the same
// model the table shows, its run and remove buttons hit-tested by the delegate (a floating button over
// the list gives it room to scroll the last card clear). Enter opens the current card, the context menu
// key offers its actions.
class ImageCardList final : public QListView {
    Q_OBJECT

public:
    explicit ImageCardList(QWidget* parent = nullptr);

    // Where the action `key` ("run" or "remove") of `index`'s card is painted, in viewport coordinates.
    QRect actionRect(const QModelIndex& index, const QString& key) const;

signals:
    void cardTapped(const QModelIndex& index);
    void actionRequested(const QModelIndex& index, const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class ImageCardDelegate;
    void showMenu(const QModelIndex& index, const QPoint& globalPos);

    ImageCardDelegate* delegate_;
    QPoint hover_{-1, -1};
};
