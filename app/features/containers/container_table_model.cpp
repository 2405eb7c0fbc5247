/*
 * Holds the container table's data as a list of groups of shared rows, shown either as a flat
 * list, where one unnamed group's rows sit at the top level, or as a tree of group rows with
 * container children. An update takes three steps: snapshot() records the shown rows and a
 * revision, prepare() or prepareViews() build new rows and a keyed move plan from that snapshot
 * alone, and apply() turns the answer into remove, insert, move and change signals. apply() relies
 * on the plan only while the revision still matches the snapshot's. Rows are never edited in
 * place: a changed row is replaced by a copy, and rows the model drops go to releaseOffThread on
 * fleetThread(). Selection is a set of row keys, and each changed key fades in or out over 200 ms.
 */
#include "features/containers/container_table_model.h"

#include "api/decode_off_thread.h"
#include "models/share_unchanged.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Key extractor passed to keyed_rows, so rows are matched across answers by their selection key.
const QString& rowKey(const ContainerTableModel::RowPtr& r)
{
    return r->key;
}

} // namespace

ContainerTableModel::ContainerTableModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

ContainerTableModel::~ContainerTableModel()
{
    // A fleet's rows, freed where they were made rather than while the UI thread closes the page.
    QList<QList<RowPtr>> rows;
    // Moving each list out leaves the groups holding no rows, so destroying groups_ afterwards
    // drops none of them here.
    for (auto& g : groups_)
        rows.append(std::move(g->rows));
    releaseOffThread(std::move(rows), fleetThread());
}

ContainerTableModel::RowPtr ContainerTableModel::makeRow(const FleetContainer& c, ContainerView view)
{
    auto row = std::make_shared<Row>();
    row->key = selectionKey(c);
    row->container = c;
    row->view = std::move(view);
    // The port texts are computed once per row, and data() reads them from here for the Ports
    // column.
    row->ports = tablePortTexts(c.container);
    return row;
}

// Grouped, a container row's parent is its group's top-level index in column 0. Flat, the single
// group's rows are top-level, so their parent is the invalid root index.
QModelIndex ContainerTableModel::parentOf(const Group& g) const
{
    return grouped_ ? createIndex(g.row, 0, nullptr) : QModelIndex();
}

// Counts by the view's status label rather than the raw state, so the group row's "n/m running"
// follows what the rows display.
int ContainerTableModel::countRunning(const QList<RowPtr>& rows)
{
    int running = 0;
    for (const auto& r : rows)
        running += r->view.status.label == QLatin1String("Running");
    return running;
}

// Group::row is the position that parent(), parentOf() and groupIndex() hand to createIndex. It
// must be renumbered after every insert or erase of groups and before the matching end… call.
void ContainerTableModel::renumberGroups()
{
    for (std::size_t i = 0; i < groups_.size(); ++i)
        groups_[i]->row = int(i);
}

// The snapshot shares the model's Row pointers rather than copying them. Flat, the single group is
// filed under an empty name, which is the name a flat answer's lone group carries in prepare().
ContainerTableModel::Snapshot ContainerTableModel::snapshot() const
{
    Snapshot snap;
    snap.revision = revision_;
    snap.grouped = grouped_;
    for (const auto& g : groups_) {
        const QString name = grouped_ ? g->name : QString();
        snap.order.append(name);
        snap.rowsByGroup.insert(name, g->rows);
    }
    return snap;
}

ContainerTableModel::Prepared ContainerTableModel::prepare(
    const QList<ContainerGroup>& groups, const ViewFunction& view, const Snapshot& snapshot)
{
    Prepared prepared;
    prepared.revision = snapshot.revision;
    // Zero groups, or one group with an empty name, give a flat list. One group named "web" still
    // makes a tree, as do two groups with any names.
    prepared.grouped = groups.size() > 1 || (groups.size() == 1 && !groups.front().name.isEmpty());
    prepared.groups.reserve(groups.size());
    for (const ContainerGroup& source : groups) {
        PreparedGroup g;
        g.name = source.name;
        g.rows.reserve(source.containers.size());
        for (const FleetContainer& c : source.containers)
            g.rows.append(makeRow(c, view(c)));
        // Rows equal to the shown ones become the shown ones: applying them costs a pointer comparison.
        shareUnchanged(
            g.rows, snapshot.rowsByGroup.value(source.name), [](const RowPtr& r) { return r->key; },
            [](const RowPtr& shown, const RowPtr& fresh) {
                return shown->view == fresh->view && sameContainer(shown->container, fresh->container);
            });
        // The plan goes from the snapshot's rows to the new ones. diffRows() uses it only if
        // nothing changed the model since the snapshot was taken.
        g.plan = keyed_rows::plan(snapshot.rowsByGroup.value(source.name), g.rows, rowKey);
        g.running = countRunning(g.rows);
        prepared.groups.append(std::move(g));
    }
    return prepared;
}

