/*
 * Filters a delegate's editor events down to left-button releases on rows of a container model,
 * and hands each release with its position to the subclass's clicked handler.
 */
#include "features/containers/container_delegate_click.h"

#include "features/containers/container_table_model.h"

#include <QMouseEvent>

bool ContainerClickDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // The static cast holds only because the type check above lets nothing but mouse-button
    // releases through.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const ContainerTableModel* model = ContainerTableModel::of(index);
    if (!model)
        return false;
    return clicked(ContainerClick{model, mouse->position().toPoint()}, option, index);
}
