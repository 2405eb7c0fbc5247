// A tab bar keeps its labels whole and readable in a narrow window: tabs that do not fit take narrower
// padding before any scroll button shows, and take the roomy padding back when the bar widens.
#include "look_support.h"
#include "theme/app_theme.h"
#include "widgets/tab_bar.h"

#include "test_main.h"
#include <QtTest>

namespace tst_tab_bar {

class TestTabBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::apply(); }

    void labelsStayWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("roomy") << 900 << false;
        QTest::newRow("narrow") << 560 << true;
    }
    void labelsStayWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        TabBar bar;
        for (const char* label : {"Compose files", "History", "Git report", "Config", "Git", "Governance"})
            bar.addTab(QString::fromLatin1(label));
        bar.resize(width, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTRY_COMPARE(bar.isCompact(), compact);
        QVERIFY2(test::cutTabs(&bar).isEmpty(), qPrintable(test::cutTabs(&bar).join(" | ")));
        QVERIFY(bar.tabRect(bar.count() - 1).right() < bar.width());
        // Widened again, the tabs get their roomy padding back.
        bar.resize(900, bar.height());
        QTRY_VERIFY(!bar.isCompact());
        QVERIFY(test::cutTabs(&bar).isEmpty());
    }
};

} // namespace tst_tab_bar

VORNICK_TEST_MAIN(tst_tab_bar, TestTabBar)
#include "tst_tab_bar.moc"