// Recomputes only the views of the snapshot's rows, keeping its groups, order and keys. Each
// group's plan therefore maps a list onto one with the same keys in the same order.
ContainerTableModel::Prepared ContainerTableModel::prepareViews(const ViewFunction& view, const Snapshot& snapshot)
{
    Prepared prepared;
    prepared.revision = snapshot.revision;
    prepared.grouped = snapshot.grouped;
    for (const QString& name : snapshot.order) {
        PreparedGroup g;
        g.name = name;
        const QList<RowPtr> rows = snapshot.rowsByGroup.value(name);
        g.rows.reserve(rows.size());
        for (const RowPtr& r : rows) {
            ContainerView v = view(r->container);
            // An unchanged view keeps the very same pointer, so diffRows() later sees it as
            // unchanged by identity alone.
            if (v == r->view) {
                g.rows.append(r);
                continue;
            }
            // The snapshot's rows are the shown rows. Writing into one here would change what the
            // view shows with no signal, so a changed row becomes a copy.
            auto copy = std::make_shared<Row>(*r);
            copy->view = std::move(v);
            g.rows.append(std::move(copy));
        }
        g.plan = keyed_rows::plan(rows, g.rows, rowKey);
        g.running = countRunning(g.rows);
        prepared.groups.append(std::move(g));
    }
    return prepared;
}

// The synchronous path: nothing can run between snapshot() and apply(), so the revision matches
// and apply() takes the exact branch.
void ContainerTableModel::setGroups(const QList<ContainerGroup>& groups, const ViewFunction& view)
{
    apply(prepare(groups, view, snapshot()));
}

