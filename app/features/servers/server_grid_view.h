#pragma once
#include "features/servers/server_card_delegate.h"

#include <QAbstractItemView>

class ServerListModel;

// The server cards as a grid view: places follow from the width alone (equal card heights), so a
// paint or a click touches only the cards in view, whatever the number of servers. Tab walks the
// cards and their buttons in reading order; Enter or Space activates the focused one.
class ServerGridView : public QAbstractItemView {
    Q_OBJECT

public:
    ServerGridView(ServerCardDelegate* delegate, QWidget* parent = nullptr);

    ServerCardDelegate* cardDelegate() const { return delegate_; }
    // Where a part of a card lies in the viewport; empty when the card lacks it.
    QRect partRect(const QModelIndex& index, CardPart part) const;
    // The part of the current card that holds the keyboard focus.
    CardPart focusPart() const { return delegate_->focusPart(); }

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    // A card (or one of its buttons) was clicked or activated by the keyboard.
    void cardActivated(const QModelIndex& index, CardPart part);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    int count() const;
    void setFocusPart(const QModelIndex& index, CardPart part);
    void setHover(const QModelIndex& index, CardPart part);

    ServerCardDelegate* delegate_;
    QPersistentModelIndex hoverIndex_;
    CardPart hoverPart_ = CardPart::None;
    // The ring shows while the keyboard moves the focus, not after a click.
    bool keyboardFocus_ = true;
};
