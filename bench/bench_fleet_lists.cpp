// The fleet-wide lists as the panel shows them: the real Servers, Images, Volumes and Networks pages
// in a page navigator at the module area of a 1440 x 900 window, loading through the real ApiClient
// from a control plane that answers from a thread of its own (so writing an answer costs the GUI
// thread nothing). Each answer changes as the demo's do: every server reports a new heartbeat and new
// usage on each poll; 1 % of the images, volumes and networks change between reloads.
//
// The figure is the longest event the GUI thread dispatched (see support/gui_block_meter.h), and apart
// the longest gap between ticks of a 1 ms timer, during
//   - a tick: the page's poll (servers) or reload (the others), from its start until the answer is
//     applied and painted;
//   - a scroll step: one wheel notch over the list, with its repaint;
//   - a keystroke: one character typed into the page's search, or one backspace, with the relayout.
// The goal is at most 16 ms each at 20,000 rows. The argument is the number of rows.
//   cmake --build build/bench --target bench_fleet_lists && build/bench/bench/bench_fleet_lists
#include "api/api_client.h"
#include "features/images/image_list_screen.h"
#include "features/images/image_table_model.h"
#include "features/networks/network_list_screen.h"
#include "features/networks/network_table_model.h"
#include "features/servers/server_grid_view.h"
#include "features/servers/server_list_model.h"
#include "features/servers/server_list_screen.h"
#include "features/volumes/volume_list_screen.h"
#include "features/volumes/volume_table_model.h"
#include "gui_block_meter.h"
#include "threaded_control_plane.h"
#include "widgets/page_navigator.h"
#include "widgets/table_frame.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>

namespace {

using BJson = nlohmann::ordered_json;

constexpr int serverCount = 25; // the servers the images, volumes and networks are spread over

std::string iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// Servers: online ones report every few seconds with smoothly moving usage, some are offline, some
// never reported.
QByteArray serversAnswer(int count, int tick)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    BJson list = BJson::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        BJson s{{"id", "3f1c2a9e-" + n}, {"name", "worker-" + n + ".eu-west"},
            {"hostname", "worker-" + n + ".eu-west.internal"}, {"os", "linux"}, {"arch", i % 7 ? "amd64" : "arm64"},
            {"agentVersion", "1.8.2"}, {"status", i % 50 == 7 ? "offline" : "online"}};
        if (i % 100 != 3) {
            const double t = tick + i * 0.37;
            s["lastHeartbeatAt"] = iso(now - (4 + i % 3) * 1000);
            s["lastResources"] = {{"cpuPercent", 35 + 12 * std::sin(t / 7)}, {"memPercent", 55 + 5 * std::sin(t)},
                {"diskPercent", 40 + 0.2 * std::sin(t / 30)}, {"totalMemoryBytes", 17179869184LL},
                {"totalDiskBytes", 512110190592LL}};
        }
        s["createdAt"] = "2024-01-01T00:00:00Z";
        list.push_back(std::move(s));
    }
    return QByteArray::fromStdString(list.dump());
}

// Whether row `i` is among the 1 % that changed at `tick`.
bool changedAt(int i, int tick)
{
    return i % 100 == tick % 100;
}

QByteArray serverNames()
{
    BJson list = BJson::array();
    for (int i = 0; i < serverCount; ++i)
        list.push_back({{"id", "srv-" + std::to_string(i)}, {"name", "node-" + std::to_string(i)},
            {"hostname", "node-" + std::to_string(i)}, {"os", "linux"}, {"arch", "amd64"}, {"agentVersion", "1.8.2"},
            {"status", "online"}, {"createdAt", "2024-01-01T00:00:00Z"}});
    return QByteArray::fromStdString(list.dump());
}

QByteArray imagesAnswer(int count, int tick)
{
    BJson list = BJson::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        BJson tags = BJson::array();
        if (i % 9)
            tags.push_back("registry.example.com/team/app-" + n + ":1." + std::to_string(i % 30));
        if (i % 4 == 0)
            tags.push_back("registry.example.com/team/app-" + n + ":latest");
        const std::string id = "sha256:" + std::string(52, char('a' + i % 6)) + std::to_string(100000000 + i);
        list.push_back({{"serverId", "srv-" + std::to_string(i % serverCount)},
            {"serverName", "node-" + std::to_string(i % serverCount)}, {"id", id}, {"repoTags", tags},
            {"sizeBytes", 1048576LL * (20 + i % 900)}, {"createdUnix", 1714564800 + i}, {"dangling", tags.empty()},
            {"containersCount", i % 3 + (changedAt(i, tick) ? tick : 0)}});
    }
    return QByteArray::fromStdString(list.dump());
}

