#pragma once
#include "theme/app_icons.h"
#include "widgets/press_guard.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTreeView>
#include <optional>

class TableActionDelegate;

// One compact icon action of a table row: what it is called back with, its icon, its tooltip (also its
// accessible name) and its colour (the theme's icon colour when invalid).
struct TableAction {
    QString key;
    AppIcons::Ref icon;
    QString tip;
    QColor color;
};
Q_DECLARE_METATYPE(QList<TableAction>)

namespace TableRoles {
// A cell's actions, as QList<TableAction>; the frame paints them and reports clicks.
constexpr int Actions = Qt::UserRole + 64;
// A row's key (any cell of it), which stays with the row when rows come and go above it: a row's action
// takes no second press until its request has ended (the row's place in the tree stands in without it).
constexpr int Key = Qt::UserRole + 65;
} // namespace TableRoles

// The accessible text of an actions cell: the actions' tooltips joined with ", ".
QString tableActionsAccessibleText(const QList<TableAction>& actions);

// The frame of the data tables: fixed headings, a scroll bar while there is something to scroll,
// scrolling by dragging with the mouse, no selection. Rows may unfold (a tree model's children). The
// actions column and the expander column are painted by one delegate and hit-tested there: no widget per
// cell or row. Column widths are given, never measured from the rows. A click on a row outside its
// actions reports the row. The actions go through one press gate: a row's action that started a request
// takes no second press until the request has ended and the double-click interval has passed, and a
// double click's second press presses nothing that the first one's answer put in its place.
class TableFrame : public QTreeView {
    Q_OBJECT

public:
    explicit TableFrame(QWidget* parent = nullptr);

    // The column whose cells paint their TableRoles::Actions.
    void setActionColumn(int column);
    // The column that holds a chevron for rows with children; clicking it unfolds or folds the row.
    void setExpanderColumn(int column);
    void setColumnWidths(const QList<int>& widths);
    // Rows lead to a detail: a click outside the actions and Enter report rowClicked.
    void setRowsOpenDetail(bool open);

    // Where the action `i` of a cell is painted, in viewport coordinates (empty when it has none).
    QRect actionRect(const QModelIndex& index, int i) const;
    // Where the expander of a row's expander cell is painted, in viewport coordinates.
    QRect expanderRect(const QModelIndex& index) const;
    int actionColumn() const { return actionColumn_; }
    int expanderColumn() const { return expanderColumn_; }
    // The action key under `pos` in `index`'s cell, an empty key for its expander, none elsewhere.
    std::optional<QString> hitTest(const QModelIndex& index, const QPoint& pos) const;
    // Folds every row and scrolls back to the start.
    void resetView();

signals:
    void actionTriggered(const QModelIndex& index, const QString& key);
    void rowClicked(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;

private:
    friend class TableActionDelegate;
    void showActionMenu(const QModelIndex& index, const QPoint& globalPos);
    // Reports `key` of `index`'s row unless the gate refuses the press (at `globalAt` for the mouse).
    void trigger(const QModelIndex& index, const QString& key, std::optional<QPoint> globalAt);

    PressGate presses_;

    TableActionDelegate* delegate_;
    int actionColumn_ = -1;
    int expanderColumn_ = -1;
    bool opensDetail_ = false;
    bool mayHaveExpanded_ = false; // a row unfolded since the last resetView
    QPoint pressPos_;
    QPoint pressScroll_;
    bool dragging_ = false;
    QPoint hover_{-1, -1};
};
