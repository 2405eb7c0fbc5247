#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/metric_card.h"
#include "widgets/sparkline.h"

#include <QLabel>
#include <QtTest>
#include "test_main.h"

namespace tst_metric_card {

using namespace std::chrono;

namespace {

const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00Z"), Qt::ISODate);

// Samples at the given ages (seconds before now) with the given values, oldest first.
QList<MetricPoint> samples(std::initializer_list<std::pair<int, double>> agesAndValues)
{
    QList<MetricPoint> out;
    for (const auto& [age, value] : agesAndValues)
        out.append({now.addSecs(-age), value});
    return out;
}

} // namespace

class TestMetricCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::apply(); }

    void texts_data()
    {
        QTest::addColumn<QList<MetricPoint>>("points");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("pill");        // empty: none
        QTest::addColumn<QString>("placeholder"); // empty: the chart shows
        QTest::newRow("no points") << QList<MetricPoint>{} << false << "—"
                                   << "No data yet"
                                   << ""
                                   << "Waiting for data…";
        QTest::newRow("no points, stale") << QList<MetricPoint>{} << true << "—"
                                          << "No data yet"
                                          << "Stale"
                                          << "Disconnected";
        QTest::newRow("normal") << samples({{600, 10}, {300, 20}, {60, 31}}) << false << "31%"
                                << "Avg 20% · peak 31% · last 15 min"
                                << ""
                                << "";
        QTest::newRow("rounding") << samples({{300, 40.5}, {60, 41.4}}) << false << "41%"
                                  << "Avg 41% · peak 41% · last 15 min"
                                  << ""
                                  << "";
        QTest::newRow("74.4 no pill") << samples({{60, 50}, {30, 74.4}}) << false << "74%"
                                      << "Avg 62% · peak 74% · last 15 min"
                                      << ""
                                      << "";
        QTest::newRow("89.4 high") << samples({{60, 50}, {30, 89.4}}) << false << "89%"
                                   << "Avg 70% · peak 89% · last 15 min"
                                   << "High"
                                   << "";
        QTest::newRow("89.5 critical") << samples({{60, 50}, {30, 89.5}}) << false << "90%"
                                       << "Avg 70% · peak 90% · last 15 min"
                                       << "Critical"
                                       << "";
        QTest::newRow("all before window") << samples({{3600, 95}, {1800, 92}}) << false << "92%"
                                           << "No samples in the last 15 min"
                                           << "Critical"
                                           << "Waiting for data…";
        QTest::newRow("one in window") << samples({{3600, 10}, {60, 42}}) << false << "42%"
                                       << "Avg 42% · peak 42% · last 15 min"
                                       << ""
                                       << "Waiting for data…";
        QTest::newRow("stale and high") << samples({{600, 95}, {125, 97}}) << true << "97%"
                                        << "Last known value · 2 min ago"
                                        << "Stale"
                                        << "";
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
        QCOMPARE(card.pill() ? card.pill()->label : QString(), pill);
        QCOMPARE(card.chartPlaceholder(), placeholder);
        QCOMPARE(card.sparkline() == nullptr, !placeholder.isEmpty());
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
        QCOMPARE(chart->points(), (QList<QPointF>{{300, 0}, {600, 100}, {840, 50}}));
        QCOMPARE(chart->xMax(), 900.0);
        QCOMPARE(chart->lineColor(), AppColors::metricLine());
        QVERIFY(card.summaryText().contains(QStringLiteral("peak 130%")));

        card.setData(samples({{120, 80}, {60, 95}}), minutes(15), now, false);
        QCOMPARE(card.sparkline()->lineColor(), toneColor(StatusTone::Failed));

        card.setData(samples({{120, 80}, {60, 95}}), minutes(15), now, true);
        QColor grey = toneColor(StatusTone::Neutral);
        grey.setAlphaF(0.6f);
        QCOMPARE(card.sparkline()->lineColor(), grey);
        // The stale value is grey.
        const auto labels = card.findChildren<QLabel*>();
        auto value = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "95"; });
        QVERIFY(value != labels.end());
        QCOMPARE((*value)->palette().color(QPalette::WindowText), AppColors::muted());
    }

    void windowAndFooter()
    {
        MetricCard card(QStringLiteral("Disk"), "storage", samples({{60, 10}, {30, 12}}), minutes(90), now, false);
        QCOMPARE(card.summaryText(), QStringLiteral("Avg 11% · peak 12% · last 1 h"));
        auto texts = [&] {
            QStringList out;
            for (QLabel* l : card.findChildren<QLabel*>())
                if (l->isVisibleTo(&card))
                    out << l->text();
            return out;
        };
        QVERIFY(texts().contains(QStringLiteral("1 h ago")));
        QVERIFY(texts().contains(QStringLiteral("now")));
        card.setData(samples({{60, 10}}), minutes(90), now, true);
        QVERIFY(texts().contains(QStringLiteral("disconnected")));
    }

    void curveStaysBetweenSamples()
    {
        const QList<QPointF> points{{0, 0}, {10, 1}, {20, 100}, {30, 100}, {40, 20}, {50, 60}};
        const QList<QPointF> curve = Sparkline::smoothCurve(points);
        QCOMPARE(curve.first(), points.first());
        QCOMPARE(curve.last(), points.last());
        for (qsizetype i = 1; i < curve.size(); ++i) {
            // Which segment the point belongs to, by x.
            const qreal x = curve[i].x();
            const qsizetype seg = std::min<qsizetype>(qsizetype(x / 10 - 1e-9), points.size() - 2);
            const qreal low = std::min(points[seg].y(), points[seg + 1].y());
            const qreal high = std::max(points[seg].y(), points[seg + 1].y());
            QVERIFY2(curve[i].y() >= low - 1e-9 && curve[i].y() <= high + 1e-9,
                qPrintable(QStringLiteral("overshoot at %1,%2").arg(x).arg(curve[i].y())));
        }
    }
};

} // namespace tst_metric_card

VORNICK_TEST_MAIN(tst_metric_card, TestMetricCard)
#include "tst_metric_card.moc"
