// The rules the application style puts on every input: the wheel over a drop-down, spin box or slider
// the user is not in scrolls the form instead of changing the value; a drop-down fits its longest
// entry, or in a filter row its choice; a line edit opens showing the start of its value; spin boxes
// draw their arrows; calendars draw every day; a snack bar keeps clear of the status bar and fixed
// buttons; the on/off row flips.
//   VORNICK_LOOK_DIR=/tmp/look also writes the calendars and spin boxes drawn here as PNGs.
#include "features/containers/date_time_pickers.h"
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/drop_down_width.h"
#include "widgets/eliding_combo_box.h"
#include "widgets/snack_bar.h"
#include "widgets/switch_row.h"
#include "widgets/toggle_switch.h"

#include "test_main.h"
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>
#include <functional>
#include <memory>

namespace tst_input_rules {

// A control in a short scrolling dialog: a field above it (which holds the focus), then a tall filler.
struct ScrollingForm {
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    QScrollArea* area = nullptr;
    QLineEdit* first = nullptr;

    explicit ScrollingForm(QWidget* control)
    {
        auto* layout = new QVBoxLayout(dialog.get());
        area = new QScrollArea(dialog.get());
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        first = new QLineEdit(content);
        column->addWidget(first);
        control->setParent(content);
        column->addWidget(control);
        auto* filler = new QWidget(content);
        filler->setMinimumHeight(1200);
        column->addWidget(filler);
        area->setWidget(content);
        layout->addWidget(area);
        dialog->resize(360, 260);
    }
};

// How many pixels of `rect` in `shot` differ clearly from its most common colour (its background).
int inkIn(const QImage& shot, QRect rect)
{
    rect &= shot.rect();
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[shot.pixel(x, y)];
    }
    QRgb mode = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            mode = it.key();
        }
    }
    const QColor ground = QColor::fromRgb(mode);
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int distance = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                + std::abs(c.blue() - ground.blue());
            if (distance > 120)
                ++ink;
        }
    }
    return ink;
}