QByteArray volumesAnswer(int count, int tick)
{
    BJson list = BJson::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        BJson users = BJson::array();
        for (int u = 0; u < i % 3; ++u)
            users.push_back(std::string(60, char('a' + (i + u) % 6)) + std::to_string(1000 + u));
        list.push_back({{"serverId", "srv-" + std::to_string(i % serverCount)},
            {"serverName", "node-" + std::to_string(i % serverCount)}, {"name", (i % 7 ? "data-" : "cache-") + n},
            {"driver", "local"}, {"mountpoint", "/var/lib/docker/volumes/data-" + n + "/_data"},
            {"labels", {{"com.docker.compose.project", "stack-" + std::to_string(i % 40)}}},
            {"sizeBytes", 1024LL * i + (changedAt(i, tick) ? tick : 0)}, {"inUseBy", users},
            {"orphaned", users.empty()}, {"createdUnix", 1714564800 + i}});
    }
    return QByteArray::fromStdString(list.dump());
}

QByteArray networksAnswer(int count, int tick)
{
    BJson list = BJson::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        BJson containers = BJson::array();
        for (int c = 0; c < i % 3 + (changedAt(i, tick) ? tick % 2 : 0); ++c)
            containers.push_back(std::string(60, char('a' + (i + c) % 6)) + std::to_string(1000 + c));
        list.push_back({{"serverId", "srv-" + std::to_string(i % serverCount)},
            {"serverName", "node-" + std::to_string(i % serverCount)},
            {"id", std::string(56, char('a' + i % 6)) + std::to_string(100000000 + i)}, {"name", "net-" + n},
            {"driver", i % 5 ? "bridge" : "overlay"}, {"scope", i % 5 ? "local" : "swarm"}, {"internal", i % 9 == 0},
            {"labels", BJson::object()}, {"containerIds", containers}});
    }
    return QByteArray::fromStdString(list.dump());
}

enum class List { Servers, Images, Volumes, Networks };

// One page of the panel, loaded, with the control plane that feeds it.
class Page {
public:
    Page(List list, int rows)
        : list_(list)
        , plane_([this, rows](const HttpRequest& request) { return answer(request, rows); })
        , client_(plane_.baseUrl())
    {
        switch (list) {
        case List::Servers: {
            auto* s = new ServerListScreen(&client_, true);
            bind(
                s, s->grid(), nullptr, s->model(), [s] { return s->loading(); }, [s] { s->onRefreshTick(); });
            break;
        }
        case List::Images:
            bindList(new ImageListScreen(&client_, true));
            break;
        case List::Volumes:
            bindList(new VolumeListScreen(&client_, true));
            break;
        case List::Networks:
            bindList(new NetworkListScreen(&client_, true));
            break;
        }
        navigator_ = std::make_unique<PageNavigator>(screen_);
        // The module area of a 1440 x 900 window: less the navigation rail and the status bar.
        navigator_->resize(1360, 868);
        navigator_->show();
        if (!runUntil([this, rows] { return !loading_() && model_->rowCount() == rows; }, 120000))
            throw std::runtime_error("the page did not load");
    }

    ~Page()
    {
        navigator_.reset();
        runUntil([] { return true; });
    }

    // The longest GUI-thread event of one poll or reload, in seconds.
    double tick()
    {
        bool started = false;
        MeteredApplication::resetMeter();
        QMetaObject::invokeMethod(
            screen_,
            [this, &started] {
                tick_();
                started = true;
            },
            Qt::QueuedConnection);
        if (!runUntil([&] { return started && !loading_(); }, 120000))
            throw std::runtime_error("the page did not reload");
        return double(MeteredApplication::longestBlockNs()) / 1e9;
    }

    // The longest GUI-thread event of one wheel notch (down, or up at the end), in seconds.
    double scrollStep()
    {
        QScrollBar* bar = view_->verticalScrollBar();
        if (bar->value() >= bar->maximum())
            down_ = false;
        else if (bar->value() <= bar->minimum())
            down_ = true;
        QWidget* viewport = view_->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        MeteredApplication::resetMeter();
        QCoreApplication::postEvent(viewport,
            new QWheelEvent(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, down_ ? -120 : 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false));
        runUntil([] { return true; });
        return double(MeteredApplication::longestBlockNs()) / 1e9;
    }

    bool hasSearch() const { return search_ != nullptr; }

    // The longest GUI-thread event of one key typed into the search: the next character of a search
    // word, or, once it is typed, backspaces back to an empty field. In seconds.
    double keystroke(const QString& word)
    {
        const QString text = search_->text();
        const bool typing = typing_ ? text.size() < word.size() : text.isEmpty();
        typing_ = typing;
        MeteredApplication::resetMeter();
        if (typing) {
            const QString key = word.mid(text.size(), 1);
            QCoreApplication::postEvent(search_, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key));
        } else {
            QCoreApplication::postEvent(search_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
        }
        runUntil([] { return true; });
        return double(MeteredApplication::longestBlockNs()) / 1e9;
    }

