/*
 * Keeps the chosen containers' keys twice: keys_ for membership and order_ for the order they were
 * chosen in. Every method updates both together, so order_ holds each key of keys_ exactly once.
 */
#include "features/containers/container_selection.h"

#include "features/containers/container_view.h"

void ContainerSelection::toggle(const FleetContainer& container)
{
    const QString key = selectionKey(container);
    // QSet::remove returns true only when the key was present, so that single call decides between
    // taking the container out and adding it.
    if (keys_.remove(key)) {
        order_.removeOne(key);
    } else {
        keys_.insert(key);
        order_.append(key);
    }
}

void ContainerSelection::setAll(const QList<FleetContainer>& containers, bool chosen)
{
    for (const FleetContainer& c : containers) {
        const QString key = selectionKey(c);
        if (chosen && !keys_.contains(key)) {
            keys_.insert(key);
            order_.append(key);
        } else if (!chosen && keys_.remove(key)) {
            order_.removeOne(key);
        }
    }
}

void ContainerSelection::clear()
{
    order_.clear();
    keys_.clear();
}