// Three cases follow. A change of shape resets the model. A flat list diffs its single group. A
// tree removes the groups that are gone, inserts the new ones and diffs the rest.
void ContainerTableModel::apply(Prepared prepared)
{
    // Prepared against what is shown, a row equal to the shown one is the shown one.
    const bool exact = prepared.revision == revision_;
    // The rows the model lets go of (removed, replaced, and the answer's copies of rows that stayed),
    // freed on the thread pool rather than here.
    QList<QList<RowPtr>> spent;
    // Makes a Group from a prepared one. Its row field is left for renumberGroups().
    auto build = [](PreparedGroup source) {
        auto g = std::make_unique<Group>();
        g->name = std::move(source.name);
        g->rows = std::move(source.rows);
        g->running = source.running;
        return g;
    };
    // Hands a group's rows to spent, so they are released off this thread along with the rest.
    auto letGo = [&spent](std::unique_ptr<Group>& g) { spent.append(std::move(g->rows)); };

    // Switching between a grouped tree and a flat list changes the shape: the grouping changed,
    // never a poll answer alone.
    if (prepared.grouped != grouped_) {
        // A reset always counts as a change, so the revision is bumped below without checking what
        // differs.
        beginResetModel();
        std::for_each(groups_.begin(), groups_.end(), letGo);
        groups_.clear();
        grouped_ = prepared.grouped;
        if (grouped_) {
            for (PreparedGroup& g : prepared.groups)
                groups_.push_back(build(std::move(g)));
        } else {
            // Even an empty flat answer keeps one empty group, so the flat paths can always use
            // groups_.front().
            groups_.push_back(
                prepared.groups.isEmpty() ? std::make_unique<Group>() : build(std::move(prepared.groups.front())));
        }
        renumberGroups();
        endResetModel();
        ++revision_;
        releaseOffThread(std::move(spent), fleetThread());
        return;
    }

    // Flat mode always has at most one group, so only its rows need diffing.
    if (!grouped_) {
        if (groups_.empty())
            groups_.push_back(std::make_unique<Group>());
        PreparedGroup fresh = prepared.groups.isEmpty() ? PreparedGroup() : std::move(prepared.groups.front());
        const bool any = diffRows(*groups_.front(), std::move(fresh), exact, spent);
        // An answer that changes nothing leaves the revision, so answers prepared meanwhile stay exact.
        revision_ += any ? 1 : 0;
        releaseOffThread(std::move(spent), fleetThread());
        return;
    }

    // Groups come sorted by name, so the ones that stay keep their relative order.
    bool any = false;
    QSet<QString> wanted;
    for (const PreparedGroup& g : prepared.groups)
        wanted.insert(g.name);
    // Walks backwards and removes each run of unwanted groups with one removal. Example: groups a,
    // b, c, d with only a and d wanted: d is kept at i=3, the run starts at c (end=2) and extends
    // through b until i stops at 0 on a, so rows 1..2 go at once. Going backwards leaves the
    // indices still to visit unchanged.
    for (int i = int(groups_.size()) - 1; i >= 0;) {
        if (wanted.contains(groups_[std::size_t(i)]->name)) {
            --i;
            continue;
        }
        const int end = i;
        while (i >= 0 && !wanted.contains(groups_[std::size_t(i)]->name))
            --i;
        beginRemoveRows({}, i + 1, end);
        std::for_each(groups_.begin() + (i + 1), groups_.begin() + (end + 1), letGo);
        groups_.erase(groups_.begin() + (i + 1), groups_.begin() + (end + 1));
        renumberGroups();
        endRemoveRows();
        any = true;
    }
    QSet<QString> present;
    for (const auto& g : groups_)
        present.insert(g->name);
    // After removal, groups_ holds the wanted groups in name order. Before each new run is
    // inserted at prepared index i, the prepared groups before i already fill groups_ positions
    // 0..i-1. Example: groups_ a, d and prepared a, b, c, d: b and c are inserted at 1..2, giving
    // a, b, c, d.
    const int count = int(prepared.groups.size());
    std::vector<bool> inserted(std::size_t(count), false);
    for (int i = 0; i < count;) {
        if (present.contains(prepared.groups[i].name)) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < count && !present.contains(prepared.groups[end + 1].name))
            ++end;
        beginInsertRows({}, i, end);
        std::vector<std::unique_ptr<Group>> added;
        for (int k = i; k <= end; ++k)
            added.push_back(build(std::move(prepared.groups[k])));
        groups_.insert(
            groups_.begin() + i, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        renumberGroups();
        endInsertRows();
        any = true;
        // Inserted groups took their prepared rows whole, and their prepared entries are now
        // moved-from, so the diff below must skip them.
        for (int k = i; k <= end; ++k) {
            present.insert(groups_[std::size_t(k)]->name);
            inserted[std::size_t(k)] = true;
        }
        i = end + 1;
    }
    // Now groups_[i] and prepared.groups[i] name the same group, so each group that stayed is
    // diffed in place.
    for (int i = 0; i < count; ++i)
        if (!inserted[std::size_t(i)])
            any |= diffRows(*groups_[std::size_t(i)], std::move(prepared.groups[i]), exact, spent);
    revision_ += any ? 1 : 0;
    releaseOffThread(std::move(spent), fleetThread());
}

// Returns whether any row was inserted, removed, moved or changed. The rows the diff dropped are
// appended to spent.
bool ContainerTableModel::diffRows(Group& g, PreparedGroup fresh, bool exact, QList<QList<RowPtr>>& spent)
{
    // Rows never change in place: prepared against what is shown, a row that differs by identity differs.
    auto same = [exact](const RowPtr& shown, const RowPtr& next) {
        // When the revision still matches, a row that stayed is the same pointer, so identity
        // decides. Otherwise an equal view and container also count as unchanged.
        return shown == next
            || (!exact && shown->view == next->view && sameContainer(shown->container, next->container));
    };
    // Prepared against what is shown, the plan made off the UI thread holds: only rows move here.
    auto changes = exact && fresh.plan.fits(g.rows.size(), fresh.rows.size())
        ? keyed_rows::applyPlan(
            *this, parentOf(g), ColumnCount, g.rows, std::move(fresh.rows), std::move(fresh.plan), same)
        : keyed_rows::apply(*this, parentOf(g), ColumnCount, g.rows, std::move(fresh.rows), rowKey, same);
    spent.append(std::move(changes.spent));
    if (!changes.any())
        return false;
    // The answer's rows are the ones shown now (or equal to them): so is its count.
    const int runningBefore = std::exchange(g.running, fresh.running);
    // Only a tree has a group row, and its Status column shows groupStatus(), which depends on
    // running.
    if (grouped_ && runningBefore != g.running)
        emit dataChanged(createIndex(g.row, 0, nullptr), createIndex(g.row, ColumnCount - 1, nullptr));
    return true;
}

