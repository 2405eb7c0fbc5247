#pragma once
#include "features/containers/container_delegate_click.h"
#include "features/containers/container_view.h"

#include <QColor>
#include <QList>
#include <QRect>

// One of the 34 × 34 icon buttons of a table row's actions cell.
struct ContainerActionButton {
    QRect rect;
    ContainerRowAction action = ContainerRowAction::Details;
    QString icon;
    QColor color;
    QString label;
    bool enabled = false;
    bool emphasised = false;
    bool menu = false; // "More actions": Details, Logs and Terminal
};

// The buttons of the actions cell `cell` for a container in `state`.
QList<ContainerActionButton> containerActionButtons(
    const QRect& cell, const QString& state, bool connected, bool readOnly);

// Paints every cell of the container table (group rows and container rows) and turns clicks into
// the table's gestures, hit-testing check boxes and action buttons itself: the rows hold no widgets.
class ContainerTableDelegate final : public ContainerClickDelegate {
    Q_OBJECT

public:
    explicit ContainerTableDelegate(ContainerTreeView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString toolTipAt(const QRect& rect, const QModelIndex& index, const QPoint& pos) const override;

    // Where the name cell's "+N more" and the check box sit, for tests that click them.
    static QRect checkBoxRect(const QRect& cell);

signals:
    void toggleRequested(const QModelIndex& index); // a row's or a group's check box
    void groupTapped(const QModelIndex& index);
    void rowTapped(const QModelIndex& index);
    void actionRequested(const QModelIndex& index, ContainerRowAction action);
    void moreActionsRequested(const QModelIndex& index, const QPoint& globalPos);

private:
    bool clicked(const ContainerClick& click, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    ContainerTreeView* view_;
};