    int rowCount() const { return model_->rowCount(); }

private:
    void bind(QWidget* screen, QAbstractItemView* view, QLineEdit* search, QAbstractItemModel* model,
        std::function<bool()> loading, std::function<void()> tick)
    {
        screen_ = screen;
        view_ = view;
        search_ = search;
        model_ = model;
        loading_ = std::move(loading);
        tick_ = std::move(tick);
    }

    // A list page reloads on its tick; its model holds every row, whatever the search leaves.
    template <typename Screen> void bindList(Screen* s)
    {
        bind(
            s, s->table(), s->searchField(), s->model(), [s] { return s->isLoading(); }, [s] { s->refresh(); });
    }

    HttpResponse answer(const HttpRequest& request, int rows)
    {
        const QByteArray path = request.path();
        const int tick = ticks_++;
        if (path == "/api/servers")
            return HttpResponse::text(
                200, list_ == List::Servers ? serversAnswer(rows, tick) : serverNames(), "application/json");
        if (path == "/api/images")
            return HttpResponse::text(200, imagesAnswer(rows, tick), "application/json");
        if (path == "/api/volumes")
            return HttpResponse::text(200, volumesAnswer(rows, tick), "application/json");
        if (path == "/api/networks")
            return HttpResponse::text(200, networksAnswer(rows, tick), "application/json");
        return HttpResponse::text(404, "not found");
    }

    List list_;
    std::atomic<int> ticks_{1};
    ThreadedControlPlane plane_;
    ApiClient client_;
    QWidget* screen_ = nullptr;
    QAbstractItemView* view_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAbstractItemModel* model_ = nullptr;
    std::function<bool()> loading_;
    std::function<void()> tick_;
    std::unique_ptr<PageNavigator> navigator_;
    bool down_ = true;
    bool typing_ = true;
};

const char* nameOf(List list)
{
    switch (list) {
    case List::Servers:
        return "servers";
    case List::Images:
        return "images";
    case List::Volumes:
        return "volumes";
    case List::Networks:
        return "networks";
    }
    return "";
}

// Reports the longest block of each iteration as its time; the worst of all is a counter.
template <typename Step> void measure(benchmark::State& state, List list, Step step)
{
    Page page(list, int(state.range(0)));
    double worst = 0;
    double worstGap = 0;
    for (auto _ : state) {
        const double block = step(page);
        worst = std::max(worst, block);
        worstGap = std::max(worstGap, double(MeteredApplication::longestGapNs()) / 1e9);
        state.SetIterationTime(block);
    }
    state.counters["worst_ms"] = worst * 1e3;
    // The same seen from outside: the longest gap between ticks of a 1 ms timer.
    state.counters["worst_gap_ms"] = worstGap * 1e3;
    state.SetLabel(nameOf(list));
}

void BM_Tick(benchmark::State& state, List list)
{
    measure(state, list, [](Page& page) { return page.tick(); });
}

void BM_ScrollStep(benchmark::State& state, List list)
{
    measure(state, list, [](Page& page) { return page.scrollStep(); });
}

void BM_Keystroke(benchmark::State& state, List list, const char* word)
{
    measure(state, list, [word](Page& page) { return page.keystroke(QString::fromLatin1(word)); });
}

#define FLEET_ARGS ->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime()

BENCHMARK_CAPTURE(BM_Tick, servers, List::Servers) FLEET_ARGS->Iterations(8);
BENCHMARK_CAPTURE(BM_Tick, images, List::Images) FLEET_ARGS->Iterations(8);
BENCHMARK_CAPTURE(BM_Tick, volumes, List::Volumes) FLEET_ARGS->Iterations(8);
BENCHMARK_CAPTURE(BM_Tick, networks, List::Networks) FLEET_ARGS->Iterations(8);
BENCHMARK_CAPTURE(BM_ScrollStep, servers, List::Servers) FLEET_ARGS->Iterations(60);
BENCHMARK_CAPTURE(BM_ScrollStep, images, List::Images) FLEET_ARGS->Iterations(60);
BENCHMARK_CAPTURE(BM_ScrollStep, volumes, List::Volumes) FLEET_ARGS->Iterations(60);
BENCHMARK_CAPTURE(BM_ScrollStep, networks, List::Networks) FLEET_ARGS->Iterations(60);
BENCHMARK_CAPTURE(BM_Keystroke, images, List::Images, "app-12") FLEET_ARGS->Iterations(24);
BENCHMARK_CAPTURE(BM_Keystroke, volumes, List::Volumes, "data-12") FLEET_ARGS->Iterations(24);

} // namespace
