/*
 * Checks MetricCard and Sparkline against the fixed clock `now`. The first group covers the card's
 * value, summary, pill and placeholder texts around its thresholds and time window, and how its
 * chart clamps, colours and labels the data. The second group covers Sparkline's column thinning,
 * how it draws large and small series, its redraw after a resize, and its smoothed curve. The
 * helpers build sample lists at chosen ages before `now`, a ten-second series with one peak and
 * one dip, and a seeded random walk, so every expected text and point can be worked out by hand.
 */
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/metric_card.h"
#include "widgets/sparkline.h"

#include "look_support.h"
#include "test_main.h"
#include "test_support.h"
#include <QLabel>
#include <QLineSeries>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace tst_metric_card {

using namespace std::chrono;

namespace {

// Fixed reference time, passed to every card and chart that measures ages, so texts such as "2 min
// ago" and the chart's x positions do not depend on the wall clock.
const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00Z"), Qt::ISODate);

// Samples at the given ages (seconds before now) with the given values, oldest first.
QList<MetricPoint> samples(std::initializer_list<std::pair<int, double>> agesAndValues)
{
    QList<MetricPoint> out;
    // Each age is subtracted from `now`, so callers list the largest age first; {{600, 10}, {300,
    // 20}} gives now-600 s then now-300 s.
    for (const auto& [age, value] : agesAndValues)
        out.append({now.addSecs(-age), value});
    return out;
}

// `count` samples one per 10 s, the last at now: a slow wave with an isolated peak and dip.
QList<MetricPoint> everyTenSeconds(int count)
{
    QList<MetricPoint> out;
    for (int i = 0; i < count; ++i) {
        // Index count/3 gets 99 and index 2*count/3 gets 1, while every other value stays within
        // 20..80 (50 ± 30). That makes the peak and the dip the only extremes. For 8640 samples
        // they sit at indices 2880 and 5760, and for 90 samples at 30 and 60.
        const double value = i == count / 3 ? 99 : i == 2 * count / 3 ? 1 : 50 + 30 * std::sin(i / 40.0);
        // The last index lands exactly on `now` and the first lands 10*(count-1) s earlier; for
        // 8640 samples that is now-86390 s.
        out.append({now.addSecs(-10LL * (count - 1 - i)).toUTC(), value});
    }
    return out;
}

// Points one every `step` seconds from 0 with pseudo-random values (fixed seed).
QList<QPointF> randomWalk(int count, qreal step)
{
    // The fixed seed makes the thinning rows produce the same points on every run.
    QRandomGenerator random(7);
    QList<QPointF> out;
    for (int i = 0; i < count; ++i)
        out.append({i * step, random.bounded(100.0)});
    return out;
}

} // namespace

