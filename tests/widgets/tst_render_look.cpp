// Renders the sign-in page, the shared page elements and the shell to PNG so that their look can be
// checked by eye:
//   VORNICK_LOOK_DIR=/tmp/look QT_QPA_PLATFORM=offscreen build/dev/tests/tst_render_look
// Without VORNICK_LOOK_DIR it only checks that each scene renders at a sensible size.
#include "api/api_client.h"
#include "api/api_exception.h"
#include "fake_control_plane.h"
#include "features/auth/login_screen.h"
#include "features/shell/app_shell.h"
#include "features/shell/more_sheet.h"
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/metric_card.h"
#include "widgets/notice_banner.h"
#include "widgets/page_intro.h"
#include "widgets/primary_action.h"
#include "widgets/state_message.h"
#include "widgets/status_pill.h"
#include "widgets/summary_stat.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

namespace tst_render_look {

using namespace std::chrono;

// Each slot builds a scene and shows it at a fixed logical size, then hands the grab to save. save
// always checks the size and writes a PNG only when VORNICK_LOOK_DIR is set.
class TestRenderLook : public QObject {
    Q_OBJECT

private:
    // Shows `scene` at `size`, grabs it and saves it as `name`.png when asked to.
    void render(QWidget* scene, QSize size, const QString& name)
    {
        // The scene is resized before it is shown, so its first layout already has the size that
        // gets grabbed.
        scene->resize(size);
        scene->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene));
        // The scene must settle before it is grabbed, so the image shows its final state.
        QVERIFY(test::settleLook(scene));
        save(scene->grab(), size, name);
    }

    static void save(const QPixmap& shot, QSize size, const QString& name)
    {
        // The grab is in device pixels, so dividing by the ratio must give back the requested
        // size; at ratio 2, 900×720 arrives as 1800×1440.
        QCOMPARE(shot.size() / shot.devicePixelRatio(), size);
        const QString dir = qEnvironmentVariable("VORNICK_LOOK_DIR");
        if (!dir.isEmpty()) {
            // mkpath also creates any missing parent directories.
            QDir().mkpath(dir);
            QVERIFY(shot.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
        }
    }

    // A control plane with an administrator and one online server with figures.
    static void serveShell(FakeControlPlane& fake)
    {
        // GET requests under /api get an empty JSON array from this route.
        fake.onJson("GET", "/api/*", FakeJson::array());
        fake.onJson("GET", "/api/auth/me",
            {{"id", "u1"}, {"email", "ops@example.com"}, {"role", "admin"}, {"createdAt", "2024-01-01T00:00:00Z"}});
        fake.onJson("GET", "/api/servers",
            FakeJson::array({{{"id", "s1"}, {"name", "alpha"}, {"hostname", "alpha"}, {"os", "linux"},
                {"arch", "amd64"}, {"agentVersion", "1"}, {"status", "online"}, {"createdAt", "2024-01-01T00:00:00Z"},
                {"lastHeartbeatAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
                {"lastResources",
                    {{"cpuPercent", 23.4}, {"memPercent", 81.0}, {"diskPercent", 42.0}, {"usedMemoryBytes", 6.5e9},
                        {"totalMemoryBytes", 8.0e9}, {"usedDiskBytes", 42.0e9}, {"totalDiskBytes", 100.0e9}}}}}));
    }

    // Shows a shell `size` big and waits until its user is read and its status bar has figures.
    static AppShell* openShell(ApiClient* client, QSize size)
    {
        auto* shell = new AppShell(
            client, [] {}, false, [](bool) {});
        shell->resize(size);
        shell->show();
        // Timeouts here only log a warning, so the scene is still rendered and its size still
        // checked.
        if (!QTest::qWaitFor([shell] { return shell->isReady(); }))
            qWarning("the shell did not open");
        // A narrow bar shows the figure without its label.
        if (!QTest::qWaitFor([shell] { return test::showsText(shell, QStringLiteral("23.4%"), true); }))
            qWarning("the status bar shows no figures");
        return shell;
    }

    static QWidget* page()
    {
        // With autoFillBackground set, the widget paints its palette's window colour, so the grab
        // has the page background rather than whatever lies behind it.
        auto* w = new QWidget;
        w->setAutoFillBackground(true);
        return w;
    }

private slots:
    // The theme is applied before any scene is built, so every scene uses the same colours.
    void initTestCase() { AppTheme::apply(); }

    void signInPage()
    {
        FakeControlPlane fake;
        // Any login attempt is refused with 401 and a plain-text reason, which gives the failure
        // message shown below.
        fake.on("POST", "/api/auth/login", HttpResponse::text(401, "invalid email or password"));
        ApiClient client(fake.baseUrl());
        auto local = [](const QString&) {};
        std::unique_ptr<LoginScreen> plain(new LoginScreen(
            &client, [](const QString&) {}, local, std::nullopt));
        plain->setAutoFillBackground(true);
        render(plain.get(), {900, 720}, QStringLiteral("sign-in"));

        // With the gate's notice, a refused attempt and a field left empty.
        std::unique_ptr<LoginScreen> refused(new LoginScreen(
            &client, [](const QString&) {}, local, QStringLiteral("Your session ended. Sign in to continue.")));
        refused->setAutoFillBackground(true);
        refused->resize(900, 720);
        refused->show();
        QVERIFY(QTest::qWaitForWindowExposed(refused.get()));
        // The first field takes the email and the second the password.
        QList<TextField*> fields = refused->findChildren<TextField*>();
        QCOMPARE(fields.size(), 2);
        QTest::keyClicks(fields[0]->edit(), QStringLiteral("ops@example.com"));
        QTest::keyClicks(fields[1]->edit(), QStringLiteral("hunter22"));
        test::button(refused.get(), QStringLiteral("Log in"))->click();
        // The test waits for the refusal to appear before changing the form again.
        QTRY_VERIFY(test::showsText(refused.get(), QStringLiteral("Login failed: "), true));
        // Clearing the password and submitting again adds the empty-field state on top of the
        // refusal message.
        fields[1]->edit()->clear();
        test::button(refused.get(), QStringLiteral("Log in"))->click();
        render(refused.get(), {900, 720}, QStringLiteral("sign-in-refused"));
    }

    void shellLayouts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        // The three sizes go from a wide window down to a narrow, tall one, so the shell shows
        // three different layouts.
        QTest::newRow("extended") << QSize(1100, 700) << "shell-extended";
        QTest::newRow("collapsed") << QSize(700, 600) << "shell-collapsed";
        QTest::newRow("compact") << QSize(500, 760) << "shell-compact";
    }
    void shellLayouts()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        FakeControlPlane fake;
        serveShell(fake);
        ApiClient client(fake.baseUrl());
        // openShell returns a new shell, and the unique_ptr deletes it at the end of the test.
        std::unique_ptr<AppShell> shell(openShell(&client, size));
        render(shell.get(), size, name);
    }

    void moreSheetOpen()
    {
        FakeControlPlane fake;
        serveShell(fake);
        ApiClient client(fake.baseUrl());
        const QSize size(500, 760);
        std::unique_ptr<AppShell> shell(openShell(&client, size));
        shell->selectModule(5); // Volumes: the fifth destination takes its place
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        shell->openMoreSheet();
        MoreSheet* sheet = nullptr;
        // The assignment inside the condition runs on each retry until the sheet exists and is
        // visible.
        QTRY_VERIFY((sheet = shell->findChild<MoreSheet*>()) && sheet->isVisible());
        QVERIFY(test::settleLook(sheet));
        // The sheet is a window of its own: draw it over the dimmed shell where it stands.
        QPixmap shot = shell->grab();
        {
            QPainter p(&shot);
            // A black fill at alpha 138 dims the shell's picture before the sheet is drawn on it.
            p.fillRect(QRect(QPoint(0, 0), size), QColor(0, 0, 0, 138));
            // The sheet's top-left is mapped from screen coordinates into the shell's, so it lands
            // where it appears on screen.
            p.drawPixmap(shell->mapFromGlobal(sheet->geometry().topLeft()), sheet->grab());
        }
        // The sheet is closed once its picture has been taken; the combined image is saved
        // afterwards.
        sheet->reject();
        save(shot, size, QStringLiteral("shell-more-sheet"));
    }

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
        // The action must outlive the scene's rendering, because its inline and floating buttons
        // are placed in the scene.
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
        // At 800 px wide, the inline button in the intro is expected to show rather than the
        // floating one.
        add.fab(scene.get());
        render(scene.get(), {800, 300}, QStringLiteral("page-intro"));
    }

    void threeMetricCards()
    {
        // The wall clock is used here, since the cards are only rendered and their texts are not
        // compared.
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
        // The disk card is drawn as stale, which shows the stale look next to two live cards.
        row->addWidget(new MetricCard(QStringLiteral("Disk"), "storage", series(93, 1), minutes(15), now, true));
        render(scene.get(), {900, 230}, QStringLiteral("metric-cards"));

        std::unique_ptr<QWidget> empty(page());
        auto* emptyRow = new QHBoxLayout(empty.get());
        emptyRow->setContentsMargins(16, 16, 16, 16);
        emptyRow->setSpacing(12);
        // With no samples, the live card shows "Waiting for data…" and the stale one shows
        // "Disconnected", as in the texts test.
        emptyRow->addWidget(new MetricCard(QStringLiteral("CPU"), "speed", {}, minutes(15), now, false));
        emptyRow->addWidget(new MetricCard(QStringLiteral("Memory"), "memory", {}, minutes(15), now, true));
        render(empty.get(), {600, 230}, QStringLiteral("metric-cards-empty"));
    }
};

} // namespace tst_render_look

VORNICK_TEST_MAIN(tst_render_look, TestRenderLook)
#include "tst_render_look.moc"
