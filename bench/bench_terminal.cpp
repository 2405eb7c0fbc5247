// The terminal from stream message to screen:
// - a 1 MB burst of shell output (text and binary, with colours, CR, tabs and UTF-8) fed to a new
//   TerminalOutputBuffer and synced into the output view with one paint;
// - 1 MiB of far cursor moves (ESC [ 65535 C, x, LF) fed and synced the same way: it must cost about
//   what plain output of the same size costs;
// - 100 MB of output without LF in 1 MB messages, one sync and paint per message, with the memory
//   held afterwards;
// - the terminal screen itself under a 1 MB burst that arrives over a real WebSocket: the longest
//   block of the UI thread (a 1 ms timer's longest gap) and the time until the last line is shown.
//   cmake --build build/bench --target bench_terminal && taskset -c 0 build/bench/bench/bench_terminal
#include "api/api_client.h"
#include "features/containers/container_terminal_screen.h"
#include "features/containers/terminal_output_buffer.h"
#include "features/containers/terminal_output_view.h"
#include "resident_memory.h"
#include "stream_sender.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTimer>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// About `bytes` of coloured shell output with progress bars, tabs and non-ASCII text.
QByteArray shellOutput(qsizetype bytes)
{
    QByteArray out;
    for (int i = 0; out.size() < bytes; ++i) {
        out += "\x1b[36m" + QByteArray::number(i) + "\x1b[0m\tdrwxr-xr-x 2 root root 4096 ";
        out += i % 7 ? QByteArray("config.yaml") : QByteArray("données-été.csv \xE2\x9C\x93");
        out += i % 25 ? QByteArray("\r\n") : QByteArray("\r[#####     ] 50%\r[##########] 100%\x1b[K\r\n");
    }
    out.truncate(bytes);
    return out;
}

// CPU time of the calling thread.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Scene {
    TerminalOutputView view;
    Scene()
    {
        view.resize(1024, 600);
        view.show();
        QCoreApplication::processEvents();
    }
};

