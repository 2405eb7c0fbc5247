// The shared list row with values a user typed: 300 rows (accounts, alert rules, clusters are lists of
// this size), a tenth of them with a 120-character title and a subtitle of one unbroken word, each with
// a switch-sized button and a menu button trailing, in a scroll area as a page shows them.
//
//   - Layout/<width>: the rows laid out anew and painted once at that width, timed directly;
//   - Resize: the scroll area between 560 and 1440 px and back, the longest GUI-thread event until the
//     rows are laid out and painted at the new width (see support/gui_block_meter.h).
// The goal is at most 16 ms each.
//   cmake --build build/bench --target bench_list_rows && build/bench/bench/bench_list_rows
#include "gui_block_meter.h"
#include "widgets/list_row.h"

#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int rowCount = 300;

class Rows {
public:
    Rows()
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < rowCount; ++i) {
            const QString n = QString::number(i);
            const bool longValue = i % 10 == 0;
            auto* row = new ListRow(longValue ? QString(110, QLatin1Char('a')) + QStringLiteral("@example.com") + n
                                              : QStringLiteral("operator-%1@vornick.local").arg(n));
            row->addLine(
                longValue ? QString(90, QLatin1Char('x')) : QStringLiteral("Administrator · since 2026-11-01"));
            row->addLine(QStringLiteral("Last sign-in 2026-12-14 21:10"));
            row->addTrailing(new QPushButton(QStringLiteral("Reset password")));
            auto* menu = new QToolButton;
            menu->setText(QStringLiteral("⋮"));
            row->addTrailing(menu);
            column->addWidget(row);
        }
        column->addStretch();
        area_.setWidgetResizable(true);
        area_.setWidget(content);
        area_.resize(1360, 868);
        area_.show();
        runUntil([] { return true; });
    }

    void resize(int width)
    {
        area_.resize(width, width < 600 ? 620 : 868);
        runUntil([] { return true; });
    }

    void frame()
    {
        area_.widget()->layout()->invalidate();
        area_.widget()->layout()->activate();
        area_.viewport()->render(&canvas_);
    }

    double resizeTo(int width)
    {
        MeteredApplication::resetMeter();
        resize(width);
        return double(MeteredApplication::longestBlockNs()) / 1e9;
    }

private:
    QScrollArea area_;
    QImage canvas_{1360, 868, QImage::Format_ARGB32_Premultiplied};
};

void BM_Layout(benchmark::State& state)
{
    Rows rows;
    rows.resize(int(state.range(0)));
    for (auto _ : state)
        rows.frame();
}
BENCHMARK(BM_Layout)->Arg(560)->Arg(1440)->Unit(benchmark::kMillisecond);

void BM_Resize(benchmark::State& state)
{
    Rows rows;
    int to = 560;
    for (auto _ : state) {
        record(state, rows.resizeTo(to) * 1e3);
        to = to == 560 ? 1440 : 560;
    }
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
