// The build log page under a long build: 100,000 "log" frames of one line each arrive over a real
// WebSocket in bursts of 1,000 (sent from another thread), and the page puts what came into its view
// at most once per frame. Reports the longest event-loop stall while the output streams in (a 1 ms
// timer's longest gap) and what the page holds at the end: the kept lines (bounded at 50,000), their
// characters, the view's document and the growth of the resident memory.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNICK_BENCH=ON -DVORNICK_TESTS=OFF
//   cmake --build build/bench --target bench_build_log && taskset -c 0 build/bench/bench/bench_build_log
#include "api/api_client.h"
#include "features/deployments/build_logs_screen.h"
#include "models/json.h"
#include "resident_memory.h"
#include "stream_sender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QWebSocket>
#include <benchmark/benchmark.h>

namespace {

constexpr int totalLines = 100000;
constexpr int burst = 1000;

// A burst of build output: `burst` "log" frames of one line each from frame `from`, built on the sender's thread.
void sendBurst(QWebSocket* peer, int from)
{
    for (int i = from; i < from + burst; ++i) {
        const Json frame{{"type", "log"}, {"seq", i + 1},
            {"text",
                "#9 " + std::to_string(i + 1) + " compiling module " + std::to_string(i % 977)
                    + " of the search index\n"}};
        peer->sendTextMessage(QString::fromStdString(frame.dump()));
    }
}

void BM_LongBuild(benchmark::State& state)
{
    StreamSender sender;

    double longestStall = 0;
    double seconds = 0;
    qint64 keptLines = 0, heldChars = 0, documentChars = 0, rssGrowth = 0;
    for (auto _ : state) {
        ApiClient client(sender.baseUrl());
        ImageBuild build;
        build.id = QStringLiteral("b1");
        build.deploymentId = QStringLiteral("3f2a9c1e-77b0");
        build.service = QStringLiteral("indexer");
        build.status = QStringLiteral("building");
        const qint64 before = residentBytes();
        auto* page = new BuildLogsScreen(&client, build, true);
        page->resize(1024, 700);
        page->show();
        if (!sender.waitForPeer()) {
            state.SkipWithError("the page did not connect");
            break;
        }

        // The stall monitor: a 1 ms timer on the UI thread; its longest gap is the longest stall.
        QElapsedTimer tick;
        double longest = 0;
        QTimer monitor;
        monitor.setInterval(1);
        QObject::connect(&monitor, &QTimer::timeout, [&] {
            longest = std::max(longest, tick.nsecsElapsed() / 1e6);
            tick.restart();
        });
        QElapsedTimer all;
        all.start();
        tick.start();
        monitor.start();
        for (int from = 0; from < totalLines; from += burst) {
            sender.send([from](QWebSocket* peer) { sendBurst(peer, from); });
            // The next burst follows once this one is on screen (as a build's output comes in steps).
            while (page->stream().lastSeq() < from + burst && all.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Let the view catch up with what arrived.
        QElapsedTimer settle;
        settle.start();
        const QString last = QStringLiteral("#9 100000 compiling module 345 of the search index");
        while (page->logView()->document()->lastBlock().previous().text() != last && settle.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        seconds = all.elapsed() / 1000.0;
        monitor.stop();
        longestStall = std::max(longestStall, longest);
        keptLines = page->stream().log().lineCount();
        heldChars = page->stream().log().heldChars();
        documentChars = page->logView()->document()->characterCount();
        rssGrowth = residentBytes() - before;
        delete page;
        sender.drop();
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["seconds_to_show_100k"] = seconds;
    state.counters["kept_lines"] = double(keptLines);
    state.counters["held_text_MB"] = heldChars * 2 / 1e6;
    state.counters["view_chars_M"] = documentChars / 1e6;
    state.counters["rss_growth_MB"] = rssGrowth / 1e6;
    state.SetItemsProcessed(state.iterations() * totalLines);
}

} // namespace

BENCHMARK(BM_LongBuild)->Unit(benchmark::kMillisecond)->Iterations(2);
