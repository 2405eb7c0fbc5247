// A list page's header scrolls away as its list scrolls down and comes back when the list is scrolled
// up past its top, when focus enters it, and on Home at the top; a list with nothing out of view
// leaves the header where it is, and rows that need less room than the list has give the header back.
#include "theme/app_theme.h"
#include "widgets/scroll_away_page.h"

#include "test_main.h"
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_scroll_away_page {

class TestScrollAwayPage : public QObject {
    Q_OBJECT

    struct Page {
        std::unique_ptr<QWidget> window;
        ScrollAwayPage* page = nullptr;
        QLineEdit* search = nullptr;
        QListWidget* list = nullptr;
    };

    // A 400 px window: a 200 px header holding a search field over a list of `rows` rows.
    static Page makePage(int rows)
    {
        Page p;
        p.window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(p.window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        p.page = new ScrollAwayPage(p.window.get());
        auto* block = new QWidget;
        block->setFixedHeight(160);
        p.page->headerLayout()->addWidget(block);
        p.search = new QLineEdit;
        p.search->setFixedHeight(40);
        p.page->headerLayout()->addWidget(p.search);
        p.list = new QListWidget;
        p.list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        for (int i = 0; i < rows; ++i)
            p.list->addItem(QStringLiteral("Row %1").arg(i));
        p.page->setBody(p.list);
        p.page->follow(p.list);
        layout->addWidget(p.page);
        p.window->resize(500, 400);
        p.window->show();
        if (!QTest::qWaitForWindowExposed(p.window.get()))
            qWarning("the window did not show");
        return p;
    }

    static void wheel(QWidget* target, int notches)
    {
        const QPoint at = target->rect().center();
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    static int listTop(const Page& p) { return p.list->mapTo(p.page, QPoint(0, 0)).y(); }

private slots:
    void initTestCase() { AppTheme::apply(); }

    void headerScrollsAwayBeforeTheListAndComesBackAfterIt()
    {
        Page p = makePage(100);
        QCOMPARE(p.page->headerHeight(), 200);
        QCOMPARE(listTop(p), 200);
        QScrollBar* bar = p.list->verticalScrollBar();

        // Down: the header goes first, the list stays at its first row until the header is gone.
        wheel(p.list->viewport(), -1);
        QVERIFY(p.page->offset() > 0);
        QCOMPARE(listTop(p), 200 - p.page->offset());
        QCOMPARE(bar->value(), 0);
        for (int i = 0; i < 10; ++i)
            wheel(p.list->viewport(), -1);
        QCOMPARE(p.page->offset(), 200);
        QCOMPARE(listTop(p), 0);
        QCOMPARE(p.list->height(), 400);
        QVERIFY(bar->value() > 0);

        // Up: the list goes back to its top first, then the header returns.
        wheel(p.list->viewport(), 1);
        QCOMPARE(p.page->offset(), 200);
        for (int i = 0; i < 20 && bar->value() > 0; ++i)
            wheel(p.list->viewport(), 1);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(p.page->offset(), 200);
        for (int i = 0; i < 10; ++i)
            wheel(p.list->viewport(), 1);
        QCOMPARE(p.page->offset(), 0);
        QCOMPARE(listTop(p), 200);
    }

    void otherWaysBackAndForth()
    {
        Page p = makePage(100);
        // The list moved by its scroll bar or the keys takes the whole height at once.
        p.list->verticalScrollBar()->setValue(300);
        QCOMPARE(p.page->offset(), 200);
        // Home in a list at its top brings the header back.
        p.list->setFocus();
        p.list->verticalScrollBar()->setValue(0);
        QTest::keyClick(p.list, Qt::Key_Home);
        QTRY_COMPARE(p.page->offset(), 0);
        // Tab (or a shortcut) into a field of a folded header shows it.
        p.page->setOffset(200);
        p.search->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(p.page->offset(), 0);
        // A wheel over the header (which passes it on to the page) moves it as one over the list does.
        wheel(p.page, -1);
        QVERIFY(p.page->offset() > 0);
    }

    // Only the user moves a followed list: a current row set by the program (or by rows that went) leaves
    // the list and the header where they are, and the arrow keys bring the row they make current into view.
    void onlyTheKeysBringTheCurrentRowIntoView()
    {
        Page p = makePage(40);
        p.list->setCurrentRow(30);
        QCoreApplication::processEvents();
        QCOMPARE(p.list->verticalScrollBar()->value(), 0);
        QCOMPARE(p.page->offset(), 0);
        QTest::keyClick(p.list, Qt::Key_Down);
        QCOMPARE(p.list->currentRow(), 31);
        QTRY_VERIFY(p.list->viewport()->rect().contains(p.list->visualItemRect(p.list->item(31))));
    }

    void shortListKeepsItsHeader()
    {
        Page p = makePage(3);
        wheel(p.list->viewport(), -3);
        QCOMPARE(p.page->offset(), 0);
        QCOMPARE(listTop(p), 200);
    }

    // Rows that no longer need the header's room take it back: with nothing left to scroll, the header is
    // away only as far as the rows need (none when they fit under all of it).
    void rowsThatFitGiveTheHeaderBack()
    {
        Page p = makePage(100);
        QScrollBar* bar = p.list->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCOMPARE(p.page->offset(), 200);
        const int row = p.list->visualItemRect(p.list->item(0)).height();
        // Rows 60 px taller than the room under the whole header.
        const int rows = (200 + 60) / row;
        while (p.list->count() > rows)
            delete p.list->takeItem(p.list->count() - 1);
        QTRY_COMPARE(p.page->offset(), rows * row - 200);
        QCOMPARE(bar->maximum(), bar->minimum());
        // Fewer still: all of the header is back.
        while (p.list->count() > 3)
            delete p.list->takeItem(p.list->count() - 1);
        QTRY_COMPARE(p.page->offset(), 0);
        QCOMPARE(listTop(p), 200);
    }

    void headerFollowsItsContent()
    {
        Page p = makePage(100);
        auto* more = new QWidget;
        more->setFixedHeight(50);
        p.page->headerLayout()->addWidget(more);
        QTRY_COMPARE(listTop(p), 250);
        more->hide();
        QTRY_COMPARE(listTop(p), 200);
        // Scrolled away, the header stays away when it changes.
        p.page->setOffset(200);
        more->show();
        QTRY_COMPARE(p.page->headerHeight(), 250);
        QTRY_COMPARE(p.page->offset(), 250);
        QCOMPARE(listTop(p), 0);
    }
};

} // namespace tst_scroll_away_page

VORNICK_TEST_MAIN(tst_scroll_away_page, TestScrollAwayPage)
#include "tst_scroll_away_page.moc"
