// The container list at fleet scale: 5,000 containers over 10 servers, grouped by server and not.
// Each case is work the UI thread does in one go: applying an unchanged poll answer, one with 1 % of
// the rows changed, a filter change from 5,000 rows to 500 and back, and one scroll step with the
// viewport painted. Answers are prepared (grouped, compared) on the thread pool with the decoding;
// only their application is timed. The Tick cases are the blocks of one 10 s poll on the UI thread:
// the list answer applied and the views refreshed once the server list arrives (an equal reply body
// costs only its comparison); the longest of them is the longest block of a tick.
#include "features/containers/container_filter_options.h"
#include "features/containers/container_table.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "features/containers/container_view.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

constexpr int fleetSize = 5000;
constexpr int serverCount = 10;

QList<FleetContainer> makeFleet(int size, int salt = 0)
{
    static const char* const states[] = {
        "running", "running", "running", "exited", "paused", "running", "restarting", "running", "created", "running"};
    QList<FleetContainer> list;
    list.reserve(size);
    for (int i = 0; i < size; ++i) {
        FleetContainer c;
        c.serverId = QStringLiteral("srv-%1").arg(i % serverCount);
        c.serverName = QStringLiteral("node-%1").arg(i % serverCount);
        c.container.containerId = QStringLiteral("%1").arg(0xa0000000LL + i, 64, 16, QLatin1Char('0'));
        c.container.name = QStringLiteral("svc-%1").arg(i);
        c.container.state = QString::fromLatin1(states[i % 10]);
        c.container.image = QStringLiteral("ghcr.io/acme/app-%1:1.%2").arg(i % 30).arg(i % 7);
        c.container.status = QStringLiteral("Up %1 minutes").arg(1 + (i + salt) % 59);
        if (i % 3 == 0)
            c.container.ports = {ContainerPort{QString(), 80, 8000 + i % 1000, QStringLiteral("tcp")}};
        if (i % 5 == 0)
            c.container.ports.append(ContainerPort{QString(), 443, 0, QStringLiteral("tcp")});
        c.stackName = QStringLiteral("app-%1").arg(i % 40);
        c.ownerId = QStringLiteral("user-%1").arg(i % 12);
        c.ownerEmail = QStringLiteral("owner%1@example.org").arg(i % 12);
        c.environment = i % 2 ? QStringLiteral("production") : QStringLiteral("staging");
        c.tags = {QStringLiteral("team-%1").arg(i % 7)};
        list.append(c);
    }
    return list;
}

QHash<QString, Server> makeServers()
{
    QHash<QString, Server> servers;
    for (int i = 0; i < serverCount; ++i) {
        Server s;
        s.id = QStringLiteral("srv-%1").arg(i);
        s.name = QStringLiteral("node-%1").arg(i);
        s.status = QStringLiteral("online");
        // One server went silent: its containers read "Unknown".
        s.lastHeartbeatAt = QDateTime::currentDateTimeUtc().addSecs(i == 7 ? -600 : -5);
        servers.insert(s.id, s);
    }
    return servers;
}

QString groupKey(const benchmark::State& state)
{
    return state.range(0) ? QStringLiteral("server") : QStringLiteral("none");
}

ContainerViewer viewer()
{
    static const QHash<QString, Server> servers = makeServers();
    return ContainerViewer(servers, QDateTime::currentDateTimeUtc());
}

// Grouping, views and the comparison with what is shown: done on the thread pool with the decoding.
ContainerTableModel::Prepared prepare(
    const ContainerTableModel& model, const QList<FleetContainer>& list, const QString& key)
{
    return ContainerTableModel::prepare(groupContainers(list, key), viewer(), model.snapshot());
}

// The whole of applying an answer, for set-up outside the timed parts.
void apply(ContainerTableModel& model, const QList<FleetContainer>& list, const QString& key)
{
    model.apply(prepare(model, list, key));
}

// Applies an answer with only the UI thread's part (the diff and its signals) timed.
void timedApply(benchmark::State& state, ContainerTableModel& model, const QList<FleetContainer>& list)
{
    state.PauseTiming();
    ContainerTableModel::Prepared prepared = prepare(model, list, groupKey(state));
    state.ResumeTiming();
    model.apply(std::move(prepared));
}

void BM_UnchangedAnswer(benchmark::State& state)
{
    const QList<FleetContainer> list = makeFleet(fleetSize);
    ContainerTableModel model;
    apply(model, list, groupKey(state));
    for (auto _ : state)
        timedApply(state, model, list);
}
BENCHMARK(BM_UnchangedAnswer)->Arg(0)->Arg(1)->ArgName("grouped")->Unit(benchmark::kMillisecond);

void BM_OnePercentChanged(benchmark::State& state)
{
    const QList<FleetContainer> base = makeFleet(fleetSize);
    QList<FleetContainer> changed = base;
    for (int i = 0; i < fleetSize; i += 100)
        changed[i].container.state = QStringLiteral("exited");
    ContainerTableModel model;
    apply(model, base, groupKey(state));
    bool flip = false;
    for (auto _ : state) {
        timedApply(state, model, flip ? base : changed);
        flip = !flip;
    }
}
BENCHMARK(BM_OnePercentChanged)->Arg(0)->Arg(1)->ArgName("grouped")->Unit(benchmark::kMillisecond);

