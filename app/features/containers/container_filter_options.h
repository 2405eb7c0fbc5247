#pragma once
#include "models/container.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The choices of the container list's filter menus, derived from the unfiltered fleet list.
struct ContainerFilterOptions {
    // Ordered maps: a later container with the same id renames the entry in place.
    QList<std::pair<QString, QString>> servers; // server id → server name
    QStringList statuses;
    QStringList images;
    QList<std::pair<QString, QString>> owners; // owner id → e-mail
    QStringList environments;
    QStringList tags;

    // Until the first options arrive: the six state words, nothing else.
    static ContainerFilterOptions defaults();
    static ContainerFilterOptions from(const QList<FleetContainer>& list);

    bool operator==(const ContainerFilterOptions&) const = default;
};