// A turn of the wheel over `target`, delivered to its window as the window system delivers it: only such
// a wheel event travels on to the parents that the widget under the pointer leaves it to.
// The width a drop-down gives the text of its current choice.
int textRoom(QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.frame = true;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

void sendWheel(QWidget* target)
{
    QWidget* window = target->window();
    const QPointF at = target->mapTo(window, QRectF(target->rect()).center());
    QWheelEvent wheel(
        at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(window->windowHandle(), &wheel);
}

class TestInputRules : public QObject {
    Q_OBJECT

    using Make = std::function<QWidget*()>;
    using Read = std::function<QString(QWidget*)>;

private slots:
    void initTestCase() { AppTheme::apply(); }
    void cleanup() { AppTheme::apply(); }

    void wheelChangesOnlyTheFocusedControl_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<Read>("read");
        QTest::newRow("drop-down") << Make([] {
            auto* combo = new QComboBox;
            combo->addItems({QStringLiteral("None"), QStringLiteral("staging"), QStringLiteral("production")});
            return combo;
        }) << Read([](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); });
        QTest::newRow("spin box") << Make([] {
            auto* spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(50);
            return spin;
        }) << Read([](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); });
        QTest::newRow("date edit") << Make([] { return new QDateEdit(QDate(2026, 6, 15)); })
                                   << Read([](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(); });
        QTest::newRow("slider") << Make([] {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(50);
            return slider;
        }) << Read([](QWidget* w) { return QString::number(static_cast<QSlider*>(w)->value()); });
    }

    void wheelChangesOnlyTheFocusedControl()
    {
        QFETCH(Make, make);
        QFETCH(Read, read);
        QWidget* control = make();
        ScrollingForm form(control);
        form.dialog->show();
        form.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.dialog.get()));
        form.first->setFocus();
        QTRY_VERIFY(form.first->hasFocus());
        QCOMPARE(control->focusPolicy(), Qt::StrongFocus);

        const QString before = read(control);
        QScrollBar* bar = form.area->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        sendWheel(control);
        QCOMPARE(read(control), before);
        QVERIFY(bar->value() > 0);
        QVERIFY(!control->hasFocus());

        // Once the user is in it, the wheel is the control's.
        bar->setValue(0);
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        sendWheel(control);
        QVERIFY(read(control) != before);
        QCOMPARE(bar->value(), 0);
    }

    void dropDownFitsItsLongestEntryWithinTheWindow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("whole");
        QTest::newRow("short entry, narrow window") << QStringLiteral("All environments") << 560 << true;
        QTest::newRow("longer entry") << QStringLiteral("All environments of every team") << 1024 << true;
        QTest::newRow("longer than the window") << QStringLiteral("x").repeated(400) << 560 << false;
    }

    void dropDownFitsItsLongestEntryWithinTheWindow()
    {
        QFETCH(QString, entry);
        QFETCH(int, windowWidth);
        QFETCH(bool, whole);
        QWidget window;
        window.resize(windowWidth, 300);
        auto* column = new QVBoxLayout(&window);
        auto* combo = new QComboBox(&window);
        // A page's fixed width, as the filter bars give theirs.
        combo->setFixedSize(190, 40);
        combo->addItem(QStringLiteral("Any"));
        column->addWidget(combo, 0, Qt::AlignLeft);
        column->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Entries that arrive later (a list read after the page opened) count too.
        combo->addItem(entry);
        combo->setCurrentIndex(1);

        const int text = combo->fontMetrics().horizontalAdvance(entry);
        if (whole) {
            QTRY_VERIFY2(textRoom(combo) >= text, qPrintable(QStringLiteral("%1 < %2").arg(textRoom(combo)).arg(text)));
        } else {
            QTRY_VERIFY(combo->width() > 190);
            QVERIFY(combo->width() <= windowWidth);
        }
    }

    // A drop-down of a row that should take little room (a list's filters) keeps one width whatever is
    // chosen, so that a choice moves nothing beside it: as wide as its longest entry up to its limit, a
    // longer choice elided with the whole in its tooltip. Its open list shows every entry whole, inside
    // the window also when the drop-down stands at the window's right edge.
    void narrowDropDownKeepsOneWidth()
    {
        const QString entry = QStringLiteral("registry.example/shop/storefront-worker:1.42");
        QWidget window;
        window.resize(600, 300);
        auto* column = new QVBoxLayout(&window);
        auto* combo = new ElidingComboBox(&window);
        DropDownWidth::fitCurrent(combo, 200);
        combo->addItems({QStringLiteral("All"), QStringLiteral("edge-01")});
        column->addWidget(combo, 0, Qt::AlignRight);
        column->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Short entries: as wide as the longest, whichever is chosen.
        QTRY_VERIFY(textRoom(combo) >= combo->fontMetrics().horizontalAdvance(QStringLiteral("edge-01")));
        const int narrow = combo->width();
        QVERIFY(narrow < 200);
        combo->setCurrentIndex(1);
        QCOMPARE(combo->shownText(), QStringLiteral("edge-01"));
        QCoreApplication::processEvents();
        QCOMPARE(combo->width(), narrow);

        // A long entry: the limit, and the long choice elided.
        combo->addItem(entry);
        QTRY_COMPARE(combo->width(), 200);
        combo->setCurrentIndex(2);
        QCoreApplication::processEvents();
        QCOMPARE(combo->width(), 200);
        QVERIFY(combo->shownText().endsWith(QChar(0x2026)));
        QVERIFY(combo->fontMetrics().horizontalAdvance(combo->shownText()) < combo->width() - 24);

        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        const int longest = combo->fontMetrics().horizontalAdvance(entry);
        const int listRoom = combo->view()->viewport()->width();
        QVERIFY2(listRoom >= longest, qPrintable(QStringLiteral("%1 < %2").arg(listRoom).arg(longest)));
        const QRect list = combo->view()->window()->geometry();
        QVERIFY2(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(list),
            qPrintable(QStringLiteral("the list runs to x %1").arg(list.right())));
        combo->hidePopup();
    }

    void lineEditOpensShowingItsStart()
    {
        const QString value = QStringLiteral("postgres://shop@db-1:5432/shop?sslmode=require&application_name=web");
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* other = new QLineEdit(&dialog);
        auto* edit = new QLineEdit(value, &dialog);
        edit->setFixedWidth(160);
        layout->addWidget(other);
        layout->addWidget(edit);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(edit->cursorPosition(), 0);

        // A value set later while the user is elsewhere opens at its start too.
        edit->setText(value + QStringLiteral("&x=1"));
        QCOMPARE(edit->cursorPosition(), 0);

        // Reaching the field with the keyboard selects it as usual; typing replaces it.
        QTest::keyClick(other, Qt::Key_Tab);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), edit->text());
        // Text typed while in the field goes where the user types it.
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("z"));
        QVERIFY(edit->text().endsWith(QLatin1Char('z')));
        QCOMPARE(edit->cursorPosition(), edit->text().size());
    }

    void spinBoxesDrawTheirArrows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void spinBoxesDrawTheirArrows()
    {
        QFETCH(bool, dark);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* edit = new QTimeEdit(QTime(14, 30), &dialog);
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setMinimumWidth(160);
        layout->addWidget(edit);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage shot = edit->grab().toImage();
        QVERIFY(test::saveLook(edit->grab(), QStringLiteral("input-time-edit-") + QTest::currentDataTag()));
        QStyleOptionSpinBox option;
        option.initFrom(edit);
        option.subControls = QStyle::SC_All;
        option.frame = true;
        const qreal dpr = shot.devicePixelRatio();
        for (auto part : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect box = edit->style()->subControlRect(QStyle::CC_SpinBox, &option, part, edit);
            QVERIFY2(box.width() >= 16 && box.height() >= 12,
                qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
            const QRect pixels(box.topLeft() * dpr, box.size() * dpr);
            QVERIFY2(inkIn(shot, pixels.adjusted(2, 2, -2, -2)) >= 6, "an arrow is drawn");
        }
    }

    void calendarDrawsEveryDayAndWeekday_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void calendarDrawsEveryDayAndWeekday()
    {
        QFETCH(bool, dark);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        QWidget owner;
        owner.resize(1024, 700);
        owner.show();
        auto picked = pickDate(
            &owner, QStringLiteral("Select date"), QDate(2026, 12, 1), QDate(2027, 12, 31), QDate(2026, 12, 3));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = owner.findChild<QDialog*>(QStringLiteral("datePicker"))) && dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        auto* view = calendar->findChild<QTableView*>();
        QVERIFY(view);
        QVERIFY(test::saveLook(dialog->grab(), QStringLiteral("input-date-picker-") + QTest::currentDataTag()));

        // The dialog as drawn on screen (the calendar's own surface is see-through).
        const QImage shot = dialog->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        const auto inkOf = [&](const QModelIndex& index) {
            const QRect cell = view->visualRect(index);
            const QPoint at = view->viewport()->mapTo(dialog, cell.topLeft());
            return inkIn(shot, QRect(at * dpr, cell.size() * dpr).adjusted(1, 1, -1, -1));
        };
        QAbstractItemModel* model = view->model();
        // Row 0 names the weekdays; the rest are days, the selected 3rd among them.
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex weekday = model->index(0, column);
            QVERIFY2(inkOf(weekday) >= 15, qPrintable(weekday.data().toString()));
        }
        int days = 0;
        for (int row = 1; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex day = model->index(row, column);
                const QString text = day.data().toString();
                if (text == QLatin1String("16") || text == QLatin1String("31") || text == QLatin1String("10")) {
                    QVERIFY2(inkOf(day) >= 15, qPrintable(text));
                    ++days;
                }
            }
        }
        QVERIFY(days >= 3);

        // OK and Cancel as every dialog has them: Cancel, then the filled default OK on the right.
        auto* ok = qobject_cast<QPushButton*>(test::button(dialog, QStringLiteral("OK")));
        auto* cancel = qobject_cast<QPushButton*>(test::button(dialog, QStringLiteral("Cancel")));
        QVERIFY(ok && cancel);
        QCOMPARE(ok->property("role").toString(), QStringLiteral("filled"));
        QVERIFY(ok->isDefault());
        QVERIFY(cancel->geometry().right() < ok->geometry().left());
        dialog->reject();
        QCOMPARE(test::await(std::move(picked)), std::optional<QDate>());
    }

    void datePickerOffersOnlyWritableYears()
    {
        QWidget owner;
        owner.show();
        auto picked
            = pickDate(&owner, QStringLiteral("Select date"), QDate(-40, 1, 1), QDate(12000, 1, 1), QDate(12000, 1, 1));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = owner.findChild<QDialog*>(QStringLiteral("datePicker"))) && dialog->isVisible());
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->minimumDate(), QDate(1, 1, 2));
        QCOMPARE(calendar->maximumDate(), QDate(9999, 12, 30));
        QCOMPARE(calendar->selectedDate(), QDate(9999, 12, 30));
        // A date beyond the last one cannot be chosen.
        calendar->setSelectedDate(QDate(10000, 1, 1));
        dialog->accept();
        QCOMPARE(test::await(std::move(picked)), std::optional<QDate>(QDate(9999, 12, 30)));
    }

    void snackBarKeepsClearOfTheStatusBarAndFixedButtons()
    {
        // A page with a footer button over a status bar, as the version history sits in the shell.
        QWidget window;
        window.resize(1024, 700);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* list = new QScrollArea(&window);
        auto* rows = new QWidget;
        auto* rowsColumn = new QVBoxLayout(rows);
        for (int i = 0; i < 30; ++i)
            rowsColumn->addWidget(new QPushButton(QStringLiteral("Row %1").arg(i), rows));
        list->setWidget(rows);
        column->addWidget(list, 1);
        auto* footer = new QWidget(&window);
        auto* footerRow = new QHBoxLayout(footer);
        auto* compare = new QPushButton(QStringLiteral("Select 2 versions to compare"), footer);
        footerRow->addWidget(compare, 1);
        column->addWidget(footer);
        auto* status = new QFrame(&window);
        status->setFixedHeight(33);
        column->addWidget(status);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        SnackBar* bar = SnackBar::show(compare, QStringLiteral("Saved"));
        const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        QVERIFY(!bar->geometry().intersects(inWindow(compare)));
        QVERIFY(!bar->geometry().intersects(inWindow(status)));
        QVERIFY(bar->geometry().bottom() < inWindow(compare).top());
        // Close above them, not somewhere up the page.
        QVERIFY(inWindow(compare).top() - bar->geometry().bottom() <= 32);
        QVERIFY(test::saveLook(window.grab(), QStringLiteral("input-snack-bar")));

        // Without them it sits at the window's foot.
        footer->hide();
        status->hide();
        window.resize(1000, 700);
        QTRY_COMPARE(bar->geometry().bottom(), window.height() - 1 - 16);
    }

    void tabBarArrowsStandClearOfTheLabels()
    {
        // The deployment module's tabs in a window 560 wide: too many to show, so they scroll.
        QWidget window;
        window.resize(560, 120);
        auto* column = new QVBoxLayout(&window);
        auto* tabs = new QTabBar(&window);
        tabs->setExpanding(false);
        tabs->setUsesScrollButtons(true);
        tabs->setElideMode(Qt::ElideNone);
        tabs->setDocumentMode(true);
        for (const char* name : {"Compose files", "History", "Git report", "Config", "Git", "Governance"})
            tabs->addTab(QString::fromLatin1(name));
        column->addWidget(tabs);
        column->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(test::saveLook(window.grab(), QStringLiteral("input-tab-bar-560")));
        const QImage shot = tabs->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        int arrows = 0;
        for (QToolButton* arrow : tabs->findChildren<QToolButton*>()) {
            if (!arrow->isVisible())
                continue;
            ++arrows;
            const QRect box = arrow->geometry();
            // The chevron stands well clear of the cut label: the button's first pixels after its edge
            // are plain, and the chevron itself is drawn.
            QCOMPARE(inkIn(shot, QRect(QPoint(box.left() + 2, box.top()) * dpr, QSize(8, box.height()) * dpr)), 0);
            QVERIFY(inkIn(shot, QRect(box.topLeft() * dpr, box.size() * dpr)) > 10);
        }
        QCOMPARE(arrows, 2);
    }

    void switchRowFlipsFromItsTextAndTheKeyboard()
    {
        SwitchRow row(
            QStringLiteral("Consistent backups"), QStringLiteral("Pause the database during the snapshot"), true);
        row.resize(420, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        ToggleSwitch* toggle = row.findChild<ToggleSwitch*>(QStringLiteral("Consistent backups"));
        QVERIFY(toggle);
        QVERIFY(toggle->isOn());
        QSignalSpy toggled(toggle, &QAbstractButton::toggled);
        QLabel* subtitle = nullptr;
        QVERIFY(test::showsText(&row, QStringLiteral("Pause the database during the snapshot")));
        for (QLabel* label : row.findChildren<QLabel*>()) {
            if (label->text().startsWith(QLatin1String("Pause")))
                subtitle = label;
        }
        QTest::mouseClick(subtitle, Qt::LeftButton);
        QVERIFY(!row.isOn());
        QCOMPARE(toggled.count(), 1);
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(row.isOn());
        QCOMPARE(toggled.count(), 2);
    }
};

} // namespace tst_input_rules

VORNICK_TEST_MAIN(tst_input_rules, TestInputRules)
#include "tst_input_rules.moc"
