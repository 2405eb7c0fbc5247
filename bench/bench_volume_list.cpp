// The volume table at 5,000 volumes, on the UI thread as the page does it: one change of the name
// filter (proxy re-filter, table relayout and one paint), and one refresh (an answer applied to the
// keyed model, then relayout and one paint) for an answer that changes some rows, adds one and
// drops one, and for an answer that changes nothing. The goal is at most 16 ms each. Decoding the
// reply is timed apart for reference.
#include "features/volumes/volume_table_model.h"
#include "models/json.h"
#include "models/json_read.h"
#include "models/network_volume.h"
#include "theme/app_theme.h"
#include "widgets/table_frame.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr int volumeCount = 5000;

Json volumeJson(int i, qint64 size)
{
    const std::string n = std::to_string(i);
    Json users = Json::array();
    for (int u = 0; u < i % 3; ++u)
        users.push_back(std::string(64, 'a' + char((i + u) % 26)));
    return {{"serverId", "srv-" + std::to_string(i % 25)}, {"serverName", "node-" + std::to_string(i % 25)},
        {"name", (i % 7 ? "data-" : "cache-") + n}, {"driver", "local"},
        {"mountpoint", "/var/lib/docker/volumes/data-" + n + "/_data"},
        {"labels", {{"com.docker.compose.project", "stack-" + std::to_string(i % 40)}}}, {"sizeBytes", size},
        {"inUseBy", users}, {"orphaned", users.empty()}, {"createdUnix", 1714564800 + i}};
}

QList<VolumeSummary> answer(int changed, int shift)
{
    QList<VolumeSummary> list;
    list.reserve(volumeCount);
    for (int i = shift; i < volumeCount + shift; ++i)
        list.append(VolumeSummary::fromJson(volumeJson(i, 1024LL * i + (i < changed ? 7 : 0))));
    return list;
}

// One window with the table as the page shows it.
struct Table {
    VolumeTableModel model;
    VolumeFilterProxy proxy;
    TableFrame view;

    Table()
    {
        model.setReadOnly(false);
        proxy.setSourceModel(&model);
        view.setModel(&proxy);
        view.setActionColumn(VolumeTableModel::Actions);
        view.setRowsOpenDetail(true);
        view.setColumnWidths({44, 240, 160, 100, 100, 110, 170, 90});
        view.resize(1200, 800);
        view.show();
        model.setVolumes(answer(0, 0));
        frame();
    }

    // What the event loop does before the next frame: lay the rows out and paint once.
    void frame()
    {
        view.doItemsLayout();
        view.viewport()->repaint();
    }
};

Table& table()
{
    static Table t;
    return t;
}

void BM_FilterChange(benchmark::State& state)
{
    Table& t = table();
    int i = 0;
    for (auto _ : state) {
        t.proxy.setQuery(i++ % 2 ? QStringLiteral("DATA-1") : QString());
        t.frame();
    }
    t.proxy.setQuery(QString());
    t.frame();
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

void BM_OrphanedOnlyToggle(benchmark::State& state)
{
    Table& t = table();
    int i = 0;
    for (auto _ : state) {
        t.proxy.setOrphanedOnly(i++ % 2 == 0);
        t.frame();
    }
    t.proxy.setOrphanedOnly(false);
    t.frame();
}
BENCHMARK(BM_OrphanedOnlyToggle)->Unit(benchmark::kMillisecond);

// 50 rows change size, the first volume is gone and one new volume is last.
void BM_RefreshWithChanges(benchmark::State& state)
{
    Table& t = table();
    const QList<VolumeSummary> base = answer(0, 0);
    const QList<VolumeSummary> next = answer(50 + 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        t.model.setVolumes(base);
        t.frame();
        QList<VolumeSummary> copy = next;
        state.ResumeTiming();
        t.model.setVolumes(std::move(copy));
        t.frame();
    }
}
BENCHMARK(BM_RefreshWithChanges)->Unit(benchmark::kMillisecond);

void BM_RefreshUnchanged(benchmark::State& state)
{
    Table& t = table();
    t.model.setVolumes(answer(0, 0));
    t.frame();
    const QList<VolumeSummary> same = answer(0, 0);
    for (auto _ : state) {
        QList<VolumeSummary> copy = same;
        t.model.setVolumes(std::move(copy));
        t.frame();
    }
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond);

// For reference: parsing and decoding the reply of 5,000 volumes.
void BM_DecodeReply(benchmark::State& state)
{
    Json list = Json::array();
    for (int i = 0; i < volumeCount; ++i)
        list.push_back(volumeJson(i, 1024LL * i));
    const std::string bytes = list.dump();
    for (auto _ : state) {
        const QList<VolumeSummary> decoded = jr::listOf<VolumeSummary>(Json::parse(bytes));
        benchmark::DoNotOptimize(decoded.size());
    }
}
BENCHMARK(BM_DecodeReply)->Unit(benchmark::kMillisecond);

} // namespace