// Synchronous view refresh. The revision is bumped first, so any answer prepared before it no
// longer counts as exact, since its rows may now be stale copies.
void ContainerTableModel::refreshViews(const ViewFunction& view)
{
    ++revision_;
    for (const auto& gp : groups_) {
        Group& g = *gp;
        // Container rows carry their group as internal pointer in a tree and nullptr in a flat
        // list, matching index().
        void* const tag = grouped_ ? static_cast<void*>(&g) : nullptr;
        int first = -1, last = -1;
        for (int i = 0; i < g.rows.size(); ++i) {
            ContainerView v = view(g.rows[i]->container);
            if (v == g.rows[i]->view)
                continue;
            auto copy = std::make_shared<Row>(*g.rows[i]);
            copy->view = std::move(v);
            g.rows[i] = std::move(copy);
            if (first < 0)
                first = i;
            last = i;
        }
        // One dataChanged spans from the first changed row to the last, including any unchanged
        // rows in between.
        if (first >= 0)
            emit dataChanged(createIndex(first, 0, tag), createIndex(last, ColumnCount - 1, tag));
        const int runningBefore = std::exchange(g.running, countRunning(g.rows));
        if (grouped_ && runningBefore != g.running)
            emit dataChanged(createIndex(g.row, 0, nullptr), createIndex(g.row, ColumnCount - 1, nullptr));
    }
}

// Equal sets do nothing, so they start no fade and emit no repaint.
void ContainerTableModel::setSelectedKeys(const QSet<QString>& keys)
{
    if (keys == selected_)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Only a few keys fade: selecting a whole fleet at once switches without a fade.
    if (std::abs(keys.size() - selected_.size()) <= 200) {
        for (const QString& k : keys)
            if (!selected_.contains(k))
                fadeStart_.insert(k, now);
        for (const QString& k : selected_)
            if (!keys.contains(k))
                fadeStart_.insert(k, now);
    }
    selected_ = keys;
    // Also fires while fades from earlier calls are still pending.
    if (!fadeStart_.isEmpty())
        emit fadeStarted();
    // Check boxes and row backgrounds of every row may change; one range per parent.
    if (grouped_) {
        // The group rows' tri-state check boxes depend on their children's keys, so the group
        // range is repainted as well.
        if (!groups_.empty())
            emit dataChanged(index(0, 0), index(int(groups_.size()) - 1, ColumnCount - 1));
        for (const auto& g : groups_)
            if (!g->rows.isEmpty())
                emit dataChanged(
                    createIndex(0, 0, g.get()), createIndex(int(g->rows.size()) - 1, ColumnCount - 1, g.get()));
    } else if (!groups_.empty() && !groups_.front()->rows.isEmpty()) {
        emit dataChanged(index(0, 0), index(int(groups_.front()->rows.size()) - 1, ColumnCount - 1));
    }
}

// Returns 0 to 1, rising linearly over 200 ms after a key was selected and falling after it was
// deselected. Example: 50 ms after selection t is 0.25 and the result is 0.25; after deselection
// it is 0.75. A key with no fade entry returns its target.
qreal ContainerTableModel::selectionAmount(const QString& key) const
{
    const qreal target = selected_.contains(key) ? 1.0 : 0.0;
    const auto it = fadeStart_.constFind(key);
    if (it == fadeStart_.constEnd())
        return target;
    const qreal t = std::clamp(qreal(QDateTime::currentMSecsSinceEpoch() - *it) / 200.0, 0.0, 1.0);
    return target > 0 ? t : 1.0 - t;
}

