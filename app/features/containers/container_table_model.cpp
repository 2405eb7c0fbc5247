#include "features/containers/container_table_model.h"

#include <QHash>

ContainerTableModel::ContainerTableModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

std::shared_ptr<ContainerTableModel::Row> ContainerTableModel::makeRow(
    const FleetContainer& c, const ViewFunction& view) const
{
    auto row = std::make_shared<Row>();
    row->key = selectionKey(c);
    row->container = c;
    row->view = view(c);
    row->ports = tablePortTexts(c.container);
    return row;
}

QModelIndex ContainerTableModel::parentOf(const Group& g) const
{
    return grouped_ ? createIndex(g.row, 0, nullptr) : QModelIndex();
}

void ContainerTableModel::countRunning(Group& g) const
{
    g.running = 0;
    for (const auto& r : g.rows)
        g.running += r->view.status.label == QLatin1String("Running");
}

void ContainerTableModel::renumberGroups()
{
    for (std::size_t i = 0; i < groups_.size(); ++i)
        groups_[i]->row = int(i);
}

void ContainerTableModel::setGroups(const QList<ContainerGroup>& groups, const ViewFunction& view)
{
    const bool grouped = groups.size() > 1 || (groups.size() == 1 && !groups.front().name.isEmpty());
    auto build = [&](const ContainerGroup& source) {
        auto g = std::make_unique<Group>();
        g->name = source.name;
        g->rows.reserve(source.containers.size());
        for (const FleetContainer& c : source.containers)
            g->rows.append(makeRow(c, view));
        countRunning(*g);
        return g;
    };

    // Switching between a grouped tree and a flat list changes the shape: the grouping changed,
    // never a poll answer alone.
    if (grouped != grouped_) {
        beginResetModel();
        groups_.clear();
        grouped_ = grouped;
        if (grouped) {
            for (const ContainerGroup& g : groups)
                groups_.push_back(build(g));
        } else {
            groups_.push_back(groups.isEmpty() ? std::make_unique<Group>() : build(groups.front()));
        }
        renumberGroups();
        endResetModel();
        return;
    }

    auto freshRows = [&](const ContainerGroup& source) {
        QList<std::shared_ptr<Row>> rows;
        rows.reserve(source.containers.size());
        for (const FleetContainer& c : source.containers)
            rows.append(makeRow(c, view));
        return rows;
    };

    if (!grouped) {
        if (groups_.empty())
            groups_.push_back(std::make_unique<Group>());
        diffRows(*groups_.front(), groups.isEmpty() ? QList<std::shared_ptr<Row>>() : freshRows(groups.front()));
        return;
    }

    // Groups come sorted by name, so the ones that stay keep their relative order.
    QHash<QString, int> wanted;
    for (int i = 0; i < groups.size(); ++i)
        wanted.insert(groups[i].name, i);
    for (int i = int(groups_.size()) - 1; i >= 0;) {
        if (wanted.contains(groups_[std::size_t(i)]->name)) {
            --i;
            continue;
        }
        const int end = i;
        while (i >= 0 && !wanted.contains(groups_[std::size_t(i)]->name))
            --i;
        beginRemoveRows({}, i + 1, end);
        groups_.erase(groups_.begin() + (i + 1), groups_.begin() + (end + 1));
        renumberGroups();
        endRemoveRows();
    }
    QSet<QString> present;
    for (const auto& g : groups_)
        present.insert(g->name);
    for (int i = 0; i < groups.size();) {
        if (present.contains(groups[i].name)) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < groups.size() && !present.contains(groups[end + 1].name))
            ++end;
        beginInsertRows({}, i, end);
        std::vector<std::unique_ptr<Group>> added;
        for (int k = i; k <= end; ++k)
            added.push_back(build(groups[k]));
        groups_.insert(
            groups_.begin() + i, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        renumberGroups();
        endInsertRows();
        i = end + 1;
    }
    for (int i = 0; i < groups.size(); ++i) {
        Group& g = *groups_[std::size_t(i)];
        if (g.name != groups[i].name)
            continue; // cannot happen with sorted names
        diffRows(g, freshRows(groups[i]));
    }
}

