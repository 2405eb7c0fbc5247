#pragma once
#include "features/containers/container_tree_view.h"

#include <QPoint>

class ContainerTableModel;

// A left-button release on a row of the container table or card list.
struct ContainerClick {
    const ContainerTableModel* model;
    QPoint pos;
};

// The delegates of the container table and card list: both take a row's clicks from left-button
// releases alone, on rows of a container model.
class ContainerClickDelegate : public ContainerItemDelegate {
    Q_OBJECT

public:
    using ContainerItemDelegate::ContainerItemDelegate;

    bool editorEvent(
        QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) final;

protected:
    // Handles a click; true when it was taken.
    virtual bool clicked(const ContainerClick& click, const QStyleOptionViewItem& option, const QModelIndex& index) = 0;
};
