/*
 * Implements a two-level item model: networks as top-level rows, each with one child row per
 * attached container id. The internal id encodes the level, 0 for a network row and the parent's
 * row plus 1 for a container row, so index, parent, networkAt and containerIdAt find the network
 * from any index without extra storage. setRows applies each answer with keyed_rows::apply, keyed
 * on server and network id, and applies a nested keyed diff to the container ids of every network
 * it keeps. data answers the display, tooltip, font, background, accessibility, action and key
 * roles differently for the two levels, and omits actions while read-only.
 */
#include "features/networks/network_table_model.h"

#include "models/text_pool.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/keyed_rows.h"
#include "widgets/plain_text.h"
#include "widgets/status_tone.h"
#include "widgets/table_frame.h"

#include <utility>

namespace network_table_model {
namespace {

// Top-level rows carry 0 as internal id; a container row carries its network's row + 1.
constexpr quintptr topLevel = 0;

// Compares every shown field of a network except its container ids; the model's own sameRow adds
// those.
bool sameRow(const NetworkSummary& a, const NetworkSummary& b)
{
    return a.serverId == b.serverId && a.serverName == b.serverName && a.id == b.id && a.name == b.name
        && a.driver == b.driver && a.scope == b.scope && a.internal == b.internal;
}

const QList<TableAction>& networkActions()
{
    // Built once and then shared by every call.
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

QList<NetworkRow> networkRows(QList<NetworkSummary> networks)
{
    // Equal server ids, server names, drivers and scopes are interned so that rows share their
    // storage.
    TextPool pool;
    QList<NetworkRow> rows;
    rows.reserve(networks.size());
    for (NetworkSummary& n : networks) {
        for (QString* text : {&n.serverId, &n.serverName, &n.driver, &n.scope})
            pool.intern(*text);
        // The same network id on two servers gives two distinct keys, for example "s1\nabc" and
        // "s2\nabc".
        QString key = n.serverId + QLatin1Char('\n') + n.id;
        rows.append({std::move(key), std::move(n)});
    }
    return rows;
}

NetworkTableModel::NetworkTableModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void NetworkTableModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    // Only the actions column depends on the flag. An empty model is skipped because index(-1,
    // Actions) would be invalid.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, Actions), index(int(rows_.size()) - 1, Actions));
}

void NetworkTableModel::setRows(QList<NetworkRow> next)
{
    // Rows are matched by key and compared with sameRow, and the final order follows the answer.
    // The lambda updates a kept row whose contents differ.
    keyed_rows::apply(
        *this, {}, ColumnCount, rows_, std::move(next), [](const NetworkRow& r) -> const QString& { return r.key; },
        &NetworkTableModel::sameRow, keyed_rows::Order::Answer,
        [this](NetworkRow& shown, NetworkRow&& fresh) {
            // The network's own texts are replaced; its containers change as rows under it, so an
            // unfolded network keeps showing them.
            QStringList ids = std::exchange(fresh.network.containerIds, std::move(shown.network.containerIds));
            shown.network = std::move(fresh.network);
            // The row number is the offset of shown within rows_, so shown must be an element of
            // rows_ itself.
            const QModelIndex parent = index(int(&shown - rows_.data()), 0);
            keyed_rows::apply(
                *this, parent, ColumnCount, shown.network.containerIds, std::move(ids),
                [](const QString& id) -> const QString& { return id; },
                [](const QString&, const QString&) { return true; });
        });
}

bool NetworkTableModel::sameRow(const NetworkRow& a, const NetworkRow& b)
{
    return network_table_model::sameRow(a.network, b.network) && a.network.containerIds == b.network.containerIds;
}

void NetworkTableModel::setNetworks(QList<NetworkSummary> networks)
{
    setRows(networkRows(std::move(networks)));
}

const NetworkSummary* NetworkTableModel::networkAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // For a container row the network's row is internalId minus 1: a container under network row 4
    // carries internal id 5.
    const int row = index.internalId() == network_table_model::topLevel ? index.row() : int(index.internalId()) - 1;
    // An index kept from before a reload may point past the rows; it yields nullptr.
    return row >= 0 && row < rows_.size() ? &rows_[row].network : nullptr;
}

QString NetworkTableModel::containerIdAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == network_table_model::topLevel)
        return {};
    const NetworkSummary* n = networkAt(index);
    // Bounds-checked for the same reason, returning an empty string.
    return n && index.row() < n->containerIds.size() ? n->containerIds[index.row()] : QString();
}

QModelIndex NetworkTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    if (!parent.isValid())
        return row < rows_.size() ? createIndex(row, column, network_table_model::topLevel) : QModelIndex();
    // Only network rows have children.
    if (parent.internalId() != network_table_model::topLevel || parent.row() >= rows_.size())
        return {};
    if (row >= rows_[parent.row()].network.containerIds.size())
        return {};
    // Adding 1 keeps 0 reserved for top-level rows.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex NetworkTableModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == network_table_model::topLevel)
        return {};
    // The parent is always reported in column 0, the column whose rowCount lists the children.
    return createIndex(int(child.internalId()) - 1, 0, network_table_model::topLevel);
}

int NetworkTableModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(rows_.size());
    // Only column 0 of a network row has children, matching parent().
    if (parent.internalId() != network_table_model::topLevel || parent.column() != 0)
        return 0;
    return int(rows_[parent.row()].network.containerIds.size());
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
            // Shows the first 12 characters of the id; the tooltip and accessible text give it
            // whole.
            return column == Name ? id.left(12) : QVariant();
        case Qt::DecorationRole:
            if (column == Name) {
                // Built once on first use with the theme colour current at that moment.
                static const QIcon cube
                    = AppIcons::icon(AppIcons::Ref("view_in_ar"), AppTheme::current().colors.onSurfaceVariant);
                return cube;
            }
            return {};
        case Qt::ToolTipRole:
            return column == Name ? QVariant(plainToolTip(id)) : QVariant();
        case Qt::FontRole:
            return column == Name ? QVariant(AppText::mono(13).font) : QVariant();
        case Qt::BackgroundRole:
            // Every column of a container row gets this background, which sets it apart from the
            // network rows.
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
            if (role == TableRoles::Key)
                return rows_[int(index.internalId()) - 1].key + QLatin1Char('/') + id;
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
            // Counted from the attached ids, so the count changes with the child rows.
            return QString::number(n->containerIds.size());
        default:
            return {};
        }
    case Qt::ToolTipRole:
        // A name, server or driver too long for its column shows elided; the tooltip gives it whole.
        if (column == Name || column == Server || column == Driver)
            return plainToolTip(data(index, Qt::DisplayRole).toString());
        return {};
    case Qt::AccessibleTextRole:
        if (column == Actions && !readOnly_)
            return tableActionsAccessibleText(network_table_model::networkActions());
        // The expander is announced only when there is something to unfold.
        if (column == Expander && !n->containerIds.isEmpty())
            return QStringLiteral("Attached containers");
        // The remaining columns are read out as their display text.
        return data(index, Qt::DisplayRole);
    default:
        if (role == TableRoles::Actions && column == Actions && !readOnly_)
            return QVariant::fromValue(network_table_model::networkActions());
        if (role == TableRoles::Key)
            return rows_[index.row()].key;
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
    // Section 0, the expander, has an empty heading; sections out of range get no value.
    return section >= 0 && section < headings.size() ? headings[section] : QVariant();
}
