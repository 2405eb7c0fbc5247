// The server detail page with 24 hours of samples at one per 10 s (8,640 points per card): the cost of
// one rebuild of the three metric cards after a live frame, with and without painting them, of painting
// them alone, and of one history merge. As on the page, the samples carry UTC instants (as decoded from
// the control plane's replies) and the reference time is the local current time.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNICK_BENCH=ON -DVORNICK_TESTS=OFF
//   cmake --build build/bench --target bench_server_metrics && build/bench/bench/bench_server_metrics
#include "features/servers/metric_grid.h"
#include "features/servers/metric_history.h"
#include "theme/app_theme.h"
#include "widgets/sparkline.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {

constexpr int dayOfSamples = 8640;

// `count` samples one per 10 s, the last at `end`.
QList<MetricSample> samplesUntil(const QDateTime& end, int count, double phase = 0)
{
    QList<MetricSample> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double x = i / 90.0 + phase;
        out.append({end.addSecs(-10LL * (count - 1 - i)).toUTC(), 40 + 25 * std::sin(x), 55 + 10 * std::sin(x / 3),
            30 + 0.01 * i / 100.0});
    }
    return out;
}

void rebuild(benchmark::State& state, bool paint)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<MetricSample> samples = samplesUntil(now, dayOfSamples);
    MetricGrid grid;
    grid.resize(1100, 260);
    grid.show();
    // The grab must paint the new state, not the first frame of a chart transition.
    for (QChartView* view : grid.findChildren<QChartView*>())
        view->chart()->setAnimationOptions(QChart::NoAnimation);
    QCoreApplication::processEvents();
    int tick = 0;
    for (auto _ : state) {
        // Each rebuild sees one more live sample, as after a stream frame.
        samples.append({now.addSecs(10 * ++tick).toUTC(), 50, 50, 30});
        grid.setData(samples, std::chrono::hours(24), now.addSecs(10 * tick), false);
        if (paint) {
            QPixmap shot = grid.grab();
            benchmark::DoNotOptimize(shot);
        }
        state.PauseTiming();
        samples.removeLast();
        state.ResumeTiming();
    }
    state.counters["points_per_card"] = double(samples.size() + 1);
}

void BM_Rebuild(benchmark::State& state)
{
    rebuild(state, false);
}

void BM_RebuildAndPaint(benchmark::State& state)
{
    rebuild(state, true);
}

// Painting the three cards (1100 pixels wide, as on a wide window) without new data.
void BM_Paint(benchmark::State& state)
{
    const QDateTime now = QDateTime::currentDateTime();
    MetricGrid grid;
    grid.resize(1100, 260);
    grid.show();
    grid.setData(samplesUntil(now, dayOfSamples), std::chrono::hours(24), now, false);
    // Let any chart transition end.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 400)
        QCoreApplication::processEvents();
    for (auto _ : state) {
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot);
    }
}

void BM_Merge(benchmark::State& state)
{
    // Held: a day of samples plus a minute of live ones; the new day of history ends 30 s before the last.
    const QDateTime now = QDateTime::currentDateTime();
    const QList<MetricSample> held = samplesUntil(now, dayOfSamples + 6);
    const QList<MetricSample> history = samplesUntil(now.addSecs(-30), dayOfSamples, 1.0);
    for (auto _ : state) {
        QList<MetricSample> merged = mergeMetricHistory(history, held);
        benchmark::DoNotOptimize(merged.data());
    }
    state.counters["points_per_card"] = double(mergeMetricHistory(history, held).size());
}

// The part of a rebuild spent on the curve alone: one card's day of samples smoothed.
void BM_SmoothCurve(benchmark::State& state)
{
    QList<QPointF> points;
    for (int i = 0; i < dayOfSamples; ++i)
        points.append(QPointF(10.0 * i, 40 + 25 * std::sin(i / 90.0)));
    for (auto _ : state) {
        QList<QPointF> curve = Sparkline::smoothCurve(points);
        benchmark::DoNotOptimize(curve.data());
    }
    state.counters["curve_points"] = double(Sparkline::smoothCurve(points).size());
}

} // namespace

BENCHMARK(BM_SmoothCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RebuildAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Unit(benchmark::kMicrosecond);
