// The Containers page as the panel shows it, at fleet scale: the real ContainerListScreen in its page
// navigator at 1440×900, its table with the real row settings, polling the demo control plane (started
// here as its own process with --large-fleet=N, so serving the answers costs this process nothing and
// the answers change the way the demo's do: status texts age with the clock). Every figure is the
// longest block of the GUI thread, measured as the panel's own stall was: the longest gap between the
// ticks of a 1 ms timer on the GUI thread, minus its interval.
//
//   PageRuns   the page opened, then six polls on its own, each answer 2-3 s late (the demo answers
//              late), all of it repeated 20 times: the memory given back after each answer included.
//              One line per run on stderr; the worst of each poll, mean and worst over every poll
//   IdleLoop   the control for PageRuns: the same windows metered with no page and no control plane,
//              what this machine alone does to a sleeping GUI thread (a virtual machine can wake it late)
//   PollTick   one 10 s poll, from the tick until the next one is due (answers, diff, paint)
//   PollTickHidden the same with another module shown (the page hidden, still polling)
//   ScrollStep one wheel step over the table, painted
//   Search     five words typed a key at a time and cleared, each answer waited for and drawn
//
// Resident memory (VmRSS) after the ticks is reported as rss_mib.
//   taskset -c 6,7 build/bench/bench/bench_container_page --benchmark_filter=PageRuns
#include "api/api_client.h"
#include "features/containers/container_list_screen.h"
#include "features/containers/container_table.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "gui_block_meter.h"
#include "resident_memory.h"
#include "widgets/page_navigator.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// The most of any such gap spent in events, in milliseconds: the thread held by the panel's own work (or
// a lock it waited on), without the time its loop slept past the tick.
double busyMs()
{
    return double(std::max(MeteredApplication::longestHeldNs(), MeteredApplication::longestBlockNs())) / 1e6;
}

// The demo control plane with `size` containers, in a process of its own, and a client of it. With
// `late`, every answer comes 2-3 s after its request, as a control plane that asks its servers first.
struct Demo {
    QProcess process;
    std::unique_ptr<ApiClient> client;

    Demo(int size, bool late)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        process.setProgram(QStringLiteral(VORNICK_DEMO_CONTROL_PLANE));
        QStringList arguments{
            QStringLiteral("--port"), QString::number(port), QStringLiteral("--large-fleet=%1").arg(size)};
        if (late)
            arguments.append(QStringLiteral("--answer-delay=2000-3000"));
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A control plane runs elsewhere: here it yields the benchmark's cores to the panel.
        process.setChildProcessModifier([] { setpriority(PRIO_PROCESS, 0, 19); });
        process.start();
        if (!runUntil([&] { return process.readAllStandardOutput().contains("listening"); }, 60000))
            qFatal("the demo control plane did not start");
        client = std::make_unique<ApiClient>(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    ~Demo()
    {
        client.reset();
        process.kill();
        process.waitForFinished();
    }
};

// The page opened in its navigator at 1440×900, with its first answer drawn.
struct OpenPage {
    std::unique_ptr<PageNavigator> navigator;
    ContainerListScreen* screen = nullptr;

    // With `ownPoll` false the page's 10 s timer is stopped: the caller runs the ticks.
    OpenPage(ApiClient* client, int size, bool ownPoll)
    {
        screen = new ContainerListScreen(client, true);
        navigator = std::make_unique<PageNavigator>(screen);
        navigator->resize(1440, 900);
        navigator->show();
        if (!ownPoll)
            for (QTimer* t : screen->findChildren<QTimer*>())
                if (t->interval() == 10000)
                    t->stop();
        // The demo's own containers come on top of the large fleet's.
        if (!runUntil([&] { return screen->model()->containerCount() >= size && !screen->loading(); }, 120000))
            qFatal("the first answer did not arrive");
    }
    ContainerTreeView* view() const { return screen->table()->view(); }
};

// The page and its demo, shared by the cases of one size that run the ticks themselves.
struct Page {
    Demo demo;
    OpenPage open;
    ContainerListScreen* screen = nullptr;
    int size = 0;

    explicit Page(int fleetSize)
        : demo(fleetSize, false)
        , open(demo.client.get(), fleetSize, false)
        , screen(open.screen)
        , size(fleetSize)
    {
        spin(1500);
    }
    ContainerTreeView* view() const { return open.view(); }
    PageNavigator* navigator() const { return open.navigator.get(); }
};

Page* current = nullptr;

// Run one size at a time (--benchmark_filter=/5000): a new size replaces the page and its demo.
Page& page(int size)
{
    if (current && current->size == size)
        return *current;
    delete current;
    current = new Page(size);
    // The last page's widgets outlive the benchmarks; its demo must not outlive the process.
    static const bool cleanup = [] {
        qAddPostRoutine([] {
            if (current)
                current->demo.process.kill();
        });
        return true;
    }();
    Q_UNUSED(cleanup);
    return *current;
}

void BM_PollTick(benchmark::State& state)
{
    Page& p = page(int(state.range(0)));
    for (auto _ : state) {
        MeteredApplication::resetMeter();
        QMetaObject::invokeMethod(p.screen, &ContainerListScreen::onPollTick, Qt::QueuedConnection);
        spin(10000);
        record(state, heldMs());
    }
    state.counters["rss_mib"] = double(residentBytes()) / 1048576.0;
    state.counters["rows"] = p.screen->model()->containerCount();
}
BENCHMARK(BM_PollTick)
    ->Arg(5000)
    ->Arg(20000)
    ->ArgName("containers")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The rows shown, by identity: a row that changed is a new row (rows never change in place).
std::vector<const void*> shownRows(const ContainerTableModel& model)
{
    std::vector<const void*> rows;
    for (int g = 0; g < model.groupCount(); ++g)
        for (const auto& r : model.group(g).rows)
            rows.push_back(r.get());
    return rows;
}

// The share of rows an answer changed, in percent.
double changedPercent(const std::vector<const void*>& before, const std::vector<const void*>& after)
{
    if (before.size() != after.size() || after.empty())
        return 100.0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        changed += before[i] != after[i];
    return 100.0 * double(changed) / double(after.size());
}

// What the panel met (see the issue this reproduces): the page opened, then polls whose answers come
// 2-3 s late and whole, with what follows each answer on the fleet thread (the previous answer let go
// of, memory given back) inside the poll's window. One iteration is one run: the page opened, its first
// answer drawn, six polls, the page closed. A poll's window runs from its tick until its answer is
// drawn and 1.5 s more. The iteration's time is the run's worst poll.
void BM_PageRuns(benchmark::State& state)
{
    const int size = int(state.range(0));
    constexpr int pollsPerRun = 6;
    // Another case's page would poll beside this one.
    delete current;
    current = nullptr;
    Demo demo(size, true);
    double pollSum = 0, worstPoll = 0, worstOpen = 0, churnSum = 0, worstBusy = 0;
    int polls = 0, over = 0, busyOver = 0, run = 0;
    for (auto _ : state) {
        MeteredApplication::resetMeter();
        OpenPage page(demo.client.get(), size, false);
        spin(1000);
        const double open = heldMs();
        worstOpen = std::max(worstOpen, open);
        double runWorst = 0;
        QString line, busyLine;
        for (int i = 0; i < pollsPerRun; ++i) {
            runUntil([&] { return !page.screen->loading(); }, 60000);
            const std::vector<const void*> before = shownRows(*page.screen->model());
            bool ticked = false;
            MeteredApplication::resetMeter();
            QMetaObject::invokeMethod(
                page.screen,
                [&] {
                    page.screen->onPollTick();
                    ticked = true;
                },
                Qt::QueuedConnection);
            if (!runUntil([&] { return ticked && !page.screen->loading(); }, 60000))
                qFatal("a poll did not end");
            spin(1500);
            const double held = heldMs();
            const double busy = busyMs();
            worstBusy = std::max(worstBusy, busy);
            busyOver += busy > 16.0;
            busyLine += QStringLiteral(" %1").arg(busy, 0, 'f', 1);
            const double churn = changedPercent(before, shownRows(*page.screen->model()));
            runWorst = std::max(runWorst, held);
            pollSum += held;
            churnSum += churn;
            ++polls;
            over += held > 16.0;
            line += QStringLiteral(" %1").arg(held, 0, 'f', 1);
        }
        worstPoll = std::max(worstPoll, runWorst);
        record(state, runWorst);
        // What the allocator holds: in use, and freed but kept (not given back to the system).
        const struct mallinfo2 heap = mallinfo2();
        std::fprintf(stderr,
            "run %2d: open %.1f ms, polls%s ms (worst %.1f), in events%s ms, VmRSS %.1f MiB (heap in use %.1f, "
            "kept %.1f)\n",
            ++run, open, qPrintable(line), runWorst, qPrintable(busyLine), double(residentBytes()) / 1048576.0,
            double(heap.uordblks + heap.hblkhd) / 1048576.0, double(heap.fordblks) / 1048576.0);
    }
    state.counters["mean_poll_ms"] = pollSum / std::max(polls, 1);
    state.counters["worst_poll_ms"] = worstPoll;
    state.counters["polls_over_16ms"] = over;
    state.counters["worst_in_events_ms"] = worstBusy;
    state.counters["polls_in_events_over_16ms"] = busyOver;
    state.counters["worst_open_ms"] = worstOpen;
    state.counters["churn_pct"] = churnSum / std::max(polls, 1);
    state.counters["rss_mib"] = double(residentBytes()) / 1048576.0;
}
BENCHMARK(BM_PageRuns)
    ->Arg(20000)
    ->ArgName("containers")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// PageRuns' windows (six of about four seconds per run) with nothing in them but the meter's own timer.
void BM_IdleLoop(benchmark::State& state)
{
    delete current;
    current = nullptr;
    double worst = 0;
    int over = 0;
    for (auto _ : state) {
        double runWorst = 0;
        for (int i = 0; i < 6; ++i) {
            MeteredApplication::resetMeter();
            spin(4000);
            const double held = heldMs();
            runWorst = std::max(runWorst, held);
            over += held > 16.0;
        }
        worst = std::max(worst, runWorst);
        record(state, runWorst);
    }
    state.counters["worst_window_ms"] = worst;
    state.counters["windows_over_16ms"] = over;
}
BENCHMARK(BM_IdleLoop)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same tick while another module is shown: the page is hidden and keeps polling.
void BM_PollTickHidden(benchmark::State& state)
{
    Page& p = page(int(state.range(0)));
    p.navigator()->hide();
    for (auto _ : state) {
        MeteredApplication::resetMeter();
        QMetaObject::invokeMethod(p.screen, &ContainerListScreen::onPollTick, Qt::QueuedConnection);
        spin(10000);
        record(state, heldMs());
    }
    p.navigator()->show();
    spin(1000);
}
BENCHMARK(BM_PollTickHidden)
    ->Arg(5000)
    ->Arg(20000)
    ->ArgName("containers")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    Page& p = page(int(state.range(0)));
    QWidget* viewport = p.view()->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    int direction = -1;
    int steps = 0;
    for (auto _ : state) {
        // Down a few hundred rows, then back up.
        if (++steps % 200 == 0)
            direction = -direction;
        MeteredApplication::resetMeter();
        QCoreApplication::postEvent(viewport,
            new QWheelEvent(at, viewport->mapToGlobal(at), {}, QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false));
        // The step and its paint, between the meter's ticks.
        spin(20);
        record(state, heldMs());
    }
}
BENCHMARK(BM_ScrollStep)
    ->Arg(5000)
    ->Arg(20000)
    ->ArgName("containers")
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// A key as the window system delivers it: posted, so that its handling runs in the metered loop.
void typeKey(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// Five words typed at 10 keys a second, each answer waited for, then the field cleared: the figure is the
// longest block over the whole of it, keystrokes, answers and paints.
void BM_Search(benchmark::State& state)
{
    Page& p = page(int(state.range(0)));
    QLineEdit* search = p.screen->searchField();
    search->setFocus();
    const QStringList words{QStringLiteral("backend"), QStringLiteral("frontend-1"), QStringLiteral("ci-2"),
        QStringLiteral("gpu-19"), QStringLiteral("storage-3")};
    for (auto _ : state) {
        MeteredApplication::resetMeter();
        for (const QString& word : words) {
            for (const QChar ch : word) {
                typeKey(search, ch.unicode(), QString(ch));
                spin(100);
            }
            // The debounced request and its answer.
            spin(1500);
            typeKey(search, Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier);
            typeKey(search, Qt::Key_Backspace, QString());
            spin(1500);
        }
        record(state, heldMs());
    }
}
BENCHMARK(BM_Search)
    ->Arg(5000)
    ->Arg(20000)
    ->ArgName("containers")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
