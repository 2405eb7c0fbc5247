#include "features/servers/server_list_model.h"

#include "widgets/formatting.h"
#include "widgets/status_helpers.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace server_list_model {
namespace {

bool sameResources(const std::optional<ResourceSnapshot>& a, const std::optional<ResourceSnapshot>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->cpuPercent == b->cpuPercent && a->memPercent == b->memPercent && a->diskPercent == b->diskPercent
        && a->totalMemoryBytes == b->totalMemoryBytes && a->totalDiskBytes == b->totalDiskBytes
        && a->usedMemoryBytes == b->usedMemoryBytes && a->usedDiskBytes == b->usedDiskBytes;
}

bool sameServer(const Server& a, const Server& b)
{
    return a.id == b.id && a.name == b.name && a.hostname == b.hostname && a.os == b.os && a.arch == b.arch
        && a.agentVersion == b.agentVersion && a.status == b.status && a.lastHeartbeatAt == b.lastHeartbeatAt
        && sameResources(a.lastResources, b.lastResources);
}

} // namespace
} // namespace server_list_model

QString shortenedText(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype cut = max;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

ServerCardView serverCardView(const Server& s, const QDateTime& now)
{
    ServerCardView v;
    v.name = shortenedText(s.name);
    QStringList host;
    if (!s.hostname.isEmpty())
        host << shortenedText(s.hostname);
    host << shortenedText(s.os + QStringLiteral("/") + s.arch);
    v.host = host.join(QStringLiteral("  ·  "));
    v.status = serverStatus(s, now);
    if (s.lastResources) {
        v.hasResources = true;
        v.cpuPercent = s.lastResources->cpuPercent;
        v.memPercent = s.lastResources->memPercent;
        v.diskPercent = s.lastResources->diskPercent;
    }
    v.seen = s.lastHeartbeatAt ? QStringLiteral("Seen ") + formatAgo(*s.lastHeartbeatAt, now)
                               : QStringLiteral("Never reported");
    return v;
}

QList<ServerRow> serverRows(QList<Server> servers, const QDateTime& now)
{
    QList<ServerRow> rows;
    rows.reserve(servers.size());
    QHash<QString, int> seen;
    seen.reserve(servers.size());
    for (Server& s : servers) {
        // Ids are unique in a sound answer; a repeated one still gets its own card.
        int& count = seen[s.id];
        QString key = count == 0 ? s.id : s.id + QStringLiteral("\x1f") + QString::number(count);
        ++count;
        ServerCardView view = serverCardView(s, now);
        rows.append({std::move(key), std::move(s), std::move(view)});
    }
    return rows;
}

ServerListModel::ServerListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ServerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ServerRow& r = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.view.name;
    case Qt::AccessibleDescriptionRole:
        return r.view.status.label + QStringLiteral(", ") + r.view.host + QStringLiteral(", ") + r.view.seen;
    case KeyRole:
        return r.key;
    case ServerRole:
        return QVariant::fromValue(r.server);
    case ViewRole:
        return QVariant::fromValue(r.view);
    default:
        return {};
    }
}

void ServerListModel::reindex()
{
    index_.clear();
    index_.reserve(qsizetype(rows_.size()));
    for (int i = 0; i < int(rows_.size()); ++i)
        index_.insert(rows_[size_t(i)].key, i);
}

void ServerListModel::apply(QList<ServerRow> incoming)
{
    // 1. Rows whose key is gone leave, in runs from the end.
    std::vector<char> kept(rows_.size(), 0);
    for (const ServerRow& r : incoming)
        if (const int at = index_.value(r.key, -1); at >= 0)
            kept[size_t(at)] = 1;
    bool removed = false;
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        if (kept[size_t(i)])
            continue;
        const int last = i;
        while (i > 0 && !kept[size_t(i - 1)])
            --i;
        beginRemoveRows({}, i, last);
        rows_.erase(rows_.begin() + i, rows_.begin() + last + 1);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        reindex();

    // 2. Rows that stay but changed their order move, keeping their persistent indexes.
    std::vector<int> order;
    order.reserve(rows_.size());
    for (const ServerRow& r : incoming)
        if (const int at = index_.value(r.key, -1); at >= 0)
            order.push_back(at);
    bool inOrder = true;
    for (size_t i = 0; i < order.size() && inOrder; ++i)
        inOrder = order[i] == int(i);
    if (!inOrder) {
        emit layoutAboutToBeChanged();
        std::vector<int> moved(rows_.size());
        for (size_t to = 0; to < order.size(); ++to)
            moved[size_t(order[to])] = int(to);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& i : before)
            after.append(index(moved[size_t(i.row())], i.column()));
        std::vector<ServerRow> reordered;
        reordered.reserve(rows_.size());
        for (const int from : order)
            reordered.push_back(std::move(rows_[size_t(from)]));
        rows_ = std::move(reordered);
        changePersistentIndexList(before, after);
        emit layoutChanged();
        reindex();
    }

    // 3. Now the staying rows are in the answer's order: new rows go in between, in runs, and changed
    // rows are reported in runs.
    std::vector<char> changed;
    bool inserted = false;
    const qsizetype n = incoming.size();
    for (qsizetype j = 0; j < n;) {
        ServerRow& in = incoming[j];
        if (size_t(j) < rows_.size() && rows_[size_t(j)].key == in.key) {
            ServerRow& have = rows_[size_t(j)];
            if (!(have.view == in.view) || !server_list_model::sameServer(have.server, in.server)) {
                have = std::move(in);
                changed.resize(rows_.size(), 0);
                changed[size_t(j)] = 1;
            }
            ++j;
            continue;
        }
        qsizetype end = j;
        while (end < n && !index_.contains(incoming[end].key))
            ++end;
        beginInsertRows({}, int(j), int(end - 1));
        rows_.insert(rows_.begin() + j, std::make_move_iterator(incoming.begin() + j),
            std::make_move_iterator(incoming.begin() + end));
        if (!changed.empty())
            changed.insert(changed.begin() + j, size_t(end - j), 0);
        endInsertRows();
        inserted = true;
        j = end;
    }
    if (inserted)
        reindex();
    for (int i = 0; i < int(changed.size()); ++i) {
        if (!changed[size_t(i)])
            continue;
        const int first = i;
        while (i + 1 < int(changed.size()) && changed[size_t(i + 1)])
            ++i;
        emit dataChanged(index(first), index(i));
    }
}
