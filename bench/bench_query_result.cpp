// The SQL console's CSV result from answer to screen: a 100,000-row, 10-column result (about 9 MB) is
// decoded from the answer's UTF-8 bytes, handed to the line model (one pass for the line offsets), and
// the list view that shows it is laid out and painted once, as the first paint on the page does.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNICK_BENCH=ON -DVORNICK_TESTS=OFF
//   cmake --build build/bench --target bench_query_result && taskset -c 0 build/bench/bench/bench_query_result
#include "features/databases/csv_line_model.h"
#include "theme/app_text.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QListView>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

constexpr int resultRows = 100000;

// A result shaped like the control plane's CSV: a header, ten columns, a quoted cell now and then.
const QByteArray& answerBytes()
{
    static const QByteArray bytes = [] {
        static const char* const kinds[] = {"login", "checkout", "refund", "search", "view"};
        std::string out = "id,occurred_at,kind,user_id,session,amount,currency,country,latency_ms,note\n";
        out.reserve(size_t(resultRows) * 96);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1714550400, Qt::UTC);
        for (int n = 1; n <= resultRows; ++n)
            out += std::to_string(n) + ',' + start.addSecs(n * 17).toString(Qt::ISODate).toStdString() + ','
                + kinds[n % 5] + ',' + std::to_string(1000 + n % 977) + ",s-" + std::to_string(n * 7919 % 100003) + ','
                + std::to_string(n % 2000) + ".25,EUR," + (n % 3 ? "DE" : "FR") + ',' + std::to_string(5 + n % 250)
                + ',' + (n % 50 == 0 ? "\"slow, retried\"" : "ok") + '\n';
        return QByteArray::fromStdString(out);
    }();
    return bytes;
}

// The result view as the SQL console sets it up.
struct ResultView {
    CsvLineModel model;
    QListView view;

    ResultView()
    {
        // The "monospace" family first, at the panel's monospaced size.
        const QFont mono = AppText::mono(13).font;
        view.setUniformItemSizes(true);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setTextElideMode(Qt::ElideNone);
        view.setWordWrap(false);
        view.setFont(mono);
        const QFontMetrics fm(mono);
        model.setCharSize(QSize(fm.horizontalAdvance(QLatin1Char('M')), fm.lineSpacing() + 2));
        view.setModel(&model);
        view.resize(1100, 20 * (fm.lineSpacing() + 2) + 30);
        view.show();
    }
};

// Answer bytes to the first painted frame of the result, on a page that is already on screen (its view
// has painted once, as the console's editor and fonts have when an answer arrives).
void BM_AnswerToFirstPaint(benchmark::State& state)
{
    answerBytes(); // made once, outside the timing
    ResultView result;
    QPixmap frame(result.view.size());
    result.model.setText(QStringLiteral("a\n"));
    result.view.render(&frame);
    for (auto _ : state) {
        QString text = QString::fromUtf8(answerBytes());
        result.model.setText(std::move(text));
        result.view.render(&frame);
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["rows"] = result.model.rowCount();
    state.counters["MB"] = double(answerBytes().size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_AnswerToFirstPaint)->Unit(benchmark::kMillisecond);

// The same with a view made and shown for each answer: what the very first result of a process costs.
void BM_AnswerToFirstPaintNewView(benchmark::State& state)
{
    for (auto _ : state) {
        ResultView result;
        QPixmap frame(result.view.size());
        result.model.setText(QString::fromUtf8(answerBytes()));
        result.view.render(&frame);
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}
BENCHMARK(BM_AnswerToFirstPaintNewView)->Unit(benchmark::kMillisecond);

// The steps alone: decoding the text, the model's line offsets, and a repaint of the laid-out view.
void BM_DecodeText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(answerBytes()).size());
}
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);

void BM_LineOffsets(benchmark::State& state)
{
    const QString text = QString::fromUtf8(answerBytes());
    CsvLineModel model;
    for (auto _ : state) {
        model.setText(text);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_LineOffsets)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State& state)
{
    ResultView result;
    result.model.setText(QString::fromUtf8(answerBytes()));
    QPixmap frame(result.view.size());
    result.view.render(&frame);
    for (auto _ : state) {
        result.view.viewport()->update();
        result.view.render(&frame);
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

} // namespace
