/*
 * Turns server records from an answer into list rows. Each row gets a key that is unique within
 * the answer and a card view worked out once, with its texts shortened. For the model, rows become
 * shared const pointers; where an incoming row equals the shown row with the same key, the shown
 * pointer is reused. ServerListModel keeps that list and applies each new answer through
 * keyed_rows::apply. The keyOf and sameRow helpers decide which rows match, move or changed.
 */
#include "features/servers/server_list_model.h"

#include "api/decode_off_thread.h"
#include "models/share_unchanged.h"
#include "models/text_pool.h"
#include "widgets/formatting.h"
#include "widgets/keyed_rows.h"
#include "widgets/status_helpers.h"

#include <QStringList>

namespace server_list_model {
namespace {

bool sameResources(const std::optional<ResourceSnapshot>& a, const std::optional<ResourceSnapshot>& b)
{
    // Two missing snapshots are equal; a missing one never equals a present one.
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
    // Every field a card or a page may show is compared, so any change in the record reports the
    // row as changed.
    return a.id == b.id && a.name == b.name && a.hostname == b.hostname && a.os == b.os && a.arch == b.arch
        && a.agentVersion == b.agentVersion && a.status == b.status && a.lastHeartbeatAt == b.lastHeartbeatAt
        && sameResources(a.lastResources, b.lastResources);
}

QList<ServerRowPtr> sharedRows(QList<ServerRow> plain)
{
    QList<ServerRowPtr> rows;
    rows.reserve(plain.size());
    for (ServerRow& r : plain)
        rows.append(std::make_shared<const ServerRow>(std::move(r)));
    return rows;
}

const QString& keyOf(const ServerRowPtr& r)
{
    return r->key;
}

bool sameRow(const ServerRowPtr& a, const ServerRowPtr& b)
{
    // Pointer identity is checked first, so rows reused from the shown list compare without
    // reading their contents.
    return a == b || (a->view == b->view && sameServer(a->server, b->server));
}

} // namespace
} // namespace server_list_model

QString shortenedText(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype cut = max;
    // When the last kept character is the first half of a surrogate pair, it is dropped too, so
    // 256 kept characters become 255 plus the ellipsis.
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
    // The os/arch pair is always added, so even a record without a hostname has a host line.
    host << shortenedText(s.os + QStringLiteral("/") + s.arch);
    v.host = host.join(QStringLiteral("  ·  "));
    v.status = serverStatus(s, now);
    if (s.lastResources) {
        v.hasResources = true;
        v.cpuPercent = s.lastResources->cpuPercent;
        v.memPercent = s.lastResources->memPercent;
        v.diskPercent = s.lastResources->diskPercent;
    }
    // The age is measured from `now`, so the text matches the time of the answer, not the time of
    // painting.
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
    // Thousands of servers share a few systems, agent versions, states and "Seen …" texts.
    TextPool pool;
    for (Server& s : servers) {
        // Ids are unique in a sound answer; a repeated one still gets its own card.
        int& count = seen[s.id];
        // The first occurrence of an id keeps the bare id. Later ones get a separator and their
        // count (1, 2, …), so each key appears once and the keyed diff can tell the copies apart.
        QString key = count == 0 ? s.id : s.id + QStringLiteral("\x1f") + QString::number(count);
        ++count;
        for (QString* text : {&s.os, &s.arch, &s.agentVersion, &s.status})
            pool.intern(*text);
        ServerCardView view = serverCardView(s, now);
        pool.intern(view.status.label);
        pool.intern(view.seen);
        // The record is moved into the row only after its view has been built from it.
        rows.append({std::move(key), std::move(s), std::move(view)});
    }
    return rows;
}

QList<ServerRowPtr> sharedServerRows(QList<Server> servers, const QDateTime& now, const QList<ServerRowPtr>& shown)
{
    QList<ServerRowPtr> rows = server_list_model::sharedRows(serverRows(std::move(servers), now));
    // Each new row whose key and contents match a shown row is replaced by that shown pointer, so
    // the diff sees it unchanged by identity.
    shareUnchanged(rows, shown, server_list_model::keyOf, server_list_model::sameRow);
    return rows;
}

ServerListModel::ServerListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ServerListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invalid root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    // An index from another row count (for example one not yet updated) yields an empty value
    // instead of reading past the list.
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ServerRow& r = *rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.view.name;
    case Qt::AccessibleDescriptionRole:
        // Screen readers get the status, host line and last-seen text in one description.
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

void ServerListModel::apply(QList<ServerRowPtr> incoming)
{
    // Every row shown until now stays alive here until the diff is done, so the rows it replaces or
    // removes are freed on the thread pool; what is left of the answer holds only rows still shown.
    QList<ServerRowPtr> before = rows_;
    // The diff runs on the model's one column under the root. Keys match rows, and sameRow decides
    // whether a matched row reports dataChanged.
    keyed_rows::apply(*this, {}, 1, rows_, std::move(incoming), server_list_model::keyOf, server_list_model::sameRow);
    releaseOffThread(std::move(before));
}

void ServerListModel::apply(QList<ServerRow> incoming)
{
    // Rows built here share nothing with the shown rows, so each matching row is compared by
    // content in the diff.
    apply(server_list_model::sharedRows(std::move(incoming)));
}
