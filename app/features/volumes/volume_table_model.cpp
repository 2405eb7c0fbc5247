#include "features/volumes/volume_table_model.h"

#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "widgets/status_tone.h"
#include "widgets/table_frame.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace volume_table_model {
namespace {

QString keyOf(const VolumeSummary& v)
{
    return v.serverId + QLatin1Char('\n') + v.name;
}

bool sameKey(const VolumeSummary& a, const VolumeSummary& b)
{
    return a.name == b.name && a.serverId == b.serverId;
}

bool sameLabels(const VolumeSummary& a, const VolumeSummary& b)
{
    if (a.labels.size() != b.labels.size())
        return false;
    if (a.labels.isEmpty())
        return true;
    const QStringList keys = a.labels.keys();
    if (keys != b.labels.keys())
        return false;
    for (const QString& k : keys)
        if (a.labels.value(k) != b.labels.value(k))
            return false;
    return true;
}

bool sameRow(const VolumeSummary& a, const VolumeSummary& b)
{
    return a.serverName == b.serverName && a.driver == b.driver && a.mountpoint == b.mountpoint
        && a.sizeBytes == b.sizeBytes && a.inUseBy == b.inUseBy && a.orphaned == b.orphaned
        && a.createdUnix == b.createdUnix && sameLabels(a, b);
}

const QList<TableAction>& deleteAction()
{
    static const QList<TableAction> actions{
        {QStringLiteral("delete"), AppIcons::Ref("delete"), QStringLiteral("Delete"), toneColor(StatusTone::Failed)}};
    return actions;
}

} // namespace
} // namespace volume_table_model

VolumeTableModel::VolumeTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void VolumeTableModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    if (!volumes_.isEmpty())
        emit dataChanged(index(0, Actions), index(int(volumes_.size()) - 1, Actions));
}

void VolumeTableModel::setVolumes(QList<VolumeSummary> next)
{
    using volume_table_model::keyOf;
    // The usual answer has the same volumes in the same order: compare row by row, no hashing.
    if (next.size() == volumes_.size()
        && std::equal(next.cbegin(), next.cend(), volumes_.cbegin(), volume_table_model::sameKey)) {
        for (int row = 0; row < next.size(); ++row) {
            if (volume_table_model::sameRow(volumes_[row], next[row]))
                continue;
            volumes_[row] = std::move(next[row]);
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
        return;
    }
    // Each key is built once; the sets answer "is it still there" and "was it there".
    QStringList nextKeys, oldKeys;
    nextKeys.reserve(next.size());
    for (const VolumeSummary& v : next)
        nextKeys.append(keyOf(v));
    oldKeys.reserve(volumes_.size());
    for (const VolumeSummary& v : volumes_)
        oldKeys.append(keyOf(v));
    const QSet<QString> nextSet(nextKeys.cbegin(), nextKeys.cend());
    QSet<QString> oldSet(oldKeys.cbegin(), oldKeys.cend());
    auto reset = [&] {
        beginResetModel();
        volumes_ = std::move(next);
        endResetModel();
    };
    // Repeated keys cannot be matched row by row: such an answer is shown afresh.
    if (nextSet.size() != next.size() || oldSet.size() != volumes_.size())
        return reset();
    for (int i = int(volumes_.size()) - 1; i >= 0; --i) {
        if (nextSet.contains(oldKeys[i]))
            continue;
        int first = i;
        while (first > 0 && !nextSet.contains(oldKeys[first - 1]))
            --first;
        beginRemoveRows({}, first, i);
        volumes_.remove(first, i - first + 1);
        for (int j = first; j <= i; ++j)
            oldSet.remove(oldKeys[j]);
        oldKeys.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }
    // What stays must keep its order; a reordered answer is shown afresh.
    int at = 0;
    for (const QString& key : nextKeys) {
        if (!oldSet.contains(key))
            continue;
        if (oldKeys[at] != key)
            return reset();
        ++at;
    }
    int row = 0;
    for (qsizetype k = 0; k < next.size();) {
        if (row < volumes_.size() && oldKeys[row] == nextKeys[k]) {
            if (!volume_table_model::sameRow(volumes_[row], next[k])) {
                volumes_[row] = next[k];
                emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            }
            ++row;
            ++k;
            continue;
        }
        qsizetype end = k;
        while (end < next.size() && !oldSet.contains(nextKeys[end]))
            ++end;
        beginInsertRows({}, row, row + int(end - k) - 1);
        for (qsizetype j = k; j < end; ++j) {
            volumes_.insert(row + int(j - k), next[j]);
            oldKeys.insert(row + int(j - k), nextKeys[j]);
        }
        endInsertRows();
        row += int(end - k);
        k = end;
    }
}

const VolumeSummary* VolumeTableModel::volumeAt(int row) const
{
    return row >= 0 && row < volumes_.size() ? &volumes_[row] : nullptr;
}

int VolumeTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(volumes_.size());
}

int VolumeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString VolumeTableModel::createdText(const VolumeSummary& volume)
{
    try {
        if (const std::optional<QDateTime> at = volume.createdAt())
            return at->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } catch (const std::exception&) {
        // A time beyond the calendar reads as none.
    }
    return QStringLiteral("—");
}

QVariant VolumeTableModel::data(const QModelIndex& index, int role) const
{
    const VolumeSummary* v = volumeAt(index.row());
    if (!v || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Name:
            return v->name;
        case Server:
            return v->serverName;
        case Driver:
            return v->driver;
        case Size:
            return formatBytes(v->sizeBytes);
        case Containers:
            return QString::number(v->inUseBy.size());
        case Created:
            return createdText(*v);
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (column != State)
            return {};
        {
            // Drawn once: the rows share two icons.
            static const QIcon orphanedIcon
                = AppIcons::icon(AppIcons::Ref("help_outline"), toneColor(StatusTone::Warning));
            static const QIcon usedIcon
                = AppIcons::icon(AppIcons::Ref("storage"), AppTheme::current().colors.onSurfaceVariant);
            return v->orphaned ? orphanedIcon : usedIcon;
        }
    case Qt::AccessibleTextRole:
        if (column == State)
            return v->orphaned ? QStringLiteral("Orphaned") : QStringLiteral("In use");
        if (column == Actions)
            return readOnly_ ? QString() : tableActionsAccessibleText(volume_table_model::deleteAction());
        return data(index, Qt::DisplayRole);
    default:
        if (role == TableRoles::Actions && column == Actions && !readOnly_)
            return QVariant::fromValue(volume_table_model::deleteAction());
        return {};
    }
}

QVariant VolumeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headings{QString(), QStringLiteral("Name"), QStringLiteral("Server"),
        QStringLiteral("Driver"), QStringLiteral("Size"), QStringLiteral("Containers"), QStringLiteral("Created"),
        QStringLiteral("Actions")};
    return section >= 0 && section < headings.size() ? headings[section] : QVariant();
}

VolumeFilterProxy::VolumeFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void VolumeFilterProxy::setQuery(const QString& text)
{
    const QString query = text.trimmed().toLower();
    if (query == query_)
        return;
    query_ = query;
    invalidateRowsFilter();
}

void VolumeFilterProxy::setOrphanedOnly(bool on)
{
    if (on == orphanedOnly_)
        return;
    orphanedOnly_ = on;
    invalidateRowsFilter();
}

const VolumeSummary* VolumeFilterProxy::volumeAt(const QModelIndex& index) const
{
    auto* source = static_cast<VolumeTableModel*>(sourceModel());
    return source ? source->volumeAt(mapToSource(index).row()) : nullptr;
}

bool VolumeFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const VolumeSummary* v = static_cast<VolumeTableModel*>(sourceModel())->volumeAt(sourceRow);
    if (!v)
        return false;
    if (orphanedOnly_ && !v->orphaned)
        return false;
    return query_.isEmpty() || v->name.contains(query_, Qt::CaseInsensitive);
}