bool ContainerTableModel::fading() const
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Prunes fades that are 200 ms old or more. From then on selectionAmount() returns the target,
    // which equals the end value of the fade.
    fadeStart_.removeIf([now](const QHash<QString, qint64>::iterator it) { return now - it.value() >= 200; });
    return !fadeStart_.isEmpty();
}

void ContainerTableModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    // A reset, because every check state reads readOnly_. The revision bump makes answers prepared
    // before it inexact.
    beginResetModel();
    ++revision_;
    readOnly_ = readOnly;
    endResetModel();
}

const ContainerTableModel::Row* ContainerTableModel::rowAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // A non-null internal pointer marks a container row of that group. The bounds check rejects an
    // index whose row has since gone.
    if (auto* g = static_cast<Group*>(index.internalPointer()))
        return index.row() < g->rows.size() ? g->rows[index.row()].get() : nullptr;
    // A null pointer in a tree is a group row, not a container.
    if (grouped_ || groups_.empty())
        return nullptr;
    const Group& flat = *groups_.front();
    return index.row() < flat.rows.size() ? flat.rows[index.row()].get() : nullptr;
}

const ContainerTableModel::Group* ContainerTableModel::groupAt(const QModelIndex& index) const
{
    // Group rows exist only in a tree, at the top level, with a null internal pointer.
    if (!index.isValid() || index.model() != this || !grouped_ || index.internalPointer())
        return nullptr;
    return index.row() < int(groups_.size()) ? groups_[std::size_t(index.row())].get() : nullptr;
}

QList<FleetContainer> ContainerTableModel::allContainers() const
{
    QList<FleetContainer> all;
    all.reserve(containerCount());
    for (const auto& g : groups_)
        for (const auto& r : g->rows)
            all.append(r->container);
    return all;
}

int ContainerTableModel::containerCount() const
{
    int n = 0;
    for (const auto& g : groups_)
        n += int(g->rows.size());
    return n;
}

Qt::CheckState ContainerTableModel::selectionState(const QList<std::shared_ptr<Row>>& rows) const
{
    int selected = 0;
    for (const auto& r : rows)
        selected += selected_.contains(r->key);
    // An empty group has 0 selected and reads as Unchecked.
    if (selected == 0)
        return Qt::Unchecked;
    return selected == rows.size() ? Qt::Checked : Qt::PartiallyChecked;
}

Qt::CheckState ContainerTableModel::overallSelectionState() const
{
    if (selected_.isEmpty())
        return Qt::Unchecked;
    // Only keys of shown rows count, so selected keys that match no row do not affect the result.
    // Example: 3 of 5 shown rows selected gives PartiallyChecked.
    int selected = 0, total = 0;
    for (const auto& g : groups_) {
        total += int(g->rows.size());
        for (const auto& r : g->rows)
            selected += selected_.contains(r->key);
    }
    if (selected == 0)
        return Qt::Unchecked;
    return selected == total ? Qt::Checked : Qt::PartiallyChecked;
}

StatusResult ContainerTableModel::groupStatus(const Group& group)
{
    const int n = int(group.rows.size());
    // Example: 5 rows with 2 running give "2/5 running" with a warning tone. An empty group or 0
    // running gives "Not running".
    if (n > 0 && group.running == n)
        return {QStringLiteral("Running"), StatusTone::Healthy};
    if (group.running > 0)
        return {QStringLiteral("%1/%2 running").arg(group.running).arg(n), StatusTone::Warning};
    return {QStringLiteral("Not running"), StatusTone::Neutral};
}

QModelIndex ContainerTableModel::groupIndex(const QString& name) const
{
    if (!grouped_)
        return {};
    // A linear scan by name that returns the first group found.
    for (const auto& g : groups_)
        if (g->name == name)
            return createIndex(g->row, 0, nullptr);
    return {};
}

QModelIndex ContainerTableModel::containerIndex(const QString& key, const QString& groupName) const
{
    for (const auto& g : groups_) {
        // An empty group name searches every group. The first row with the key, in group order,
        // wins.
        if (grouped_ && !groupName.isEmpty() && g->name != groupName)
            continue;
        for (int i = 0; i < g->rows.size(); ++i)
            if (g->rows[i]->key == key)
                return createIndex(i, 0, grouped_ ? g.get() : nullptr);
    }
    return {};
}

