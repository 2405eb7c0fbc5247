// Renders the shared page elements to PNG so that their look can be checked by eye:
//   VORNICK_LOOK_DIR=/tmp/look QT_QPA_PLATFORM=offscreen build/dev/tests/tst_render_look
// Without VORNICK_LOOK_DIR it only checks that each scene renders at a sensible size.
#include "api/api_exception.h"
#include "theme/app_theme.h"
#include "widgets/metric_card.h"
#include "widgets/notice_banner.h"
#include "widgets/page_intro.h"
#include "widgets/primary_action.h"
#include "widgets/state_message.h"
#include "widgets/status_pill.h"
#include "widgets/summary_stat.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono;

class TestRenderLook : public QObject {
    Q_OBJECT

private:
    // Shows `scene` at `size`, grabs it and saves it as `name`.png when asked to.
    void render(QWidget* scene, QSize size, const QString& name)
    {
        scene->resize(size);
        scene->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene));
        // Let the charts' 150 ms transitions end.
        QTest::qWait(300);
        const QPixmap shot = scene->grab();
        QCOMPARE(shot.size() / shot.devicePixelRatio(), size);
        const QString dir = qEnvironmentVariable("VORNICK_LOOK_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(shot.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
        }
    }

    static QWidget* page()
    {
        auto* w = new QWidget;
        w->setAutoFillBackground(true);
        return w;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }

    void stateMessageError()
    {
        std::unique_ptr<QWidget> scene(page());
        auto* layout = new QVBoxLayout(scene.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(StateMessage::error(
            std::make_exception_ptr(NetworkException(QStringLiteral("refused"))), [] {}, QStringLiteral("servers")));
        render(scene.get(), {800, 420}, QStringLiteral("state-message-error"));
    }

    void pageIntroWithCounters()
    {
        std::unique_ptr<QWidget> scene(page());
        auto* layout = new QVBoxLayout(scene.get());
        layout->setContentsMargins(0, 0, 0, 0);
        const PrimaryAction add(QStringLiteral("Add server"), "add", [] {});
        layout->addWidget(new PageIntro(
            QStringLiteral("Servers run the agent and report their containers and resource use to the control plane."),
            {new SummaryStat(QStringLiteral("12"), QStringLiteral("servers")),
                new SummaryStat(QStringLiteral("10"), QStringLiteral("online"), toneColor(StatusTone::Healthy)),
                new SummaryStat(QStringLiteral("2"), QStringLiteral("disconnected"), toneColor(StatusTone::Failed))},
            add.inlineButton()));
        auto* pills = new QHBoxLayout;
        pills->setContentsMargins(16, 16, 16, 0);
        pills->addWidget(new StatusPill(QStringLiteral("Online"), StatusTone::Healthy));
        pills->addWidget(new StatusPill(QStringLiteral("Restarting"), StatusTone::Warning));
        pills->addWidget(new StatusPill(QStringLiteral("Disconnected"), StatusTone::Failed));
        pills->addWidget(new StatusPill(QStringLiteral("Waiting for agent"), StatusTone::Neutral));
        pills->addStretch();
        layout->addLayout(pills);
        auto* banner = new NoticeBanner(StatusTone::Warning, "warning", QStringLiteral("Agent update available"),
            QStringLiteral("Two servers run an older agent."), QStringLiteral("Review"), [] {});
        layout->addSpacing(16);
        auto* bannerRow = new QHBoxLayout;
        bannerRow->setContentsMargins(16, 0, 16, 0);
        bannerRow->addWidget(banner);
        layout->addLayout(bannerRow);
        layout->addStretch();
        add.fab(scene.get());
        render(scene.get(), {800, 300}, QStringLiteral("page-intro"));
    }

    void threeMetricCards()
    {
        const QDateTime now = QDateTime::currentDateTime();
        auto series = [&](double base, double swing) {
            QList<MetricPoint> out;
            for (int i = 0; i <= 60; ++i)
                out.append({now.addSecs(-900 + i * 15), base + swing * std::sin(i / 5.0) + (i % 7) * 0.8});
            return out;
        };
        std::unique_ptr<QWidget> scene(page());
        auto* row = new QHBoxLayout(scene.get());
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(12);
        row->addWidget(new MetricCard(QStringLiteral("CPU"), "speed", series(35, 12), minutes(15), now, false));
        row->addWidget(new MetricCard(QStringLiteral("Memory"), "memory", series(84, 4), minutes(15), now, false));
        row->addWidget(new MetricCard(QStringLiteral("Disk"), "storage", series(93, 1), minutes(15), now, true));
        render(scene.get(), {900, 230}, QStringLiteral("metric-cards"));

        std::unique_ptr<QWidget> empty(page());
        auto* emptyRow = new QHBoxLayout(empty.get());
        emptyRow->setContentsMargins(16, 16, 16, 16);
        emptyRow->setSpacing(12);
        emptyRow->addWidget(new MetricCard(QStringLiteral("CPU"), "speed", {}, minutes(15), now, false));
        emptyRow->addWidget(new MetricCard(QStringLiteral("Memory"), "memory", {}, minutes(15), now, true));
        render(empty.get(), {600, 230}, QStringLiteral("metric-cards-empty"));
    }
};

QTEST_MAIN(TestRenderLook)
#include "tst_render_look.moc"
