#pragma once
#include "models/network_volume.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

// One volume as the table shows it: its key (server and name) and the record.
struct VolumeRow {
    QString key;
    VolumeSummary volume;
};
// The rows of an answer in its order, the texts that repeat over thousands of rows (server ids and
// names, drivers) shared. Any thread.
QList<VolumeRow> volumeRows(QList<VolumeSummary> volumes);

// The volumes as loaded, one row each in the answer's order. An answer is applied as a keyed diff
// against what is shown: equal rows stay untouched (an unchanged answer emits nothing), changed ones
// are redrawn, new and gone ones inserted and removed, moved ones follow the answer.
class VolumeTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { State, Name, Server, Driver, Size, Containers, Created, Actions, ColumnCount };

    explicit VolumeTableModel(QObject* parent = nullptr);

    void setRows(QList<VolumeRow> rows);
    const QList<VolumeRow>& rows() const { return rows_; }
    // Whether two rows of one key show the same.
    static bool sameRow(const VolumeRow& a, const VolumeRow& b);
    // The same for records (their rows worked out here).
    void setVolumes(QList<VolumeSummary> volumes);
    void setReadOnly(bool readOnly);
    const VolumeSummary* volumeAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "2024-05-01 14:00:00" in local time, or "—" without a creation time.
    static QString createdText(const VolumeSummary& volume);

private:
    QList<VolumeRow> rows_;
    bool readOnly_ = true;
};

// The loaded volumes narrowed by the name search (blanks around it and case ignored, anywhere in the
// name) and to orphaned ones; the rows keep the answer's order.
class VolumeFilterProxy final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit VolumeFilterProxy(QObject* parent = nullptr);

    void setQuery(const QString& text);
    void setOrphanedOnly(bool on);
    bool orphanedOnly() const { return orphanedOnly_; }
    const VolumeSummary* volumeAt(const QModelIndex& index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString query_;
    bool orphanedOnly_ = false;
};