class TestMetricCard : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before any test slot, so the colours compared below come from the applied
    // theme.
    void initTestCase() { AppTheme::apply(); }

    void texts_data()
    {
        QTest::addColumn<QList<MetricPoint>>("points");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("pill");        // empty: none
        QTest::addColumn<QString>("placeholder"); // empty: the chart shows
        // With no samples the value is a dash, and the placeholder takes the chart's place.
        QTest::newRow("no points") << QList<MetricPoint>{} << false << "—"
                                   << "No data yet"
                                   << ""
                                   << "Waiting for data…";
        QTest::newRow("no points, stale") << QList<MetricPoint>{} << true << "—"
                                          << "No data yet"
                                          << "Stale"
                                          << "Disconnected";
        // The value is the last sample. Avg (10+20+31)/3 = 20.33 shows as 20%, and all three
        // samples (at most 10 min old) fall inside the 15 min window.
        QTest::newRow("normal") << samples({{600, 10}, {300, 20}, {60, 31}}) << false << "31%"
                                << "Avg 20% · peak 31% · last 15 min"
                                << ""
                                << "";
        // Avg (40.5+41.4)/2 = 40.95 and the last value 41.4 both round to 41%, so the texts round
        // the values rather than truncate them.
        QTest::newRow("rounding") << samples({{300, 40.5}, {60, 41.4}}) << false << "41%"
                                  << "Avg 41% · peak 41% · last 15 min"
                                  << ""
                                  << "";
        // A last value of 74.4 gets no pill, while 89.4 below gets High, so the warning level lies
        // between them; avg (50+74.4)/2 = 62.2 shows as 62%.
        QTest::newRow("74.4 no pill") << samples({{60, 50}, {30, 74.4}}) << false << "74%"
                                      << "Avg 62% · peak 74% · last 15 min"
                                      << ""
                                      << "";
        QTest::newRow("89.4 high") << samples({{60, 50}, {30, 89.4}}) << false << "89%"
                                   << "Avg 70% · peak 89% · last 15 min"
                                   << "High"
                                   << "";
        // A value of 89.5 shows as 90% and already counts as Critical, while 89.4 stays High; avg
        // 69.75 rounds to 70%.
        QTest::newRow("89.5 critical") << samples({{60, 50}, {30, 89.5}}) << false << "90%"
                                       << "Avg 70% · peak 90% · last 15 min"
                                       << "Critical"
                                       << "";
        // Both samples are older than the 900 s window, so the summary and the chart have nothing
        // to use. The value and the Critical pill still come from the last sample, 92.
        QTest::newRow("all before window") << samples({{3600, 95}, {1800, 92}}) << false << "92%"
                                           << "No samples in the last 15 min"
                                           << "Critical"
                                           << "Waiting for data…";
        // Only the sample 60 s old falls inside the window, so avg and peak are both 42. A single
        // sample in the window still leaves the placeholder in place of a chart.
        QTest::newRow("one in window") << samples({{3600, 10}, {60, 42}}) << false << "42%"
                                       << "Avg 42% · peak 42% · last 15 min"
                                       << ""
                                       << "Waiting for data…";
        // When the data is stale the Stale pill replaces Critical despite the 97, and the summary
        // gives the last sample's age: 125 s reads as "2 min ago".
        QTest::newRow("stale and high") << samples({{600, 95}, {125, 97}}) << true << "97%"
                                        << "Last known value · 2 min ago"
                                        << "Stale"
                                        << "";
        // Values outside 0..100 reach the texts unchanged: avg (-5+130)/2 = 62.5 shows as 63% and
        // the peak as 130%.
        QTest::newRow("above 100 reported as is") << samples({{120, -5}, {60, 130}}) << false << "130%"
                                                  << "Avg 63% · peak 130% · last 15 min"
                                                  << "Critical"
                                                  << "";
    }
    void texts()
    {
        QFETCH(QList<MetricPoint>, points);
        QFETCH(bool, stale);
        QFETCH(QString, value);
        QFETCH(QString, summary);
        QFETCH(QString, pill);
        QFETCH(QString, placeholder);
        MetricCard card(QStringLiteral("CPU"), "speed", points, minutes(15), now, stale);
        QCOMPARE(card.valueText(), value);
        QCOMPARE(card.summaryText(), summary);
        // A card without a pill compares as an empty label.
        QCOMPARE(card.pill() ? card.pill()->label : QString(), pill);
        QCOMPARE(card.chartPlaceholder(), placeholder);
        // The chart and the placeholder exclude each other: sparkline() is null exactly when a
        // placeholder text is set.
        QCOMPARE(card.sparkline() == nullptr, !placeholder.isEmpty());
        // Each pill label carries its own tone: High is Warning, Critical is Failed and Stale is
        // Neutral.
        if (pill == QLatin1String("High"))
            QCOMPARE(card.pill()->tone, StatusTone::Warning);
        if (pill == QLatin1String("Critical"))
            QCOMPARE(card.pill()->tone, StatusTone::Failed);
        if (pill == QLatin1String("Stale"))
            QCOMPARE(card.pill()->tone, StatusTone::Neutral);
    }

    void chartClampsAndColours()
    {
        MetricCard card(
            QStringLiteral("CPU"), "speed", samples({{600, -5}, {300, 130}, {60, 50}}), minutes(15), now, false);
        Sparkline* chart = card.sparkline();
        QVERIFY(chart);
        // x counts seconds from the window start (now-900 s), so samples 600, 300 and 60 s old
        // land at 300, 600 and 840. y is clamped into 0..100, so -5 becomes 0 and 130 becomes 100.
        QCOMPARE(chart->points(), (QList<QPointF>{{300, 0}, {600, 100}, {840, 50}}));
        // The axis spans the whole 15 min window, 900 s, even though the last sample is at 840.
        QCOMPARE(chart->xMax(), 900.0);
        QCOMPARE(chart->lineColor(), AppColors::metricLine());
        // Only the chart clamps: the summary still reports the raw peak.
        QVERIFY(card.summaryText().contains(QStringLiteral("peak 130%")));

        // With the last value at 95 the line leaves metricLine for the Failed tone.
        card.setData(samples({{120, 80}, {60, 95}}), minutes(15), now, false);
        QCOMPARE(card.sparkline()->lineColor(), toneColor(StatusTone::Failed));

        card.setData(samples({{120, 80}, {60, 95}}), minutes(15), now, true);
        // Stale data draws the line in the Neutral tone at 60 % opacity, whatever the values are.
        QColor grey = toneColor(StatusTone::Neutral);
        grey.setAlphaF(0.6f);
        QCOMPARE(card.sparkline()->lineColor(), grey);
        // The stale value is grey.
        const auto labels = card.findChildren<QLabel*>();
        // The value label holds the bare number, without the percent sign.
        auto value = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "95"; });
        QVERIFY(value != labels.end());
        QCOMPARE((*value)->palette().color(QPalette::WindowText), AppColors::muted());
    }

    void windowAndFooter()
    {
        // The avg of 10 and 12 is 11. A 90 minute window is written as "1 h" both here and in the
        // footer's "1 h ago" label.
        MetricCard card(QStringLiteral("Disk"), "storage", samples({{60, 10}, {30, 12}}), minutes(90), now, false);
        QCOMPARE(card.summaryText(), QStringLiteral("Avg 11% · peak 12% · last 1 h"));
        // Only labels visible within the card are collected, so hidden footer labels do not count.
        auto texts = [&] {
            QStringList out;
            for (QLabel* l : card.findChildren<QLabel*>())
                if (l->isVisibleTo(&card))
                    out << l->text();
            return out;
        };
        QVERIFY(texts().contains(QStringLiteral("1 h ago")));
        QVERIFY(texts().contains(QStringLiteral("now")));
        // Stale data shows "disconnected" among the footer's visible texts.
        card.setData(samples({{60, 10}}), minutes(90), now, true);
        QVERIFY(texts().contains(QStringLiteral("disconnected")));
    }

    void thinning_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<qreal>("xMax");
        QTest::addColumn<int>("columns");
        // There are 5000 points over 1000 s in 50 columns, which is 100 samples per column.
        QTest::newRow("dense random") << randomWalk(5000, 0.2) << 1000.0 << 50;
        // Every point falls in a single column, so at most 2*1+2 = 4 points may remain.
        QTest::newRow("one column") << randomWalk(300, 1) << 300.0 << 1;
        QList<QPointF> spikes(2000, QPointF());
        for (int i = 0; i < spikes.size(); ++i)
            spikes[i] = {qreal(i), i == 777 ? 100.0 : i == 1501 ? 0.0 : 40.0};
        QTest::newRow("lone peak and dip") << spikes << 2000.0 << 30;
        // With x reaching 399*3 = 1197, well past xMax 900, the points beyond the axis must go
        // into the last column.
        QTest::newRow("points past the axis end") << randomWalk(400, 3) << 900.0 << 20;
        // Here 40 points ≤ 2*20, so the input has to come back unchanged.
        QTest::newRow("small, unchanged") << randomWalk(40, 10) << 400.0 << 20;
    }
    void thinning()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(qreal, xMax);
        QFETCH(int, columns);
        const QList<QPointF> thin = Sparkline::thinToColumns(points, xMax, columns);
        // A series that already fits two points per column is returned as it is.
        if (points.size() <= 2 * columns) {
            QCOMPARE(thin, points);
            return;
        }
        // Each column keeps up to two points (its low and its high), plus the first and last
        // samples.
        QVERIFY(thin.size() <= 2 * columns + 2);
        QCOMPARE(thin.first(), points.first());
        QCOMPARE(thin.last(), points.last());
        // Every kept point is a sample, in the samples' order.
        qsizetype at = 0;
        for (const QPointF& p : thin) {
            // `at` only moves forward, so each kept point has to appear in `points` no earlier
            // than the one before it.
            while (at < points.size() && points[at] != p)
                ++at;
            QVERIFY2(at < points.size(), qPrintable(QStringLiteral("%1,%2 out of order").arg(p.x()).arg(p.y())));
        }
        // The lowest and highest sample of every column survive.
        const auto column = [&](qreal x) { return std::clamp(int(x / xMax * columns), 0, columns - 1); };
        // Per column, the lowest and highest y seen. If both maps are equal, every column keeps
        // its extremes and the thinned points add no new ones.
        QMap<int, std::pair<qreal, qreal>> inPoints, inThin;
        const auto note = [&](QMap<int, std::pair<qreal, qreal>>& range, const QPointF& p) {
            auto it = range.find(column(p.x()));
            if (it == range.end())
                range.insert(column(p.x()), {p.y(), p.y()});
            else
                *it = {std::min(it->first, p.y()), std::max(it->second, p.y())};
        };
        for (const QPointF& p : points)
            note(inPoints, p);
        for (const QPointF& p : thin)
            note(inThin, p);
        QCOMPARE(inThin, inPoints);
    }

    void largeSeriesDrawnPerColumn()
    {
        Sparkline chart;
        chart.resize(300, 56);
        chart.show();
        // A full day sampled every 10 s gives 8640 samples.
        const QList<MetricPoint> day = everyTenSeconds(8640);
        chart.setData(day, now.addSecs(-86400), hours(24), AppColors::metricLine());
        // points() keeps every sample, and only drawnPoints() is thinned.
        QCOMPARE(chart.points().size(), day.size());
        // This allows two points per device pixel column plus the two ends; at a ratio of 1 that
        // is 2*300+2 = 602.
        const qsizetype bound = 2 * qsizetype(std::ceil(300 * chart.devicePixelRatioF())) + 2;
        QVERIFY(chart.drawnPoints().size() <= bound);
        QCOMPARE(chart.drawnPoints().first(), chart.points().first());
        QCOMPARE(chart.drawnPoints().last(), chart.points().last());
        const auto values = [](const QList<QPointF>& points) {
            QList<qreal> out;
            for (const QPointF& p : points)
                out.append(p.y());
            return out;
        };
        // The peak at 99 and the dip at 1 from everyTenSeconds are isolated samples, so they show
        // whether thinning keeps column extremes.
        QVERIFY(values(chart.drawnPoints()).contains(99.0));
        QVERIFY(values(chart.drawnPoints()).contains(1.0));
        // A thinned series is drawn without animation.
        QCOMPARE(chart.chart()->animationOptions(), QChart::NoAnimation);

        // The same data again replaces nothing; a new sample does.
        auto* line = qobject_cast<QLineSeries*>(chart.chart()->series().constLast());
        QVERIFY(line);
        QCOMPARE(line->points(), chart.drawnPoints());
        QSignalSpy replaced(line, &QXYSeries::pointsReplaced);
        chart.setData(day, now.addSecs(-86400), hours(24), AppColors::metricLine());
        // Passing identical data leaves the series untouched: no pointsReplaced is emitted.
        QCOMPARE(replaced.count(), 0);
        chart.setData(
            day + QList<MetricPoint>{{now.addSecs(5), 97}}, now.addSecs(-86400), hours(24), AppColors::metricLine());
        // One extra sample triggers exactly one replacement. Its x is 86405, because the range
        // starts at now-86400 and the sample is 5 s after now.
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(chart.drawnPoints().last(), QPointF(86405, 97));

        // A narrower chart draws fewer points.
        chart.resize(120, 56);
        QVERIFY(chart.drawnPoints().size() <= 2 * qsizetype(std::ceil(120 * chart.devicePixelRatioF())) + 2);
        QCOMPARE(line->points(), chart.drawnPoints());

        // A small series is drawn smooth through every sample, with its transition.
        const QList<MetricPoint> quarter = everyTenSeconds(90);
        chart.setData(quarter, now.addSecs(-900), minutes(15), AppColors::metricLine());
        QCOMPARE(chart.points().size(), quarter.size());
        // With 90 samples over 300 px the series is not thinned but smoothed, which adds points
        // between the samples.
        QVERIFY(chart.drawnPoints().size() > quarter.size());
        qsizetype at = 0;
        // Each sample must appear among the drawn points in order, so the smooth curve passes
        // through every one of them.
        for (const QPointF& p : chart.points()) {
            while (at < chart.drawnPoints().size() && chart.drawnPoints()[at] != p)
                ++at;
            QVERIFY(at < chart.drawnPoints().size());
        }
        QCOMPARE(chart.chart()->animationOptions(), QChart::SeriesAnimations);

        // A poll that adds a sample in the same range draws the longer line at once.
        chart.setData(quarter + QList<MetricPoint>{{now.addSecs(5), 40}}, now.addSecs(-900), minutes(15),
            AppColors::metricLine());
        // Once a sample is added within the same range, the chart stops animating, so the longer
        // line appears straight away.
        QCOMPARE(chart.chart()->animationOptions(), QChart::NoAnimation);
    }

    // A chart resized right after new values (as its line sets out to move to them) draws the line across
    // its new width.
    void resizedWhileTheLineMoves()
    {
        Sparkline chart;
        chart.resize(200, 56);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.setData(
            samples({{900, 20}, {450, 60}, {0, 40}}), now.addSecs(-900), minutes(15), AppColors::metricLine());
        // The chart must settle after the first data before the loop starts changing it.
        QVERIFY(test::settleLook(&chart));
        int step = 0;
        // The widths alternate between growing and shrinking the chart.
        for (int width : {600, 300, 800, 200}) {
            ++step;
            // The first two values change at every step, so each setData starts a new transition
            // just before the resize.
            chart.setData(samples({{900, 20.0 + step * 10}, {450, 70.0 - step * 10}, {0, 40}}), now.addSecs(-900),
                minutes(15), AppColors::metricLine());
            chart.resize(width, 56);
            QVERIFY(test::settleLook(&chart));
            const auto [left, right] = test::drawnColumns(&chart);
            // The line must reach within 4 px of the left edge and within 5 px of the right edge
            // at the new width.
            QVERIFY2(left <= 4 && right >= width - 5,
                qPrintable(QStringLiteral("%1 px wide, the line drawn from %2 to %3").arg(width).arg(left).arg(right)));
        }
    }

    void curveStaysBetweenSamples()
    {
        // Samples are 10 apart on x, with a flat stretch at 100 and sharp rises and falls around
        // it, which is where a curve tends to overshoot.
        const QList<QPointF> points{{0, 0}, {10, 1}, {20, 100}, {30, 100}, {40, 20}, {50, 60}};
        const QList<QPointF> curve = Sparkline::smoothCurve(points);
        QCOMPARE(curve.first(), points.first());
        QCOMPARE(curve.last(), points.last());
        for (qsizetype i = 1; i < curve.size(); ++i) {
            // Which segment the point belongs to, by x.
            const qreal x = curve[i].x();
            // Each curve point goes to the segment that ends at or after it. x=20 gives 2-1e-9,
            // which truncates to 1, meaning segment 10..20. The result is capped at the last
            // segment, index 4.
            const qsizetype seg = std::min<qsizetype>(qsizetype(x / 10 - 1e-9), points.size() - 2);
            const qreal low = std::min(points[seg].y(), points[seg + 1].y());
            const qreal high = std::max(points[seg].y(), points[seg + 1].y());
            // Every curve point has to stay within the y-range of its own segment's two samples,
            // with 1e-9 of tolerance for rounding.
            QVERIFY2(curve[i].y() >= low - 1e-9 && curve[i].y() <= high + 1e-9,
                qPrintable(QStringLiteral("overshoot at %1,%2").arg(x).arg(curve[i].y())));
        }
    }
};

} // namespace tst_metric_card

VORNICK_TEST_MAIN(tst_metric_card, TestMetricCard)
#include "tst_metric_card.moc"
