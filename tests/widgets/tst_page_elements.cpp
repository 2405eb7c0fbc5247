/*
 * Checks the shared page building blocks. These are ConfirmDialog's labels for names, the dark and
 * light theme colours, the AppText mono style, StatusPill drawing and label colour, and the
 * buttons of StateMessage and NoticeBanner. They also cover PageIntro spacing and PrimaryAction's
 * switch between the inline and app-bar buttons and a floating button at a 600 px wide window.
 * Each test builds its widget on the stack or in a throwaway window and inspects labels, geometry
 * or grabbed pixels.
 */
#include "test_support.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/notice_banner.h"
#include "widgets/page_intro.h"
#include "widgets/primary_action.h"
#include "widgets/state_message.h"
#include "widgets/status_pill.h"
#include "widgets/summary_stat.h"

#include "test_main.h"
#include <QPushButton>
#include <QtTest>

namespace tst_page_elements {

class TestPageElements : public QObject {
    Q_OBJECT

private slots:
    void confirmDialogShowsNamesAsPlainText()
    {
        // A server or release name is outside input: markup in it must show as typed.
        const QString name = QStringLiteral("<a href='x'>web</a><img src=x>");
        // The name appears both in the title and as its own argument, which is why two labels are
        // expected to contain it.
        ConfirmDialog dialog(QStringLiteral("Remove ") + name + QStringLiteral("?"), name, QStringLiteral("Remove"),
            FootAction::Destroys);
        int plain = 0;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text().contains(name)) {
                // Plain text stops the label from turning the name's tags into a link or an image.
                QCOMPARE(label->textFormat(), Qt::PlainText);
                ++plain;
            }
        }
        QCOMPARE(plain, 2);
    }

    // QtTest calls initTestCase before every other slot, whatever order they are declared in.
    void initTestCase() { AppTheme::apply(); }

    void appBarBackgroundFollowsBrightness()
    {
        QCOMPARE(AppTheme::dark().appBarBackground().rgba(), QRgb(0xFF20252B));
        QCOMPARE(AppTheme::dark().colors.surface.rgba(), QRgb(0xFF1A1D21));
        const AppTheme light = AppTheme::light();
        QVERIFY(!light.colors.dark);
        // In the light theme the app bar simply uses the surface colour, unlike in the dark one.
        QCOMPARE(light.appBarBackground(), light.colors.surface);
        QVERIFY(light.colors.surface.lightness() > 200);
        QVERIFY(light.colors.onSurface.lightness() < 60);
        // The light theme's surface tint is fully transparent.
        QCOMPARE(light.colors.surfaceTint.alpha(), 0);
    }

    void monoStyle()
    {
        const TextStyle mono = AppText::mono();
        QCOMPARE(mono.font.pixelSize(), 12);
        QCOMPARE(mono.lineHeight, 1.4);
        // The generic monospace family comes first, and the named families after it act as
        // fallbacks.
        QCOMPARE(mono.font.families().first(), QStringLiteral("monospace"));
        QCOMPARE(mono.font.families().mid(1), (QStringList{"Menlo", "Consolas", "Roboto Mono", "Courier"}));
        QCOMPARE(AppText::mono(13).font.pixelSize(), 13);
        QCOMPARE(mono.color, AppTheme::current().colors.onSurfaceVariant);
        // The colour follows the theme in force.
        AppTheme::apply(AppTheme::light());
        QCOMPARE(AppText::mono().color, AppTheme::light().colors.onSurfaceVariant);
        // Restores the default theme so the tests that follow see it again.
        AppTheme::apply();
        QCOMPARE(AppText::mono().color.rgba(), QRgb(0xFFA2ACB7));
    }

    void pillKeepsDotWhenSqueezed()
    {
        StatusPill pill(QStringLiteral("A rather long status label that will not fit"), StatusTone::Failed);
        QCOMPARE(pill.accessibleName(), QStringLiteral("Status: A rather long status label that will not fit"));
        // The minimum width is below the preferred width, so the pill can be squeezed narrower
        // than its text.
        QVERIFY(pill.minimumSizeHint().width() < pill.sizeHint().width());
        pill.resize(pill.minimumSizeHint());
        const QImage image = pill.grab().toImage();
        // The dot's centre is 8 + 3 pixels in.
        const QColor centre = image.pixelColor(int(11 * image.devicePixelRatio()), image.height() / 2);
        QCOMPARE(centre.rgb(), toneColor(StatusTone::Failed).rgb());
        // Label colour: 25 % of the way to white.
        const QColor label = StatusPill::labelColor(StatusTone::Healthy);
        // Each channel moves a quarter of the way to 255. 0x4C is 76, so 76 + 179*0.25 = 120.75,
        // which rounds to 121.
        QCOMPARE(label.red(), qRound(0x4C + (255 - 0x4C) * 0.25));
        QCOMPARE(label.blue(), qRound(0x6A + (255 - 0x6A) * 0.25));
    }

    void stateMessageButtonNeedsLabelAndCallback_data()
    {
        QTest::addColumn<bool>("label");
        QTest::addColumn<bool>("callback");
        // The rows cover both, label only and callback only; only the first should produce a
        // button.
        QTest::newRow("both") << true << true;
        QTest::newRow("label only") << true << false;
        QTest::newRow("callback only") << false << true;
    }
    void stateMessageButtonNeedsLabelAndCallback()
    {
        QFETCH(bool, label);
        QFETCH(bool, callback);
        int runs = 0;
        StateMessage message("dns", QStringLiteral("No servers yet"), QStringLiteral("Add one"),
            label ? std::optional(QStringLiteral("Add server")) : std::nullopt, {},
            callback ? std::function<void()>([&] { ++runs; }) : nullptr);
        QVERIFY(test::showsText(&message, QStringLiteral("No servers yet")));
        QVERIFY(test::showsText(&message, QStringLiteral("Add one")));
        auto* button = test::button(&message, QStringLiteral("Add server"));
        QCOMPARE(button != nullptr, label && callback);
        // No other push button appears in the message, with or without the action.
        QCOMPARE(message.findChildren<QPushButton*>().size(), label && callback ? 1 : 0);
        if (button) {
            button->click();
            QCOMPARE(runs, 1);
        }
    }

    void stateMessageError()
    {
        int retries = 0;
        // The test takes ownership of the returned widget. The title uses the noun passed last,
        // and the body names the status code 500.
        std::unique_ptr<StateMessage> message(StateMessage::error(
            std::make_exception_ptr(ApiException(500, QString())), [&] { ++retries; }, QStringLiteral("servers")));
        QVERIFY(message->isError());
        QCOMPARE(message->title(), QStringLiteral("Couldn't load servers"));
        QVERIFY(test::showsText(message.get(), QStringLiteral("The server returned an error (500).")));
        test::button(message.get(), QStringLiteral("Retry"))->click();
        QCOMPARE(retries, 1);
    }

    void pageIntroCounterLine()
    {
        QWidget window;
        // The layout parents both intros to the window, which then owns them.
        auto* layout = new QVBoxLayout(&window);
        auto* bare = new PageIntro(QStringLiteral("Servers report to the control plane."));
        auto* counted = new PageIntro(QStringLiteral("Servers report to the control plane."),
            {new SummaryStat(QStringLiteral("3"), QStringLiteral("online")),
                new SummaryStat(QStringLiteral("1"), QStringLiteral("offline"), toneColor(StatusTone::Failed))});
        layout->addWidget(bare);
        layout->addWidget(counted);
        layout->addStretch();
        window.resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(bare->findChildren<SummaryStat*>().isEmpty());
        const auto stats = counted->findChildren<SummaryStat*>();
        QCOMPARE(stats.size(), 2);
        QCOMPARE(stats[0]->value(), QStringLiteral("3"));
        QCOMPARE(stats[1]->label(), QStringLiteral("offline"));
        // No counter line and no gap under a bare intro: it is just the padding and the text.
        QCOMPARE(bare->height(), bare->findChild<QLabel*>()->height() + 12);
        // In the counted intro, which has the same text, the counters start 12 px below the point
        // where the bare intro ends.
        QCOMPARE(stats[0]->mapTo(counted, QPoint()).y(), bare->height() + 12);
        // Counters sit side by side, 8 apart.
        QCOMPARE(stats[1]->x(), stats[0]->x() + stats[0]->width() + 8);
    }

    void pageIntroTrailingKeepsText()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* trailing = new QPushButton(QStringLiteral("Filter"));
        auto* intro = new PageIntro(
            QString(200, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word ")), {}, trailing);
        layout->addWidget(intro);
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* text = intro->findChild<QLabel*>();
        // The wrapped text must end before the trailing button, leaving roughly a 16 px gap, with
        // slack for the inclusive right edge.
        QVERIFY(text->geometry().right() + 16 <= trailing->geometry().left() + 1);
    }

    void primaryActionFollowsWidth()
    {
        int pressed = 0;
        const PrimaryAction action(QStringLiteral("Add server"), "add", [&] { ++pressed; });
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* page = new QWidget;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        auto* pageLayout = new QVBoxLayout(page);
        // The app-bar widget, the inline button and the floating button all come from one
        // PrimaryAction and share its callback.
        QWidget* bar = action.appBarAction();
        QPushButton* inlineButton = action.inlineButton();
        pageLayout->addWidget(bar);
        pageLayout->addWidget(inlineButton);
        QAbstractButton* fab = action.fab(page);
        // At 599 px the window is one pixel below the width at which the inline buttons appear.
        window.resize(599, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(fab->isVisible());
        QVERIFY(!inlineButton->isVisible());
        QVERIFY(!bar->isVisible());
        QCOMPARE(fab->toolTip(), QStringLiteral("Add server"));
        // QRect's bottomRight is inclusive, so width-17 leaves 16 px between the floating button
        // and the page's right and bottom edges.
        QCOMPARE(fab->geometry().bottomRight(), QPoint(page->width() - 17, page->height() - 17));

        // At 600 px the inline and app-bar buttons show and the floating one hides.
        window.resize(600, 500);
        QTRY_VERIFY(inlineButton->isVisible());
        QVERIFY(bar->isVisible());
        QVERIFY(!fab->isVisible());
        QCOMPARE(inlineButton->text(), QStringLiteral("Add server"));

        inlineButton->click();
        window.resize(400, 500);
        QTRY_VERIFY(fab->isVisible());
        QVERIFY(!inlineButton->isVisible());
        fab->click();
        // One press came from the inline button and one from the floating button, both reaching
        // the same callback.
        QCOMPARE(pressed, 2);
    }

    void primaryActionOnPageMovedIntoWideWindow()
    {
        // Built while the page is still its own (small) window, then placed in a wide one.
        const PrimaryAction action(QStringLiteral("Deploy"), "rocket_launch", [] {});
        auto* page = new QWidget;
        // The page is 300 px wide when the floating button is made, so its first layout favours
        // the floating button.
        page->resize(300, 300);
        auto* layout = new QVBoxLayout(page);
        QPushButton* button = action.inlineButton();
        layout->addWidget(button);
        QAbstractButton* fab = action.fab(page);
        QWidget window;
        auto* windowLayout = new QVBoxLayout(&window);
        windowLayout->addWidget(page);
        window.resize(900, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // After the page moves into the 900 px window, the inline button takes over from the
        // floating one.
        QTRY_VERIFY(button->isVisible());
        QVERIFY(!fab->isVisible());
    }

    void noticeBannerAction_data()
    {
        QTest::addColumn<bool>("callback");
        QTest::newRow("label and callback") << true;
        QTest::newRow("label only") << false;
    }
    void noticeBannerAction()
    {
        QFETCH(bool, callback);
        int runs = 0;
        // The banner always gets a button label, but the button exists only when a callback is
        // given too.
        NoticeBanner banner(StatusTone::Warning, "warning", QStringLiteral("Agent outdated"),
            QStringLiteral("Update it soon."), QStringLiteral("Update"),
            callback ? std::function<void()>([&] { ++runs; }) : nullptr);
        QVERIFY(test::showsText(&banner, QStringLiteral("Agent outdated")));
        QVERIFY(test::showsText(&banner, QStringLiteral("Update it soon.")));
        auto* button = test::button(&banner, QStringLiteral("Update"));
        QCOMPARE(button != nullptr, callback);
        if (button) {
            button->click();
            QCOMPARE(runs, 1);
        }
    }
};

} // namespace tst_page_elements

VORNICK_TEST_MAIN(tst_page_elements, TestPageElements)
#include "tst_page_elements.moc"
