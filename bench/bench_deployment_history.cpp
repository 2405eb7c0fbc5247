// The Deploy page's History list at 5,000 deployments, as the panel shows it: the real page in a page
// navigator at the module area of a 560 x 700 window (no rail) and of a 1440 x 900 one (less the rail),
// loading through the real ApiClient from a control plane that answers from a thread of its own. A
// fifth of the deployments have a long name, so that at 560 px their chips go under the name.
//
//   - Layout/<width>: the list laid out anew and painted once at that width (what a reset or a resize
//     asks of it), timed directly;
//   - Resize: the window between 560 and 1440 px and back, the longest GUI-thread event until the list
//     is laid out and painted at its new width (see support/gui_block_meter.h);
//   - Reload/<width>: Refresh with an answer of other deployments, the longest GUI-thread event from the
//     request until the new rows are laid out and painted.
// The goal is at most 16 ms each.
//   cmake --build build/bench --target bench_deployment_history && build/bench/bench/bench_deployment_history
#include "api/api_client.h"
#include "features/deployments/deployment_history_screen.h"
#include "gui_block_meter.h"
#include "models/json.h"
#include "threaded_control_plane.h"
#include "widgets/page_navigator.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using BJson = nlohmann::ordered_json;

constexpr int deploymentCount = 5000;
// The history model's role of a row's deployment id.
constexpr int idRole = Qt::UserRole + 2;

// The module area a window of that width leaves the page.
QSize areaAt(int windowWidth)
{
    return windowWidth < 600 ? QSize(560, 620) : QSize(1360, 868);
}

// The deployments of one answer; `generation` changes every id, so that the list is laid out anew.
QByteArray deploymentsAnswer(int generation)
{
    static const char* phases[] = {"running", "failed", "pending_approval", "building", "stopped"};
    static const char* environments[] = {"production", "staging", "development", "test"};
    static const char* health[] = {"healthy", "degraded", "unhealthy", "unknown"};
    BJson list = BJson::array();
    for (int i = 0; i < deploymentCount; ++i) {
        const std::string n = std::to_string(i);
        const std::string g = std::to_string(generation);
        BJson d{{"id", "dep-" + g + "-" + n}, {"composeFileId", "cf-" + std::to_string(i % 300)},
            {"serverId", "srv-" + std::to_string(i % 25)}, {"phase", phases[i % 5]}, {"healthStatus", health[i % 4]},
            {"currentRevision", i % 11}, {"createdAt", "2026-12-14T21:10:00.123456Z"},
            {"updatedAt", "2026-12-14T21:12:00Z"}, {"serverName", "worker-" + std::to_string(i % 25) + ".eu-west"},
            {"sourceName",
                i % 5 == 0 ? "payments-reconciliation-nightly-batch-" + n : "shop-" + std::to_string(i % 300)},
            {"createdByEmail", "dana@vornick.local"}, {"pendingRequests", i % 7 == 0 ? 2 : 0},
            {"latestGitCommit", i % 3 ? "4f2a9c1e8b7d6a5f4e3d2c1b0a9f8e7d6c5b4a39" : ""},
            {"changeRequest", i % 4 ? "" : "CHG-" + n}};
        if (i % 6)
            d["deployEnvironment"] = environments[i % 4];
        list.push_back(std::move(d));
    }
    return QByteArray::fromStdString(list.dump());
}

class History {
public:
    History()
        : plane_([this](const HttpRequest& request) {
            if (request.path() == "/api/deployments")
                return HttpResponse::text(200, deploymentsAnswer(generation_), "application/json");
            return HttpResponse::text(404, "not found");
        })
        , client_(plane_.baseUrl())
    {
        screen_ = new DeploymentHistoryScreen(&client_, true);
        navigator_ = std::make_unique<PageNavigator>(screen_);
        navigator_->resize(areaAt(1440));
        navigator_->show();
        if (!runUntil([this] { return loaded(); }, 120000))
            throw std::runtime_error("the page did not load");
    }

    ~History()
    {
        navigator_.reset();
        runUntil([] { return true; });
    }

    QListView* list() const { return screen_->list(); }

    void resize(int windowWidth)
    {
        navigator_->resize(areaAt(windowWidth));
        runUntil([] { return true; });
    }

    // Lays the rows out and paints the viewport once, into an image so that the paint really runs.
    void frame()
    {
        list()->doItemsLayout();
        list()->viewport()->render(&canvas_);
    }

    // The longest GUI-thread event of a resize to `windowWidth`, in seconds.
    double resizeTo(int windowWidth)
    {
        MeteredApplication::resetMeter();
        navigator_->resize(areaAt(windowWidth));
        runUntil([] { return true; });
        return double(MeteredApplication::longestBlockNs()) / 1e9;
    }

    // The longest GUI-thread event of a reload whose answer names other deployments, in seconds.
    double reload()
    {
        ++generation_;
        const QString first = QStringLiteral("dep-%1-0").arg(generation_.load());
        MeteredApplication::resetMeter();
        screen_->refresh();
        if (!runUntil([&] { return loaded() && list()->model()->index(0, 0).data(idRole) == first; }, 120000))
            throw std::runtime_error("the page did not reload");
        return double(MeteredApplication::longestBlockNs()) / 1e9;
    }

private:
    bool loaded() const { return list()->isVisible() && list()->model()->rowCount() == deploymentCount; }

    std::atomic<int> generation_{0};
    ThreadedControlPlane plane_;
    ApiClient client_;
    DeploymentHistoryScreen* screen_ = nullptr;
    std::unique_ptr<PageNavigator> navigator_;
    QImage canvas_{1360, 868, QImage::Format_ARGB32_Premultiplied};
};

void BM_Layout(benchmark::State& state)
{
    History h;
    h.resize(int(state.range(0)));
    for (auto _ : state)
        h.frame();
}
BENCHMARK(BM_Layout)->Arg(560)->Arg(1440)->Unit(benchmark::kMillisecond);

// Reports the longest block of each iteration as its time; the worst of all is a counter.
template <typename Step> void measure(benchmark::State& state, Step step)
{
    double worst = 0;
    for (auto _ : state) {
        const double block = step();
        worst = std::max(worst, block);
        state.SetIterationTime(block);
    }
    state.counters["worst_ms"] = worst * 1e3;
}

void BM_Resize(benchmark::State& state)
{
    History h;
    h.resize(1440);
    int to = 560;
    measure(state, [&] {
        const double block = h.resizeTo(to);
        to = to == 560 ? 1440 : 560;
        return block;
    });
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_Reload(benchmark::State& state)
{
    History h;
    h.resize(int(state.range(0)));
    measure(state, [&] { return h.reload(); });
}
BENCHMARK(BM_Reload)->Arg(560)->Arg(1440)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace
