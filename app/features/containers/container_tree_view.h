#pragma once
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeView>

class QTimer;

// A delegate of the container list that names what lies under the pointer, for tooltips.
class ContainerItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The tooltip (plain text) at `pos` inside the cell `rect` of `index`, or an empty text.
    virtual QString toolTipAt(const QRect& rect, const QModelIndex& index, const QPoint& pos) const = 0;
};

// The tree view under the container table and the card list: it tracks the pointer for the
// delegates' hover highlights, shows their tooltips after the pointer has rested 600 ms, reports
// long presses, and turns keys into the list's gestures. Rows are painted by its delegate alone.
class ContainerTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit ContainerTreeView(QWidget* parent = nullptr);

    // The pointer inside the viewport, or (-1, -1) when it is outside.
    QPoint hoverPos() const { return hover_; }
    // Whether the current row should show the keyboard focus ring.
    bool showsFocusRing(const QModelIndex& index) const;

signals:
    // Enter or Return on a row.
    void keyActivated(const QModelIndex& index);
    // Space on a row.
    void keyToggled(const QModelIndex& index);
    // The menu key, Shift+F10 or a right click on a row; `globalPos` is where a menu opens.
    void menuRequested(const QModelIndex& index, const QPoint& globalPos);
    // The pointer held down 500 ms on a row without moving.
    void longPressed(const QModelIndex& index);

protected:
    bool viewportEvent(QEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override { }

private:
    void showToolTip();

    QPoint hover_{-1, -1};
    QTimer* toolTipTimer_;
    QTimer* longPressTimer_;
    QPersistentModelIndex pressed_;
    QPoint pressPos_;
    bool longPressFired_ = false;
};
