// The line diff of the version history: two versions of a Compose file with scattered edits.
//   cmake --build build/bench --target bench_compose_line_diff && taskset -c 0
//   build/bench/bench/bench_compose_line_diff
#include "features/compose/compose_line_diff.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// A file of `lines` Compose-like lines, and the same file with a line changed, one inserted and
// one removed in every hundred.
std::pair<QString, QString> versions(int lines)
{
    QStringList before, after;
    for (int i = 0; i < lines; ++i) {
        const QString line = QStringLiteral("    setting_%1: value-%2").arg(i % 400).arg(i);
        before.append(line);
        switch (i % 100) {
        case 17:
            after.append(line + QStringLiteral("-changed"));
            break;
        case 53:
            after.append(line);
            after.append(QStringLiteral("    added_%1: true").arg(i));
            break;
        case 88:
            break;
        default:
            after.append(line);
        }
    }
    return {before.join('\n'), after.join('\n')};
}

void lineDiff(benchmark::State& state)
{
    const auto [oldText, newText] = versions(int(state.range(0)));
    for (auto _ : state) {
        QList<DiffLine> diff = computeLineDiff(oldText, newText);
        benchmark::DoNotOptimize(diff);
    }
}

void identical(benchmark::State& state)
{
    const auto [oldText, newText] = versions(int(state.range(0)));
    for (auto _ : state) {
        QList<DiffLine> diff = computeLineDiff(oldText, oldText);
        benchmark::DoNotOptimize(diff);
    }
}

} // namespace

BENCHMARK(lineDiff)->Arg(500)->Arg(5000)->Arg(5999)->Unit(benchmark::kMillisecond);
BENCHMARK(identical)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
