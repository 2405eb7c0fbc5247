// What guarding presses costs on the Containers page at fleet scale: the real ContainerListScreen in its
// page navigator, its list from the demo control plane (its own process, --large-fleet=N), shown as
// cards at 560×700 and as a table at 1440×900. Figures are the longest block of the GUI thread (the
// longest gap between the ticks of a 1 ms timer, or the longest event), as in bench_container_page.
//
//   EnterSelection  selection mode turned on and off again (the bulk bar's room kept at the bottom)
//   Tick            the first row ticked and unticked by a click, the bulk bar showing and going: the
//                   row must not move (moved_px) and the list must not shrink under it (viewport_px)
//   EventBurst      mouse moves over the list and a button, and key presses, sent one by one: the time
//                   per event with the application's press filters, and with them taken off
//
//   build/bench/bench/bench_press_guard --benchmark_filter=Tick
#include "api/api_client.h"
#include "features/containers/container_card_list.h"
#include "features/containers/container_list_header.h"
#include "features/containers/container_list_screen.h"
#include "features/containers/container_table.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "gui_block_meter.h"
#include "widgets/app_bar.h"
#include "widgets/page_navigator.h"
#include "widgets/press_guard.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <sys/resource.h>

namespace {

// The demo control plane with `size` containers in a process of its own, and the page on it, shown at
// `width` with its first answer drawn and its poll stopped.
struct Page {
    QProcess process;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<PageNavigator> navigator;
    ContainerListScreen* screen = nullptr;
    int size = 0;
    int width = 0;

    Page(int fleetSize, int pageWidth)
        : size(fleetSize)
        , width(pageWidth)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        process.setProgram(QStringLiteral(VORNICK_DEMO_CONTROL_PLANE));
        process.setArguments(
            {QStringLiteral("--port"), QString::number(port), QStringLiteral("--large-fleet=%1").arg(size)});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setChildProcessModifier([] { setpriority(PRIO_PROCESS, 0, 19); });
        process.start();
        if (!runUntil([&] { return process.readAllStandardOutput().contains("listening"); }, 60000))
            qFatal("the demo control plane did not start");
        client = std::make_unique<ApiClient>(QStringLiteral("http://127.0.0.1:%1").arg(port));
        screen = new ContainerListScreen(client.get(), true);
        navigator = std::make_unique<PageNavigator>(screen);
        navigator->resize(width, width < 720 ? 700 : 900);
        navigator->show();
        for (QTimer* t : screen->findChildren<QTimer*>())
            if (t->interval() == 10000)
                t->stop();
        if (!runUntil([&] { return screen->model()->containerCount() >= size && !screen->loading(); }, 120000))
            qFatal("the first answer did not arrive");
        spin(1000);
    }
    ~Page()
    {
        navigator.reset();
        client.reset();
        process.kill();
        process.waitForFinished();
    }
    ContainerTreeView* view() const
    {
        return screen->body()->currentWidget() == screen->cards() ? screen->cards()->view() : screen->table()->view();
    }
};

std::unique_ptr<Page> current;

Page& page(int size, int width)
{
    if (!current || current->size != size || current->width != width) {
        current.reset();
        current = std::make_unique<Page>(size, width);
    }
    // The last page's widgets outlive the benchmarks; its demo must not outlive the process.
    static const bool cleanup = [] {
        qAddPostRoutine([] {
            if (current) {
                current->process.kill();
                current->process.waitForFinished();
                (void)current.release();
            }
        });
        return true;
    }();
    Q_UNUSED(cleanup);
    return *current;
}

