#pragma once
#include "models/network_volume.h"

#include <QAbstractItemModel>
#include <QHash>

// One network as the table shows it: its key (server and id) and the record.
struct NetworkRow {
    QString key;
    NetworkSummary network;
};
// The rows of an answer in its order, the texts that repeat over thousands of rows (server ids and
// names, drivers, scopes) shared. Any thread.
QList<NetworkRow> networkRows(QList<NetworkSummary> networks);

// The networks as loaded, one row each in the answer's order, each unfolding to one row per attached
// container. An answer is applied as a keyed diff against what is shown, the containers of each
// network as a keyed diff of their own: equal rows stay untouched (an unchanged answer emits nothing),
// so rows that are unfolded stay unfolded.
class NetworkTableModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { Expander, Name, Server, Driver, Scope, Internal, Containers, Actions, ColumnCount };

    explicit NetworkTableModel(QObject* parent = nullptr);

    void setRows(QList<NetworkRow> rows);
    const QList<NetworkRow>& rows() const { return rows_; }
    // Whether two rows of one key show the same, containers included.
    static bool sameRow(const NetworkRow& a, const NetworkRow& b);
    // The same for records (their rows worked out here).
    void setNetworks(QList<NetworkSummary> networks);
    // Read-only tables offer no actions.
    void setReadOnly(bool readOnly);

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
    QList<NetworkRow> rows_;
    bool readOnly_ = true;
};
