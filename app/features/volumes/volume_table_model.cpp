/*
 * Turns loaded volumes into table rows and shows them. volumeRows keys each record by server id
 * and name and shares repeated texts. setRows applies a new answer as a keyed diff through
 * keyed_rows::apply, using sameRow to decide which rows to redraw, and releases the replaced rows
 * on another thread. data answers per column and role: text, state icons, tooltips, accessible
 * text, the Delete action and the row key. VolumeFilterProxy filters the model's rows by orphan
 * state and by a name substring, and re-filters only when a setting changes.
 */
#include "features/volumes/volume_table_model.h"

#include "api/decode_off_thread.h"
#include "models/formatters.h"
#include "models/text_pool.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "widgets/keyed_rows.h"
#include "widgets/plain_text.h"
#include "widgets/status_tone.h"
#include "widgets/table_frame.h"

#include <stdexcept>

namespace volume_table_model {
namespace {

bool sameLabels(const VolumeSummary& a, const VolumeSummary& b)
{
    // The same pairs in the same order; compared in place, as this runs for every row at each reload.
    return a.labels == b.labels;
}

// The name and server id are not compared because they form the key, and keyed_rows only compares
// rows that already share a key.
bool sameRow(const VolumeSummary& a, const VolumeSummary& b)
{
    return a.serverName == b.serverName && a.driver == b.driver && a.mountpoint == b.mountpoint
        && a.sizeBytes == b.sizeBytes && a.inUseBy == b.inUseBy && a.orphaned == b.orphaned
        && a.createdUnix == b.createdUnix && sameLabels(a, b);
}

// Built once, on first call; the same list feeds both the Actions role and the accessible text, so
// the two always agree.
const QList<TableAction>& deleteAction()
{
    static const QList<TableAction> actions{
        {QStringLiteral("delete"), AppIcons::Ref("delete"), QStringLiteral("Delete"), toneColor(StatusTone::Failed)}};
    return actions;
}

} // namespace
} // namespace volume_table_model

QList<VolumeRow> volumeRows(QList<VolumeSummary> volumes)
{
    // The pool makes equal server ids, server names and drivers share one text across all rows; it
    // lives only for this call.
    TextPool pool;
    QList<VolumeRow> rows;
    rows.reserve(volumes.size());
    for (VolumeSummary& v : volumes) {
        pool.intern(v.serverId);
        pool.intern(v.serverName);
        pool.intern(v.driver);
        // The key is built before v is moved, because the move empties serverId. Example: server
        // "s1" and volume "data" give "s1\ndata", so one volume name on two servers gives two
        // distinct rows.
        QString key = v.serverId + QLatin1Char('\n') + v.name;
        rows.append({std::move(key), std::move(v)});
    }
    return rows;
}

VolumeTableModel::VolumeTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void VolumeTableModel::setReadOnly(bool readOnly)
{
    // Setting the same value does nothing and emits no signal.
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    // Only the Actions column changes. An empty model is skipped because index(-1, Actions) would
    // be invalid.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, Actions), index(int(rows_.size()) - 1, Actions));
}

void VolumeTableModel::setRows(QList<VolumeRow> next)
{
    auto applied = keyed_rows::apply(
        *this, {}, ColumnCount, rows_, std::move(next), [](const VolumeRow& r) -> const QString& { return r.key; },
        &VolumeTableModel::sameRow);
    // Thousands of rows, each holding a dozen texts: letting go of them costs more than a frame.
    releaseOffThread(std::move(applied.spent), fleetThread());
}

bool VolumeTableModel::sameRow(const VolumeRow& a, const VolumeRow& b)
{
    return volume_table_model::sameRow(a.volume, b.volume);
}

void VolumeTableModel::setVolumes(QList<VolumeSummary> volumes)
{
    setRows(volumeRows(std::move(volumes)));
}

const VolumeSummary* VolumeTableModel::volumeAt(int row) const
{
    return row >= 0 && row < rows_.size() ? &rows_[row].volume : nullptr;
}

int VolumeTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int VolumeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString VolumeTableModel::createdText(const VolumeSummary& volume)
{
    // createdAt may throw; a missing time and a thrown error both end in "—".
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
    // An invalid index has row -1, which volumeAt turns into null, so it yields an empty QVariant.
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
            // The number of entries in inUseBy: a volume used by 3 containers shows "3".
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
    case Qt::ToolTipRole:
        // A name, server or driver too long for its column shows elided; the tooltip gives it whole.
        if (column == Name || column == Server || column == Driver)
            return plainToolTip(data(index, Qt::DisplayRole).toString());
        return {};
    case Qt::AccessibleTextRole:
        if (column == State)
            return v->orphaned ? QStringLiteral("Orphaned") : QStringLiteral("In use");
        // Read-only rows carry no action, so the Actions cell has no spoken text either.
        if (column == Actions)
            return readOnly_ ? QString() : tableActionsAccessibleText(volume_table_model::deleteAction());
        return data(index, Qt::DisplayRole);
    default:
        // Custom roles cannot be switch labels, so they are checked here. The action list is given
        // only for writable rows, in the Actions column.
        if (role == TableRoles::Actions && column == Actions && !readOnly_)
            return QVariant::fromValue(volume_table_model::deleteAction());
        if (role == TableRoles::Key)
            return rows_[index.row()].key;
        return {};
    }
}

QVariant VolumeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The index follows the Column enum. State has an empty heading, and the eight entries match
    // ColumnCount.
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
    // "  Data " and "data" normalise to the same query, so typing only blanks or changing case
    // does not re-filter.
    const QString query = text.trimmed().toLower();
    if (query == query_)
        return;
    query_ = query;
    // One layout change rather than a removal or insertion per run of rows that came or went: over
    // thousands of rows a keystroke would otherwise notify the view thousands of times.
    invalidate();
}

void VolumeFilterProxy::setOrphanedOnly(bool on)
{
    if (on == orphanedOnly_)
        return;
    orphanedOnly_ = on;
    invalidate();
}

const VolumeSummary* VolumeFilterProxy::volumeAt(const QModelIndex& index) const
{
    // Assumes the source is a VolumeTableModel; gives null while no source is set.
    auto* source = static_cast<VolumeTableModel*>(sourceModel());
    return source ? source->volumeAt(mapToSource(index).row()) : nullptr;
}

bool VolumeFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The orphan test runs first. A query matches anywhere in the name, ignoring case: "db"
    // accepts "MyDB-1". An empty query accepts every row that passes the chip.
    const VolumeSummary* v = static_cast<VolumeTableModel*>(sourceModel())->volumeAt(sourceRow);
    if (!v)
        return false;
    if (orphanedOnly_ && !v->orphaned)
        return false;
    return query_.isEmpty() || v->name.contains(query_, Qt::CaseInsensitive);
}
