#pragma once
#include "models/container.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The containers chosen for a bulk action, by selection key, in the order they were chosen.
class ContainerSelection {
public:
    const QStringList& order() const { return order_; }
    const QSet<QString>& keys() const { return keys_; }
    bool isEmpty() const { return keys_.isEmpty(); }

    // Chooses the container, or takes it out when it is chosen already.
    void toggle(const FleetContainer& container);
    // Chooses every one of `containers` (`chosen`) or takes every one out.
    void setAll(const QList<FleetContainer>& containers, bool chosen);
    void clear();

private:
    QStringList order_;
    QSet<QString> keys_;
};
