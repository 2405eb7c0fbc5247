/*
 * Builds jobs for the thread pool; each function moves its inputs into a lambda that returns a
 * decoded or prepared result. The list and fleet jobs first hash the reply body and stop early
 * when it matches the last digest on a 200 reply. Otherwise they decode it and derive the filter
 * options and the six counters. The regroup and judge jobs rework a list already held against the
 * model's snapshot.
 */
#include "features/containers/container_list_jobs.h"

#include "api/api_client.h"

#include <QCryptographicHash>
#include <utility>

namespace {

// Takes the body's digest into `d`; true, with `d.same` set, when the body is the last one: it is not
// decoded again.
template <typename Decoded> bool sameAsLast(const HttpReply& reply, const QByteArray& last, Decoded& d)
{
    // The digest is taken whatever the status, so the caller can always store it; a body that is
    // not 200 never counts as the same and is decoded.
    d.digest = QCryptographicHash::hash(reply.body, QCryptographicHash::Sha256);
    d.same = reply.status == 200 && d.digest == last;
    return d.same;
}

} // namespace

QList<int> containerFleetNumbers(const QList<FleetContainer>& all, const ContainerViewer& view)
{
    int running = 0, attention = 0, stopped = 0, failed = 0, unknown = 0;
    for (const FleetContainer& c : all) {
        const ContainerView v = view(c);
        // Each bool adds 0 or 1. A container can count more than once, for example as both
        // "Running" by label and attention by its Warning tone.
        running += v.status.label == QLatin1String("Running");
        attention += v.status.tone == StatusTone::Warning;
        stopped += v.status.label == QLatin1String("Stopped");
        failed += v.status.tone == StatusTone::Failed;
        unknown += !v.connected;
    }
    // The total is the list's size, so the categories need not add up to it; the order matches
    // showContainerCounters.
    return {int(all.size()), running, attention, stopped, failed, unknown};
}

std::function<DecodedContainerList()> containerListJob(HttpReply reply, bool wholeFleet, QByteArray lastDigest,
    QString groupBy, ContainerViewer view, ContainerTableModel::Snapshot shown)
{
    return [reply = std::move(reply), wholeFleet, last = std::move(lastDigest), key = std::move(groupBy),
               view = std::move(view), snapshot = std::move(shown)]() mutable {
        // Exchanging leaves the capture empty, so the rows belong to this local and are freed when
        // the call returns on the worker.
        const ContainerTableModel::Snapshot rows = std::exchange(snapshot, {});
        DecodedContainerList d;
        // When the body is the same, list and prepared stay empty and fleet stays unset.
        if (sameAsLast(reply, last, d))
            return d;
        d.list = ApiClient::decodeContainerList(reply);
        d.prepared = ContainerTableModel::prepare(groupContainers(d.list, key), view, rows);
        // The fleet reuses this decode; d.list is a QList, which Qt shares implicitly rather than
        // copying its elements.
        if (wholeFleet)
            d.fleet = DecodedContainerFleet{
                false, d.digest, d.list, ContainerFilterOptions::from(d.list), containerFleetNumbers(d.list, view)};
        return d;
    };
}

std::function<DecodedContainerFleet()> containerFleetJob(HttpReply reply, QByteArray lastDigest, ContainerViewer view)
{
    return [reply = std::move(reply), last = std::move(lastDigest), view = std::move(view)] {
        DecodedContainerFleet d;
        if (sameAsLast(reply, last, d))
            return d;
        d.list = ApiClient::decodeContainerList(reply);
        d.options = ContainerFilterOptions::from(d.list);
        d.numbers = containerFleetNumbers(d.list, view);
        return d;
    };
}

std::function<ContainerTableModel::Prepared()> containerRegroupJob(
    QList<FleetContainer> list, QString groupBy, ContainerViewer view, ContainerTableModel::Snapshot shown)
{
    return [list = std::move(list), key = std::move(groupBy), view = std::move(view),
               snapshot = std::move(shown)]() mutable {
        const ContainerTableModel::Snapshot rows = std::exchange(snapshot, {});
        // A regroup decodes nothing and compares no digest; it only groups and prepares the list
        // it was given.
        return ContainerTableModel::prepare(groupContainers(list, key), view, rows);
    };
}

std::function<JudgedContainerViews()> containerJudgeJob(
    ContainerViewer view, ContainerTableModel::Snapshot shown, QList<FleetContainer> fleet)
{
    return [view = std::move(view), snapshot = std::move(shown), fleet = std::move(fleet)]() mutable {
        const ContainerTableModel::Snapshot rows = std::exchange(snapshot, {});
        // The snapshot's revision is returned so the caller applies the views only if the model
        // has not changed since. The counters come from fleet, not from the rows.
        return JudgedContainerViews{
            rows.revision, ContainerTableModel::prepareViews(view, rows), containerFleetNumbers(fleet, view)};
    };
}