void ContainerTableModel::diffRows(Group& g, QList<std::shared_ptr<Row>> fresh)
{
    const QModelIndex parent = parentOf(g);
    QSet<QString> freshKeys;
    freshKeys.reserve(fresh.size());
    for (const auto& r : fresh)
        freshKeys.insert(r->key);

    // Gone rows, in contiguous ranges from the end.
    for (int i = int(g.rows.size()) - 1; i >= 0;) {
        if (freshKeys.contains(g.rows[i]->key)) {
            --i;
            continue;
        }
        const int end = i;
        while (i >= 0 && !freshKeys.contains(g.rows[i]->key))
            --i;
        beginRemoveRows(parent, i + 1, end);
        g.rows.remove(i + 1, end - i);
        endRemoveRows();
    }

    // Rows that stay but moved: one layout change that carries persistent indexes along.
    QHash<QString, int> keptAt;
    keptAt.reserve(g.rows.size());
    for (int i = 0; i < g.rows.size(); ++i)
        keptAt.insert(g.rows[i]->key, i);
    QList<std::shared_ptr<Row>> keptInNewOrder;
    keptInNewOrder.reserve(g.rows.size());
    for (const auto& r : fresh) {
        const auto at = keptAt.constFind(r->key);
        if (at != keptAt.constEnd())
            keptInNewOrder.append(g.rows[*at]);
    }
    bool moved = false;
    for (int i = 0; i < keptInNewOrder.size() && !moved; ++i)
        moved = keptInNewOrder[i] != g.rows[i];
    if (moved) {
        emit layoutAboutToBeChanged({QPersistentModelIndex(parent)}, VerticalSortHint);
        QHash<QString, int> newRow;
        for (int i = 0; i < keptInNewOrder.size(); ++i)
            newRow.insert(keptInNewOrder[i]->key, i);
        void* const tag = grouped_ ? static_cast<void*>(&g) : nullptr;
        QModelIndexList from, to;
        for (const QModelIndex& idx : persistentIndexList()) {
            if (idx.internalPointer() != tag)
                continue;
            from.append(idx);
            to.append(createIndex(newRow.value(g.rows[idx.row()]->key), idx.column(), tag));
        }
        g.rows = keptInNewOrder;
        changePersistentIndexList(from, to);
        emit layoutChanged({QPersistentModelIndex(parent)}, VerticalSortHint);
    }

    // New rows, in contiguous runs: the rows that stay are now in the answer's order.
    QSet<QString> kept;
    kept.reserve(g.rows.size());
    for (const auto& r : g.rows)
        kept.insert(r->key);
    for (int i = 0; i < fresh.size();) {
        if (kept.contains(fresh[i]->key)) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < fresh.size() && !kept.contains(fresh[end + 1]->key))
            ++end;
        beginInsertRows(parent, i, end);
        g.rows.insert(i, end - i + 1, nullptr);
        for (int k = i; k <= end; ++k)
            g.rows[k] = fresh[k];
        endInsertRows();
        i = end + 1;
    }

    // Changed rows, in contiguous ranges.
    void* const tag = grouped_ ? static_cast<void*>(&g) : nullptr;
    for (int i = 0; i < fresh.size();) {
        const Row& now = *g.rows[i];
        const Row& next = *fresh[i];
        if (g.rows[i] == fresh[i] || (sameContainer(now.container, next.container) && now.view == next.view)) {
            ++i;
            continue;
        }
        int end = i;
        g.rows[i] = fresh[i];
        while (end + 1 < fresh.size() && g.rows[end + 1] != fresh[end + 1]
            && !(sameContainer(g.rows[end + 1]->container, fresh[end + 1]->container)
                && g.rows[end + 1]->view == fresh[end + 1]->view)) {
            ++end;
            g.rows[end] = fresh[end];
        }
        emit dataChanged(createIndex(i, 0, tag), createIndex(end, ColumnCount - 1, tag));
        i = end + 1;
    }
    const int runningBefore = g.running;
    countRunning(g);
    if (grouped_ && runningBefore != g.running)
        emit dataChanged(createIndex(g.row, 0, nullptr), createIndex(g.row, ColumnCount - 1, nullptr));
}

void ContainerTableModel::refreshViews(const ViewFunction& view)
{
    for (const auto& gp : groups_) {
        Group& g = *gp;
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
        if (first >= 0)
            emit dataChanged(createIndex(first, 0, tag), createIndex(last, ColumnCount - 1, tag));
        const int runningBefore = g.running;
        countRunning(g);
        if (grouped_ && runningBefore != g.running)
            emit dataChanged(createIndex(g.row, 0, nullptr), createIndex(g.row, ColumnCount - 1, nullptr));
    }
}

void ContainerTableModel::setSelectedKeys(const QSet<QString>& keys)
{
    if (keys == selected_)
        return;
    selected_ = keys;
    // Check boxes and row backgrounds of every row may change; one range per parent.
    if (grouped_) {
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

void ContainerTableModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    beginResetModel();
    readOnly_ = readOnly;
    endResetModel();
}

const ContainerTableModel::Row* ContainerTableModel::rowAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    if (auto* g = static_cast<Group*>(index.internalPointer()))
        return index.row() < g->rows.size() ? g->rows[index.row()].get() : nullptr;
    if (grouped_ || groups_.empty())
        return nullptr;
    const Group& flat = *groups_.front();
    return index.row() < flat.rows.size() ? flat.rows[index.row()].get() : nullptr;
}

const ContainerTableModel::Group* ContainerTableModel::groupAt(const QModelIndex& index) const
{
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
    if (selected == 0)
        return Qt::Unchecked;
    return selected == rows.size() ? Qt::Checked : Qt::PartiallyChecked;
}

Qt::CheckState ContainerTableModel::overallSelectionState() const
{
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
    for (const auto& g : groups_)
        if (g->name == name)
            return createIndex(g->row, 0, nullptr);
    return {};
}

QModelIndex ContainerTableModel::containerIndex(const QString& key, const QString& groupName) const
{
    for (const auto& g : groups_) {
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
    return createIndex(static_cast<Group*>(child.internalPointer())->row, 0, nullptr);
}

int ContainerTableModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        if (grouped_)
            return int(groups_.size());
        return groups_.empty() ? 0 : int(groups_.front()->rows.size());
    }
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
            return role == Qt::DisplayRole ? QVariant(r->view.status.label) : QVariant();
        case Image:
            return c.image.value_or(QStringLiteral("—"));
        case Server:
            return r->container.serverName;
        case Ports:
            if (r->ports.isEmpty())
                return role == Qt::DisplayRole ? QVariant(QStringLiteral("—")) : QVariant();
            return role == Qt::DisplayRole ? r->ports.front() : r->ports.join(QLatin1Char('\n'));
        case ContainerId:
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
            return c.ports.isEmpty() ? QVariant() : QVariant(c.ports.front().publicPort);
        case ContainerId:
            return c.containerId;
        default:
            return {};
        }
    case Qt::CheckStateRole:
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