// The filter change with the table on screen, so that the view's handling of the removed and
// inserted rows is counted too.
void BM_FilterChange(benchmark::State& state)
{
    const QList<FleetContainer> all = makeFleet(fleetSize);
    QList<FleetContainer> tenth;
    for (int i = 0; i < fleetSize; i += 10)
        tenth.append(all[i]);
    ContainerTableModel model;
    ContainerTable table(&model);
    table.resize(1400, 860);
    table.show();
    apply(model, all, groupKey(state));
    QApplication::processEvents();
    for (auto _ : state) {
        timedApply(state, model, tenth);
        table.view()->viewport()->repaint();
        timedApply(state, model, all);
        table.view()->viewport()->repaint();
    }
    state.SetLabel("5,000 → 500 → 5,000 rows, each followed by a paint");
}
BENCHMARK(BM_FilterChange)->Arg(0)->Arg(1)->ArgName("grouped")->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    const QList<FleetContainer> all = makeFleet(fleetSize);
    ContainerTableModel model;
    ContainerTable table(&model);
    table.resize(1400, 860);
    table.show();
    apply(model, all, groupKey(state));
    QApplication::processEvents();
    QScrollBar* bar = table.view()->verticalScrollBar();
    QImage image(table.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int value = bar->maximum() / 2;
    for (auto _ : state) {
        value = value + bar->singleStep() * 3 > bar->maximum() ? bar->maximum() / 3 : value + bar->singleStep() * 3;
        bar->setValue(value);
        QPainter painter(&image);
        table.view()->viewport()->render(&painter);
    }
}
BENCHMARK(BM_ScrollStep)->Arg(0)->Arg(1)->ArgName("grouped")->Unit(benchmark::kMillisecond);

// Tick, block 1: a list answer whose status texts all moved on (a minute passed) applied to the model.
void BM_TickApplyList(benchmark::State& state)
{
    const QList<FleetContainer> a = makeFleet(fleetSize, 0);
    const QList<FleetContainer> b = makeFleet(fleetSize, 1);
    ContainerTableModel model;
    apply(model, a, groupKey(state));
    bool flip = false;
    for (auto _ : state) {
        timedApply(state, model, flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_TickApplyList)->Arg(0)->Arg(1)->ArgName("grouped")->Unit(benchmark::kMillisecond);

// Off the UI thread: the preparation of that answer (grouping, rows, views, comparison).
void BM_PrepareOffThread(benchmark::State& state)
{
    const QList<FleetContainer> a = makeFleet(fleetSize, 0);
    const QList<FleetContainer> b = makeFleet(fleetSize, 1);
    ContainerTableModel model;
    apply(model, a, groupKey(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(prepare(model, b, groupKey(state)));
}
BENCHMARK(BM_PrepareOffThread)->Arg(0)->Arg(1)->ArgName("grouped")->Unit(benchmark::kMillisecond);

// Off the UI thread since the options load decodes there: the unfiltered list's options and counters.
void BM_TickOptionsAndCounters(benchmark::State& state)
{
    const QList<FleetContainer> all = makeFleet(fleetSize);
    for (auto _ : state) {
        ContainerFilterOptions options = ContainerFilterOptions::from(all);
        const ContainerViewer view = viewer();
        int running = 0, unknown = 0;
        for (const FleetContainer& c : all) {
            const ContainerView v = view(c);
            running += v.status.label == QLatin1String("Running");
            unknown += !v.connected;
        }
        benchmark::DoNotOptimize(options);
        benchmark::DoNotOptimize(running + unknown);
    }
}
BENCHMARK(BM_TickOptionsAndCounters)->Unit(benchmark::kMillisecond);

// Tick, block 2: the server list arrived; every row's view is judged again and the counters follow.
void BM_TickRefreshViews(benchmark::State& state)
{
    const QList<FleetContainer> all = makeFleet(fleetSize);
    ContainerTableModel model;
    apply(model, all, groupKey(state));
    for (auto _ : state) {
        const ContainerViewer view = viewer();
        model.refreshViews(view);
        int running = 0;
        for (const FleetContainer& c : all)
            running += view(c).status.label == QLatin1String("Running");
        benchmark::DoNotOptimize(running);
    }
}
BENCHMARK(BM_TickRefreshViews)->Arg(0)->Arg(1)->ArgName("grouped")->Unit(benchmark::kMillisecond);

// Tick, skipped work: an equal reply body (about 3 MB) compared with the last one.
void BM_TickCompareBody(benchmark::State& state)
{
    QByteArray a(3 * 1024 * 1024, 'x');
    QByteArray b = a;
    b.detach();
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_TickCompareBody)->Unit(benchmark::kMillisecond);

} // namespace
