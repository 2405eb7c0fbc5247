#include "features/networks/network_table_model.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_tone.h"
#include "widgets/table_frame.h"

#include <QSet>

namespace network_table_model {
namespace {

// Top-level rows carry 0 as internal id; a container row carries its network's row + 1.
constexpr quintptr topLevel = 0;

QString keyOf(const NetworkSummary& n)
{
    return n.serverId + QLatin1Char('\n') + n.id;
}

bool sameRow(const NetworkSummary& a, const NetworkSummary& b)
{
    return a.serverId == b.serverId && a.serverName == b.serverName && a.id == b.id && a.name == b.name
        && a.driver == b.driver && a.scope == b.scope && a.internal == b.internal;
}

const QList<TableAction>& networkActions()
{
    static const QList<TableAction> actions{
        {QStringLiteral("connect"), AppIcons::Ref("link"), QStringLiteral("Connect container"), QColor()},
        {QStringLiteral("remove"), AppIcons::Ref("delete"), QStringLiteral("Remove network"),
            toneColor(StatusTone::Failed)}};
    return actions;
}

const QList<TableAction>& containerActions()
{
    static const QList<TableAction> actions{
        {QStringLiteral("disconnect"), AppIcons::Ref("link_off"), QStringLiteral("Disconnect"), QColor()}};
    return actions;
}

} // namespace
} // namespace network_table_model

NetworkTableModel::NetworkTableModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void NetworkTableModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    if (!networks_.isEmpty())
        emit dataChanged(index(0, Actions), index(int(networks_.size()) - 1, Actions));
}

void NetworkTableModel::setNetworks(QList<NetworkSummary> next)
{
    using network_table_model::keyOf;
    // Keys may repeat in a strange answer; such an answer is simply shown afresh.
    QSet<QString> nextKeys, oldKeys;
    for (const NetworkSummary& n : next)
        nextKeys.insert(keyOf(n));
    for (const NetworkSummary& n : networks_)
        oldKeys.insert(keyOf(n));
    if (nextKeys.size() != next.size() || oldKeys.size() != networks_.size()) {
        beginResetModel();
        networks_ = std::move(next);
        endResetModel();
        return;
    }
    // Rows that are gone, from the bottom up in runs.
    for (int i = int(networks_.size()) - 1; i >= 0; --i) {
        if (nextKeys.contains(keyOf(networks_[i])))
            continue;
        int first = i;
        while (first > 0 && !nextKeys.contains(keyOf(networks_[first - 1])))
            --first;
        beginRemoveRows({}, first, i);
        networks_.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }
    oldKeys.clear();
    for (const NetworkSummary& n : networks_)
        oldKeys.insert(keyOf(n));
    // The rows that stay must keep their order, else the answer is shown afresh.
    int at = 0;
    for (const NetworkSummary& n : next) {
        if (!oldKeys.contains(keyOf(n)))
            continue;
        if (keyOf(networks_[at]) != keyOf(n)) {
            beginResetModel();
            networks_ = std::move(next);
            endResetModel();
            return;
        }
        ++at;
    }
    int row = 0;
    for (qsizetype k = 0; k < next.size();) {
        if (row < networks_.size() && keyOf(networks_[row]) == keyOf(next[k])) {
            if (!network_table_model::sameRow(networks_[row], next[k])) {
                const QStringList kept = networks_[row].containerIds;
                networks_[row] = next[k];
                networks_[row].containerIds = kept;
                emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            }
            applyContainers(row, next[k].containerIds);
            ++row;
            ++k;
            continue;
        }
        qsizetype end = k;
        while (end < next.size() && !oldKeys.contains(keyOf(next[end])))
            ++end;
        beginInsertRows({}, row, row + int(end - k) - 1);
        for (qsizetype j = k; j < end; ++j)
            networks_.insert(row + int(j - k), next[j]);
        endInsertRows();
        row += int(end - k);
        k = end;
    }
}

