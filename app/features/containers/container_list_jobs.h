#pragma once
#include "api/http_reply.h"
#include "features/containers/container_filter_options.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_view.h"
#include "models/container.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The Containers list's work for the thread pool. Each job takes its inputs by copy, so it reads
// nothing the UI thread changes; decoding and preparing 20,000 rows takes far longer than a frame.
// A job lets go of the model's rows (its snapshot) before it finishes, so that applying its answer
// does not copy them.

// The unfiltered fleet's filter options and counters.
struct DecodedContainerFleet {
    bool same = false; // the body is the last one: nothing decoded
    QByteArray digest;
    QList<FleetContainer> list;
    ContainerFilterOptions options;
    QList<int> numbers;
};

struct DecodedContainerList {
    bool same = false; // the body is the one shown: nothing decoded
    QByteArray digest; // of the body
    QList<FleetContainer> list;
    ContainerTableModel::Prepared prepared;
    std::optional<DecodedContainerFleet> fleet; // the list was the unfiltered fleet
};

// Every row's view and the counters judged again, for the model at `revision`.
struct JudgedContainerViews {
    quint64 revision = 0;
    ContainerTableModel::Prepared prepared;
    QList<int> numbers;
};

// Total, running, need attention, stopped, failed and unknown over the unfiltered fleet.
QList<int> containerFleetNumbers(const QList<FleetContainer>& all, const ContainerViewer& view);

// Compares a list reply's body with the last one (`lastDigest`, empty when nothing is shown), decodes
// it, groups and prepares the model's rows against `shown`, and for the unfiltered fleet
// (`wholeFleet`) also takes the options and counters from the same decode.
std::function<DecodedContainerList()> containerListJob(HttpReply reply, bool wholeFleet, QByteArray lastDigest,
    QString groupBy, ContainerViewer view, ContainerTableModel::Snapshot shown);
// The unfiltered fleet's reply: compared with the last one, decoded, its options and counters taken.
std::function<DecodedContainerFleet()> containerFleetJob(HttpReply reply, QByteArray lastDigest, ContainerViewer view);
// The answer shown, grouped by `groupBy` and prepared against `shown`.
std::function<ContainerTableModel::Prepared()> containerRegroupJob(
    QList<FleetContainer> list, QString groupBy, ContainerViewer view, ContainerTableModel::Snapshot shown);
// Every row of `shown` and the counters of `fleet` judged against `view`.
std::function<JudgedContainerViews()> containerJudgeJob(
    ContainerViewer view, ContainerTableModel::Snapshot shown, QList<FleetContainer> fleet);
