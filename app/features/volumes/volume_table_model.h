#pragma once
#include "models/network_volume.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

// The volumes as loaded, one row each in the answer's order. An answer is applied against what is
// shown: equal rows stay untouched, changed ones are redrawn, new and gone ones inserted and removed.
class VolumeTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { State, Name, Server, Driver, Size, Containers, Created, Actions, ColumnCount };

    explicit VolumeTableModel(QObject* parent = nullptr);

    void setVolumes(QList<VolumeSummary> volumes);
    void setReadOnly(bool readOnly);
    const QList<VolumeSummary>& volumes() const { return volumes_; }
    const VolumeSummary* volumeAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "2024-05-01 14:00:00" in local time, or "—" without a creation time.
    static QString createdText(const VolumeSummary& volume);

private:
    QList<VolumeSummary> volumes_;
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