void NetworkTableModel::applyContainers(int row, const QStringList& next)
{
    QStringList& ids = networks_[row].containerIds;
    if (ids == next)
        return;
    const QModelIndex parentIndex = index(row, 0);
    if (!ids.isEmpty()) {
        beginRemoveRows(parentIndex, 0, int(ids.size()) - 1);
        ids.clear();
        endRemoveRows();
    }
    if (!next.isEmpty()) {
        beginInsertRows(parentIndex, 0, int(next.size()) - 1);
        ids = next;
        endInsertRows();
    }
    // The count and the expander follow the children.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

const NetworkSummary* NetworkTableModel::networkAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const int row = index.internalId() == network_table_model::topLevel ? index.row() : int(index.internalId()) - 1;
    return row >= 0 && row < networks_.size() ? &networks_[row] : nullptr;
}

QString NetworkTableModel::containerIdAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == network_table_model::topLevel)
        return {};
    const NetworkSummary* n = networkAt(index);
    return n && index.row() < n->containerIds.size() ? n->containerIds[index.row()] : QString();
}

QModelIndex NetworkTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    if (!parent.isValid())
        return row < networks_.size() ? createIndex(row, column, network_table_model::topLevel) : QModelIndex();
    if (parent.internalId() != network_table_model::topLevel || parent.row() >= networks_.size())
        return {};
    if (row >= networks_[parent.row()].containerIds.size())
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex NetworkTableModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == network_table_model::topLevel)
        return {};
    return createIndex(int(child.internalId()) - 1, 0, network_table_model::topLevel);
}

int NetworkTableModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(networks_.size());
    if (parent.internalId() != network_table_model::topLevel || parent.column() != 0)
        return 0;
    return int(networks_[parent.row()].containerIds.size());
}

int NetworkTableModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant NetworkTableModel::data(const QModelIndex& index, int role) const
{
    const NetworkSummary* n = networkAt(index);
    if (!n)
        return {};
    const bool containerRow = index.internalId() != network_table_model::topLevel;
    const int column = index.column();
    if (containerRow) {
        const QString id = containerIdAt(index);
        switch (role) {
        case Qt::DisplayRole:
            return column == Name ? id.left(12) : QVariant();
        case Qt::DecorationRole:
            if (column == Name) {
                static const QIcon cube
                    = AppIcons::icon(AppIcons::Ref("view_in_ar"), AppTheme::current().colors.onSurfaceVariant);
                return cube;
            }
            return {};
        case Qt::FontRole:
            return column == Name ? QVariant(AppText::mono(13).font) : QVariant();
        case Qt::BackgroundRole:
            return AppTheme::current().colors.surfaceContainerHighest;
        case Qt::AccessibleTextRole:
            if (column == Name)
                return id;
            if (column == Actions && !readOnly_)
                return tableActionsAccessibleText(network_table_model::containerActions());
            return {};
        default:
            if (role == TableRoles::Actions && column == Actions && !readOnly_)
                return QVariant::fromValue(network_table_model::containerActions());
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Name:
            return n->name;
        case Server:
            return n->serverName;
        case Driver:
            return n->driver;
        case Scope:
            return n->scope;
        case Internal:
            return n->internal ? QStringLiteral("Yes") : QStringLiteral("No");
        case Containers:
            return QString::number(n->containerIds.size());
        default:
            return {};
        }
    case Qt::AccessibleTextRole:
        if (column == Actions && !readOnly_)
            return tableActionsAccessibleText(network_table_model::networkActions());
        if (column == Expander && !n->containerIds.isEmpty())
            return QStringLiteral("Attached containers");
        return data(index, Qt::DisplayRole);
    default:
        if (role == TableRoles::Actions && column == Actions && !readOnly_)
            return QVariant::fromValue(network_table_model::networkActions());
        return {};
    }
}

QVariant NetworkTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headings{QString(), QStringLiteral("Name"), QStringLiteral("Server"),
        QStringLiteral("Driver"), QStringLiteral("Scope"), QStringLiteral("Internal"), QStringLiteral("Containers"),
        QStringLiteral("Actions")};
    return section >= 0 && section < headings.size() ? headings[section] : QVariant();
}
