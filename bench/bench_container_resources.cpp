// The Resources tab of a container with full series (10,000 values each): the cost of applying one live
// frame of a server with 40 running containers (this one last), with and without painting the tab, and of
// a frame that does not carry the container.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNICK_BENCH=ON -DVORNICK_TESTS=OFF
//   cmake --build build/bench --target bench_container_resources && build/bench/bench/bench_container_resources
#include "api/api_client.h"
#include "features/containers/container_resources_screen.h"
#include "models/json.h"

#include <QChartView>
#include <QCoreApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int runningContainers = 40;

std::string id(const char* prefix, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i).toStdString();
}

// A server frame; the container "target" comes last unless `withTarget` is false.
QString frame(int tick, bool withTarget)
{
    Json stats = Json::array();
    for (int i = 0; i < runningContainers; ++i) {
        const bool target = i == runningContainers - 1;
        if (target && !withTarget)
            break;
        const double x = tick / 30.0 + i;
        stats.push_back(
            {{"containerId", target ? std::string("target") : id("c", i)}, {"recordedAt", "2026-12-15T00:00:00.000Z"},
                {"cpuPercent", 60 + 50 * std::sin(x)}, {"memUsageBytes", 300000000 + i}, {"memLimitBytes", 536870912},
                {"memPercent", 55 + 10 * std::sin(x / 3)}, {"netRxBytes", 1000000LL * tick},
                {"netTxBytes", 500000LL * tick}, {"blockReadBytes", 4096}, {"blockWriteBytes", 2048}, {"pids", 12}});
    }
    Json containers = Json::array();
    for (int i = 0; i < runningContainers; ++i)
        containers.push_back(
            {{"containerId", id("c", i)}, {"name", id("svc-", i)}, {"state", "running"}, {"status", "Up 2 hours"},
                {"ports", Json::array()}, {"networks", Json::array()}, {"mounts", Json::array()}});
    const Json update{{"resources", {{"cpuPercent", 40}, {"memPercent", 50}, {"diskPercent", 30}}},
        {"containers", containers}, {"containerStats", stats}, {"updatedAt", "2026-12-15T00:00:00.000Z"}};
    return QString::fromStdString(update.dump());
}

struct Tab {
    // Nothing listens there: the stored samples and the stream fail, as with a control plane gone away.
    ApiClient client{QStringLiteral("http://127.0.0.1:9")};
    ContainerResourcesScreen tab{&client, "s1", "target", "running", nullptr, {}};

    Tab()
    {
        tab.resize(1100, 800);
        tab.show();
        QCoreApplication::processEvents();
        for (int i = 0; i < ContainerResourcesScreen::maxSeriesLength; ++i)
            tab.applyFrame(frame(i, true));
        // The grab must paint the new state, not the first frame of a chart transition.
        for (QChartView* view : tab.findChildren<QChartView*>())
            view->chart()->setAnimationOptions(QChart::NoAnimation);
        QCoreApplication::processEvents();
    }
};

// One tab for every benchmark: filling its series takes 10,000 frames. It is never deleted, so that it
// does not outlive the application in a static destructor.
Tab& tab()
{
    static Tab* t = new Tab;
    return *t;
}

void applyFrame(benchmark::State& state, bool paint)
{
    Tab& t = tab();
    const QString message = frame(7, true);
    for (auto _ : state) {
        t.tab.applyFrame(message);
        if (paint) {
            QPixmap shot = t.tab.grab();
            benchmark::DoNotOptimize(shot);
        }
    }
    state.counters["values_per_series"] = double(t.tab.cpuSeries().size());
}

void BM_ApplyFrame(benchmark::State& state)
{
    applyFrame(state, false);
}

void BM_ApplyFrameAndPaint(benchmark::State& state)
{
    applyFrame(state, true);
}

// A frame without the container: decoded up to the end of its stats, nothing redrawn.
void BM_FrameWithoutTheContainer(benchmark::State& state)
{
    Tab& t = tab();
    const QString message = frame(7, false);
    for (auto _ : state)
        t.tab.applyFrame(message);
}

} // namespace

BENCHMARK(BM_ApplyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyFrameAndPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutTheContainer)->Unit(benchmark::kMicrosecond);
