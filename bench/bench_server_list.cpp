// The server list at 5,000 servers: the UI-thread work once the decoded answer is back (first load
// into an empty list, an unchanged refresh, a refresh in which every card changed), each up to the end
// of the event processing that repaints a 1440 x 900 window's grid; one scroll step with its repaint;
// a paint of the whole grid; and, apart, the decoding that runs on the thread pool. Timed regions are
// measured by hand (set-up and copies are left out). Memory per server is a counter of BM_Memory.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNICK_BENCH=ON -DVORNICK_TESTS=OFF
//   cmake --build build/bench --target bench_server_list && taskset -c 0 build/bench/bench/bench_server_list
#include "api/http_reply.h"
#include "features/servers/server_card_delegate.h"
#include "features/servers/server_grid_view.h"
#include "features/servers/server_list_load.h"
#include "features/servers/server_list_model.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

namespace {

constexpr int fleetSize = 5000;

// A fleet as the control plane lists it: mostly online servers that reported `heartbeatAgo` seconds
// ago, some offline, some still waiting for their agent.
HttpReply fleetReply(int count, int heartbeatAgo = 4, double cpuShift = 0)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    nlohmann::ordered_json fleet = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        nlohmann::ordered_json s{{"id", "3f1c2a9e-" + n}, {"name", "worker-" + n + ".eu-west"},
            {"hostname", "worker-" + n + ".eu-west.internal"}, {"os", "linux"}, {"arch", i % 7 ? "amd64" : "arm64"},
            {"agentVersion", "1.8.2"}, {"status", i % 50 == 7 ? "offline" : "online"}};
        if (i % 100 != 3) {
            s["lastHeartbeatAt"] = now.addSecs(-heartbeatAgo - i % 3).toString(Qt::ISODateWithMs).toStdString();
            s["lastResources"] = {{"cpuPercent", (i * 37 % 100) + cpuShift}, {"memPercent", i * 53 % 100},
                {"diskPercent", i * 71 % 100}, {"totalMemoryBytes", 17179869184}, {"totalDiskBytes", 512110190592}};
        }
        s["createdAt"] = "2024-01-01T00:00:00Z";
        fleet.push_back(std::move(s));
    }
    return {200, QByteArray::fromStdString(fleet.dump()), "application/json"};
}

struct Page {
    ServerListModel model;
    ServerGridView view{new ServerCardDelegate(true)};

    Page()
    {
        view.setModel(&model);
        view.resize(1440, 900 - 170); // the window less its app bar and intro
        view.show();
        QCoreApplication::processEvents();
    }
    void paint()
    {
        QPixmap shot = view.viewport()->grab();
        benchmark::DoNotOptimize(shot);
    }
};

void BM_Decode(benchmark::State& state)
{
    const HttpReply reply = fleetReply(fleetSize);
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        QList<ServerRow> rows = decodeServerRows(reply, now);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["reply_bytes"] = double(reply.body.size());
}

void BM_FirstLoad(benchmark::State& state)
{
    const QList<ServerRow> rows = decodeServerRows(fleetReply(fleetSize), QDateTime::currentDateTime());
    for (auto _ : state) {
        auto page = std::make_unique<Page>();
        QList<ServerRow> answer = rows;
        answer.detach();
        QElapsedTimer timer;
        timer.start();
        page->model.apply(std::move(answer));
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// The same fleet again (the texts of every card unchanged): nothing is signalled, nothing painted.
void BM_UnchangedRefresh(benchmark::State& state)
{
    const HttpReply reply = fleetReply(fleetSize, 30);
    const QDateTime now = QDateTime::currentDateTime();
    Page page;
    page.model.apply(decodeServerRows(reply, now));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QList<ServerRow> answer = decodeServerRows(reply, now);
        QElapsedTimer timer;
        timer.start();
        page.model.apply(std::move(answer));
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// Every server reported anew and every usage moved: each card changes; the window repaints once.
void BM_ChangedRefresh(benchmark::State& state)
{
    const QList<ServerRow> a = decodeServerRows(fleetReply(fleetSize, 30, 0), QDateTime::currentDateTime());
    const QList<ServerRow> b = decodeServerRows(fleetReply(fleetSize, 70, 0.5), QDateTime::currentDateTime());
    Page page;
    page.model.apply(a);
    QCoreApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        QList<ServerRow> answer = (flip = !flip) ? b : a;
        answer.detach();
        QElapsedTimer timer;
        timer.start();
        page.model.apply(std::move(answer));
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// One wheel step (three lines) down the grid, repainted as the window would.
void BM_ScrollStep(benchmark::State& state)
{
    Page page;
    page.model.apply(decodeServerRows(fleetReply(fleetSize), QDateTime::currentDateTime()));
    QCoreApplication::processEvents();
    QScrollBar* bar = page.view.verticalScrollBar();
    const int step = 3 * bar->singleStep();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["content_px"] = double(bar->maximum() + bar->pageStep());
}

// A paint of the whole visible grid (about 12 cards), as after a jump or an expose.
void BM_PaintViewport(benchmark::State& state)
{
    Page page;
    page.model.apply(decodeServerRows(fleetReply(fleetSize), QDateTime::currentDateTime()));
    QCoreApplication::processEvents();
    for (auto _ : state)
        page.paint();
}

// Heap kept per server by the list: the records, their card views and the model's index (the view's
// cost follows the window, not the fleet).
void BM_Memory(benchmark::State& state)
{
    const HttpReply reply = fleetReply(fleetSize);
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto model = std::make_unique<ServerListModel>();
        model->apply(decodeServerRows(reply, QDateTime::currentDateTime()));
        const size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_server"] = double(after - before) / fleetSize;
    }
}

} // namespace

BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ChangedRefresh)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);