// A click as the window system delivers it: posted, so that its handling runs in the metered loop.
void postClick(QWidget* w, QPoint at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

void BM_EnterSelection(benchmark::State& state)
{
    Page& p = page(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        MeteredApplication::resetMeter();
        QMetaObject::invokeMethod(p.screen, &ContainerListScreen::toggleSelectionMode, Qt::QueuedConnection);
        spin(60);
        double held = heldMs();
        MeteredApplication::resetMeter();
        QMetaObject::invokeMethod(p.screen, &ContainerListScreen::toggleSelectionMode, Qt::QueuedConnection);
        spin(60);
        held = std::max(held, heldMs());
        record(state, held);
    }
    state.counters["rows"] = p.screen->model()->containerCount();
}
BENCHMARK(BM_EnterSelection)
    ->ArgsProduct({{20000}, {560, 1440}})
    ->ArgNames({"containers", "width"})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The first row in view, in the list's own order.
QModelIndex firstRow(ContainerTreeView* view)
{
    for (QModelIndex index = view->indexAt(QPoint(40, 4)); index.isValid(); index = view->indexBelow(index))
        if (index.parent().isValid() || !view->model()->hasChildren(index))
            return index;
    return {};
}

void BM_Tick(benchmark::State& state)
{
    Page& p = page(int(state.range(0)), int(state.range(1)));
    if (!p.screen->selectionMode())
        p.screen->toggleSelectionMode();
    spin(200);
    ContainerTreeView* view = p.view();
    const QModelIndex row = firstRow(view);
    const QRect rect = view->visualRect(row);
    // The check box leads the row (the table's first column, the card's left edge).
    const QPoint at(view->visualRect(row.siblingAtColumn(0)).left() + 20, rect.center().y());
    const int viewportHeight = view->viewport()->height();
    double moved = 0, shrunk = 0;
    for (auto _ : state) {
        const qsizetype before = p.screen->selectedKeys().size();
        MeteredApplication::resetMeter();
        postClick(view->viewport(), at);
        spin(60);
        record(state, heldMs());
        if (p.screen->selectedKeys().size() == before)
            qFatal("the click ticked nothing");
        moved = std::max(moved, double(std::abs(view->visualRect(row).top() - rect.top())));
        shrunk = std::max(shrunk, double(viewportHeight - view->viewport()->height()));
        // The next click comes after the double-click interval, as a user's would.
        spin(QApplication::doubleClickInterval());
    }
    state.counters["moved_px"] = moved;
    state.counters["viewport_px"] = shrunk;
    p.screen->toggleSelectionMode();
    spin(100);
}
BENCHMARK(BM_Tick)
    ->ArgsProduct({{20000}, {560, 1440}})
    ->ArgNames({"containers", "width"})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The application's press filters: the one that ignores a press where a control went away while held
// (or beneath a window a click closed), and the press guard of `button`.
void setFilters(QPushButton* button, bool on)
{
    static QObject* const closed = qApp->findChild<QObject*>(QStringLiteral("pressPlaces"), Qt::FindDirectChildrenOnly);
    if (!closed)
        qFatal("no application press filter");
    PressGuard* guard = PressGuard::of(button);
    qApp->removeEventFilter(closed);
    button->removeEventFilter(guard);
    if (on) {
        qApp->installEventFilter(closed);
        button->installEventFilter(guard);
    }
}

void BM_EventBurst(benchmark::State& state)
{
    Page& p = page(20000, 560);
    const bool filters = state.range(0) != 0;
    QWidget* viewport = p.view()->viewport();
    QPushButton* select = nullptr;
    for (QPushButton* b : p.screen->appBar()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Select") && b->isVisible())
            select = b;
    if (!select)
        qFatal("no Select button");
    setFilters(select, filters);
    p.view()->setFocus();
    constexpr int moves = 200;
    int64_t events = 0;
    for (auto _ : state) {
        for (int i = 0; i < moves; ++i) {
            const QPointF at(20 + (i * 7) % (viewport->width() - 40), 20 + (i * 13) % (viewport->height() - 40));
            QMouseEvent over(
                QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &over);
            const QPointF on(4 + i % 8, 4);
            QMouseEvent onButton(
                QEvent::MouseMove, on, select->mapToGlobal(on), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(select, &onButton);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            QCoreApplication::sendEvent(p.view(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::sendEvent(p.view(), &release);
        }
        events += 4 * moves;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    setFilters(select, true);
    state.counters["per_event"]
        = benchmark::Counter(double(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventBurst)->Arg(1)->Arg(0)->ArgName("filters")->Unit(benchmark::kMicrosecond);

} // namespace
