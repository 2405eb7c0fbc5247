// The terminal from stream message to screen: a 1 MB burst of shell output (text and binary, with
// colours, CR, tabs and UTF-8) fed to a new TerminalOutputBuffer and synced into the output view
// with one paint; and 100 MB of output without LF in 1 MB messages, one sync and paint per message,
// with the memory held afterwards.
//   cmake --build build/bench --target bench_terminal && taskset -c 0 build/bench/bench/bench_terminal
#include "features/containers/terminal_output_buffer.h"
#include "features/containers/terminal_output_view.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <unistd.h>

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

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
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
BENCHMARK(BM_NoLineFeed100MB)->Unit(benchmark::kMillisecond)->Iterations(1);
