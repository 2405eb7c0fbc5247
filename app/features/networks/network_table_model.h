#pragma once
#include "models/network_volume.h"

#include <QAbstractItemModel>
#include <QHash>

// The networks as loaded, one row each in the answer's order, each unfolding to one row per attached
// container. An answer is applied against what is shown: equal rows stay untouched.
class NetworkTableModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { Expander, Name, Server, Driver, Scope, Internal, Containers, Actions, ColumnCount };

    explicit NetworkTableModel(QObject* parent = nullptr);

    void setNetworks(QList<NetworkSummary> networks);
    // Read-only tables offer no actions.
    void setReadOnly(bool readOnly);
    const QList<NetworkSummary>& networks() const { return networks_; }

    // The network of a network row or of a container row under it.
    const NetworkSummary* networkAt(const QModelIndex& index) const;
    // The container id of a container row; empty for a network row.
    QString containerIdAt(const QModelIndex& index) const;
    QModelIndex networkIndex(int row, int column = 0) const { return index(row, column); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void applyContainers(int row, const QStringList& next);

    QList<NetworkSummary> networks_;
    bool readOnly_ = true;
};