// One session's 1 MB burst: as one text message, one binary message, or 64 KB binary messages.
void BM_Burst1MB(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const QByteArray bytes = shellOutput(1024 * 1024);
    const QString text = QString::fromUtf8(bytes);
    Scene scene;
    double longest = 0;
    for (auto _ : state) {
        TerminalOutputBuffer buffer;
        QElapsedTimer clock;
        clock.start();
        if (mode == 0) {
            buffer.write(text);
        } else if (mode == 1) {
            buffer.addBytes(bytes);
        } else {
            for (qsizetype at = 0; at < bytes.size(); at += 65536)
                buffer.addBytes(bytes.mid(at, 65536));
        }
        scene.view.sync(buffer);
        scene.view.viewport()->repaint();
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
        state.counters["lines"] = buffer.lineCount();
    }
    state.counters["longest_ms"] = longest;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// 1 MiB of "ESC [ 65535 C x LF": each line is 65,535 blanks and an x, and the total bound keeps the
// newest 32 of them. Fed as 64 KB binary messages, then one sync and paint.
void BM_CursorForward1MiB(benchmark::State& state)
{
    const QByteArray line = "\x1b[65535Cx\n";
    const QByteArray bytes = line.repeated(1024 * 1024 / line.size());
    Scene scene;
    double feed = 0, longest = 0;
    for (auto _ : state) {
        TerminalOutputBuffer buffer;
        QElapsedTimer clock;
        clock.start();
        for (qsizetype at = 0; at < bytes.size(); at += 65536)
            buffer.addBytes(bytes.mid(at, 65536));
        const qint64 fed = clock.nsecsElapsed();
        scene.view.sync(buffer);
        scene.view.viewport()->repaint();
        feed = std::max(feed, fed / 1e6);
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
        state.counters["lines"] = buffer.lineCount();
        state.counters["held_Mchars"] = buffer.totalLength() / 1e6;
    }
    state.counters["feed_ms"] = feed;
    state.counters["longest_ms"] = longest;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The terminal screen while a 1 MB burst arrives in messages of 4 KB (arg 0), 64 KB (arg 1) or one
// message of 1 MB (arg 2): the longest gap of a 1 ms timer on the UI thread, and the time until the
// burst's last line is on screen.
void BM_ScreenBurst1MB(benchmark::State& state)
{
    const qsizetype piece = state.range(0) == 0 ? 4096 : state.range(0) == 1 ? 65536 : 1024 * 1024;
    // Whole lines, so that the last one is not taken into an escape sequence cut short.
    QByteArray bytes = shellOutput(1024 * 1024 - 16);
    bytes.truncate(bytes.lastIndexOf("\r\n") + 2);
    bytes += "burst done\r\n";
    StreamSender shell;
    double longestGap = 0, longestBlock = 0, shownAfter = 0;
    for (auto _ : state) {
        ApiClient client(shell.baseUrl());
        auto* screen = new ContainerTerminalScreen(
            &client, QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("web"), false);
        screen->resize(1024, 600);
        screen->show();
        if (!shell.waitForPeer()) {
            state.SkipWithError("the screen did not connect");
            delete screen;
            break;
        }
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        // Besides the wall-clock gap, the UI thread's own CPU time between ticks: on a loaded machine
        // the wall clock also counts the time other processes held the core.
        QElapsedTimer tick;
        double longest = 0, longestCpu = 0;
        double cpuAt = threadCpuMs();
        QTimer monitor;
        monitor.setInterval(1);
        QObject::connect(&monitor, &QTimer::timeout, [&] {
            longest = std::max(longest, tick.nsecsElapsed() / 1e6);
            tick.restart();
            const double cpu = threadCpuMs();
            longestCpu = std::max(longestCpu, cpu - cpuAt);
            cpuAt = cpu;
        });
        QElapsedTimer all;
        all.start();
        tick.start();
        cpuAt = threadCpuMs();
        monitor.start();
        // As a build prints: binary messages of `piece` bytes, as fast as the socket takes them.
        shell.send([&bytes, piece](QWebSocket* peer) {
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                peer->sendBinaryMessage(bytes.mid(at, piece));
        });
        const auto shown = [screen] {
            const QTextBlock last = screen->outputView()->document()->lastBlock();
            return last.previous().text() == QLatin1String("burst done");
        };
        while (!shown() && all.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        shownAfter = std::max(shownAfter, all.elapsed() / 1.0);
        monitor.stop();
        longestGap = std::max(longestGap, longest);
        longestBlock = std::max(longestBlock, longestCpu);
        delete screen;
        shell.drop();
    }
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["longest_block_cpu_ms"] = longestBlock;
    state.counters["shown_after_ms"] = shownAfter;
}

// 100 MB without a single LF, in 1 MB binary messages, each followed by one sync and paint.
void BM_NoLineFeed100MB(benchmark::State& state)
{
    QByteArray piece(1024 * 1024, 'x');
    for (qsizetype i = 0; i < piece.size(); i += 97)
        piece[i] = char('a' + i % 26);
    for (auto _ : state) {
        Scene scene;
        TerminalOutputBuffer buffer;
        const qint64 before = residentBytes();
        double longest = 0;
        double feed = 0, sync = 0, paint = 0;
        QElapsedTimer clock;
        for (int i = 0; i < 100; ++i) {
            clock.start();
            buffer.addBytes(piece);
            const qint64 fed = clock.nsecsElapsed();
            scene.view.sync(buffer);
            const qint64 synced = clock.nsecsElapsed();
            scene.view.viewport()->repaint();
            const qint64 painted = clock.nsecsElapsed();
            feed += fed / 1e6;
            sync += (synced - fed) / 1e6;
            paint += (painted - synced) / 1e6;
            longest = std::max(longest, painted / 1e6);
        }
        state.counters["feed_ms"] = feed / 100;
        state.counters["sync_ms"] = sync / 100;
        state.counters["paint_ms"] = paint / 100;
        state.counters["longest_ms"] = longest;
        state.counters["held_Mchars"] = buffer.totalLength() / 1e6;
        state.counters["lines"] = buffer.lineCount();
        state.counters["rss_growth_MB"] = (residentBytes() - before) / 1e6;
    }
    state.SetBytesProcessed(state.iterations() * 100 * piece.size());
}

} // namespace

BENCHMARK(BM_Burst1MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CursorForward1MiB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScreenBurst1MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NoLineFeed100MB)->Unit(benchmark::kMillisecond)->Iterations(1);
