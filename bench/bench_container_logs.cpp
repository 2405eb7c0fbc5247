// The Logs tab's pane from stream frame to screen: each frame's JSON is decoded into lines, the ring,
// filter and list view take them in one step, and the list is painted once, as once per frame on
// the page. Reports lines per second, the longest time the UI thread is held by one frame in a
// 50,000-line burst of 500-line frames, and the memory held once the ring is full.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNICK_BENCH=ON -DVORNICK_TESTS=OFF
//   cmake --build build/bench --target bench_container_logs && taskset -c 0 build/bench/bench/bench_container_logs
#include "features/containers/log_line_model.h"
#include "features/containers/log_pane.h"
#include "models/json.h"
#include "models/json_read.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// A stream frame of `count` lines as the control plane sends it.
QString frame(int first, int count, bool twoContainers = false)
{
    static const char* const messages[] = {"GET /api/orders 200 12.8ms", "WARN pool: idle connection closed by peer",
        "ERROR upstream timed out after 30s: GET /api/orders?status=open&limit=500&include=items,customer,payments",
        "connection from 10.0.3.17 accepted", "cache hit ratio 0.93", "POST /api/orders 201 31.2ms"};
    Json lines = Json::array();
    const qint64 base = QDateTime::currentMSecsSinceEpoch() * 1000000LL;
    for (int i = first; i < first + count; ++i)
        lines.push_back({{"timestampUnixNano", base + i * 1000LL},
            {"containerId", twoContainers && i % 2 ? "c0ffee01a1b2c3d4" : "c0ffee02b2c3d4e5"}, {"stream", "stdout"},
            {"message", std::string(messages[i % 6]) + " #" + std::to_string(i)}});
    return QString::fromStdString(Json{{"containerId", "c0ffee02b2c3d4e5"}, {"lines", lines}}.dump());
}

// What the screen does with one frame: decode it and hand its lines to the pane.
void receive(LogPane& pane, const QString& message)
{
    LogChunk chunk = LogChunk::fromJson(jr::object(Json::parse(message.toStdString())));
    pane.append(std::move(chunk.lines));
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

struct Scene {
    LogPane pane;
    Scene(bool prefix, const QString& search)
    {
        pane.resize(1024, 600);
        pane.setShowPrefix(prefix);
        pane.setSearch(search, false);
        pane.show();
        QCoreApplication::processEvents();
    }
    // One frame: the pane takes in what came and the list is painted.
    void frameDone()
    {
        pane.flush();
        pane.view()->viewport()->repaint();
    }
};

// Steady state: the ring is full and each frame of `range(0)` lines pushes as many out.
void BM_Ingest(benchmark::State& state)
{
    const int perFrame = int(state.range(0));
    Scene scene(true, state.range(1) ? QStringLiteral("error") : QString());
    QList<QString> frames;
    for (int i = 0; i < 64; ++i)
        frames << frame(i * perFrame, perFrame, true);
    for (int i = 0; i * perFrame < LogLineModel::capacity; ++i) {
        receive(scene.pane, frames[i % 64]);
        scene.frameDone();
    }
    qint64 lines = 0;
    int next = 0;
    for (auto _ : state) {
        receive(scene.pane, frames[next++ % 64]);
        scene.frameDone();
        lines += perFrame;
    }
    state.SetItemsProcessed(lines);
}

// A burst of 50,000 lines in 500-line frames arriving as fast as the socket delivers them: the
// longest frame (decode, ring, filter, view and one paint) and the memory once it is over.
void BM_Burst(benchmark::State& state)
{
    QList<QString> frames;
    for (int i = 0; i < 100; ++i)
        frames << frame(i * 500, 500, true);
    double longest = 0;
    qint64 rssAfter = 0;
    qint64 rssGrowth = 0;
    for (auto _ : state) {
        Scene scene(true, QString());
        // A first burst fills the ring; the second shows whether anything grows past its bound.
        for (const QString& f : frames) {
            receive(scene.pane, f);
            scene.frameDone();
        }
        const qint64 before = residentBytes();
        QElapsedTimer clock;
        for (const QString& f : frames) {
            clock.start();
            receive(scene.pane, f);
            scene.frameDone();
            longest = std::max(longest, clock.nsecsElapsed() / 1e6);
        }
        rssAfter = residentBytes();
        rssGrowth = rssAfter - before;
        benchmark::DoNotOptimize(scene.pane.model()->rowCount());
        state.counters["rows"] = scene.pane.model()->rowCount();
        state.counters["text_MB"] = scene.pane.model()->textBytes() / 1e6;
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["rss_MB"] = rssAfter / 1e6;
    state.counters["rss_growth_MB"] = rssGrowth / 1e6;
    state.SetItemsProcessed(state.iterations() * 100000);
}

} // namespace

BENCHMARK(BM_Ingest)->Args({1, 0})->Args({50, 0})->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Burst)->Unit(benchmark::kMillisecond)->Iterations(3);