QModelIndex ContainerTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    // Top-level indexes get a null internal pointer, whether they are group rows in a tree or
    // container rows in a flat list. Children get their Group, which rowAt() and parent() read
    // back.
    if (!parent.isValid()) {
        if (row >= rowCount())
            return {};
        return createIndex(row, column, nullptr);
    }
    const Group* g = groupAt(parent);
    if (!g || row >= g->rows.size())
        return {};
    return createIndex(row, column, const_cast<Group*>(g));
}

QModelIndex ContainerTableModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    // Relies on Group::row being current, which is why every insert or erase calls
    // renumberGroups().
    return createIndex(static_cast<Group*>(child.internalPointer())->row, 0, nullptr);
}

int ContainerTableModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        if (grouped_)
            return int(groups_.size());
        return groups_.empty() ? 0 : int(groups_.front()->rows.size());
    }
    // Only column 0 of a group row has children.
    if (parent.column() != 0)
        return 0;
    const Group* g = groupAt(parent);
    return g ? int(g->rows.size()) : 0;
}

int ContainerTableModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant ContainerTableModel::data(const QModelIndex& index, int role) const
{
    // For group rows the display and sort roles share values, and the Status column shows the "n/m
    // running" text.
    if (const Group* g = groupAt(index)) {
        switch (role) {
        case Qt::DisplayRole:
        case SortRole:
            if (index.column() == Name)
                return g->name;
            if (index.column() == Status)
                return groupStatus(*g).label;
            return {};
        case Qt::CheckStateRole:
            if (index.column() == Select && !readOnly_)
                return int(selectionState(g->rows));
            return {};
        case KeyRole:
            // Group keys carry a "group:" prefix ahead of the name.
            return QStringLiteral("group:") + g->name;
        case IsGroupRole:
            return true;
        default:
            return {};
        }
    }
    const Row* r = rowAt(index);
    if (!r)
        return {};
    const ContainerInfo& c = r->container.container;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case Name:
            return c.name;
        case Status:
            // Status shows the view's label but gives no tooltip, and it sorts by the raw state
            // below.
            return role == Qt::DisplayRole ? QVariant(r->view.status.label) : QVariant();
        case Image:
            return c.image.value_or(QStringLiteral("—"));
        case Server:
            return r->container.serverName;
        case Ports:
            if (r->ports.isEmpty())
                return role == Qt::DisplayRole ? QVariant(QStringLiteral("—")) : QVariant();
            // The cell shows the first port text, and the tooltip lists every port text on its own
            // line.
            return role == Qt::DisplayRole ? r->ports.front() : r->ports.join(QLatin1Char('\n'));
        case ContainerId:
            // The cell shows the short id, and the tooltip shows the full one.
            return role == Qt::DisplayRole ? shortContainerId(c.containerId) : c.containerId;
        default:
            return {};
        }
    case SortRole:
        switch (index.column()) {
        case Name:
            return c.name;
        case Status:
            return c.state;
        case Image:
            return c.image.value_or(QString());
        case Server:
            return r->container.serverName;
        case Ports:
            // Ports sort by the first port's public port. A container with no ports gives a null
            // value.
            return c.ports.isEmpty() ? QVariant() : QVariant(c.ports.front().publicPort);
        case ContainerId:
            return c.containerId;
        default:
            return {};
        }
    case Qt::CheckStateRole:
        // A read-only model gives no check state at all, not Unchecked.
        if (index.column() == Select && !readOnly_)
            return int(selected_.contains(r->key) ? Qt::Checked : Qt::Unchecked);
        return {};
    case RecordRole:
        return QVariant::fromValue(r->container);
    case KeyRole:
        return r->key;
    case IsGroupRole:
        return false;
    default:
        return {};
    }
}

QVariant ContainerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QStringLiteral("NAME");
    case Status:
        return QStringLiteral("STATUS");
    case Image:
        return QStringLiteral("IMAGE");
    case Server:
        return QStringLiteral("SERVER");
    case Ports:
        return QStringLiteral("PORT(S)");
    case ContainerId:
        return QStringLiteral("CONTAINER ID");
    case Actions:
        return QStringLiteral("ACTIONS");
    default:
        return {};
    }
}

Qt::ItemFlags ContainerTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    // There is no ItemIsUserCheckable or ItemIsEditable, so the model only reports check states
    // and never sets them.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
