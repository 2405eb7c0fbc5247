// The pieces that keep a page or a dialog within its window: a long value wraps or is elided in the
// middle without widening what holds it, a row of buttons wraps, a dialog follows its window.
#include "api/run_detached.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/button_row.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_text.h"
#include "widgets/show_dialog.h"
#include "widgets/value_label.h"

#include "test_main.h"
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_fit_widgets {

namespace {

const QString digest = QStringLiteral("sha256:") + QStringLiteral("0123456789abcdef").repeated(4);
const QString longKey = QStringLiteral("org.opencontainers.image.source.repository.url.long");

// Where `w` lies in global coordinates.
QRect globalRect(const QWidget* w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// Asks `w` for its tooltip, as hovering over its centre does.
void askToolTip(QWidget* w)
{
    const QPoint at = w->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &help);
}

QCoro::Task<void> open(QDialog* dialog, bool sheet)
{
    auto shown = sheet ? showBottomSheet(dialog) : showDialog(dialog);
    co_await shown;
}

} // namespace

class TestFitWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::apply(); }
    void cleanup() { QToolTip::hideText(); }

    // Beside a fixed label in a narrow window, a value wider than the room neither widens the window
    // nor is cut: it wraps onto more lines or shows its two ends around "…"; the whole value is in its
    // tooltip and its copy action. With room enough it shows whole on one line, without a tooltip. A key
    // kept to a column beside its value wraps in the column.
    void valueKeepsToItsRoom_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shape");
        QTest::newRow("digest wraps") << digest << "wrap";
        QTest::newRow("key wraps") << longKey << "wrap";
        QTest::newRow("id elided in the middle") << QStringLiteral("fedcba9876543210").repeated(4) << "elide";
        QTest::newRow("key wraps in its column") << longKey << "column";
    }
    void valueKeepsToItsRoom()
    {
        QFETCH(QString, value);
        QFETCH(QString, shape);
        const bool elide = shape == QLatin1String("elide");
        const bool column = shape == QLatin1String("column");
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        // Beside a fixed label; a key column beside a value that takes the rest.
        QWidget* name = nullptr;
        if (column) {
            name = new ValueLabel(QStringLiteral("https://example.org/search"), AppText::mono(13), &window);
        } else {
            name = new QLabel(QStringLiteral("Image ID"), &window);
            name->setFixedWidth(100);
        }
        ValueLabel* label = nullptr;
        if (elide) {
            label = ValueLabel::identifier(value, &window, ValueLabel::Fit::ElideMiddle);
        } else {
            label = new ValueLabel(value, AppText::bodyMedium(), &window);
            if (column)
                label->setColumnWidth(120);
        }
        row->addWidget(column ? label : name, 0, Qt::AlignTop);
        row->addWidget(column ? name : label, 1, Qt::AlignTop);
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY2(window.minimumSizeHint().width() < 320, qPrintable(QString::number(window.minimumSizeHint().width())));
        QTRY_COMPARE(window.width(), 320);
        QVERIFY(globalRect(label).right() <= globalRect(&window).right());
        QVERIFY(!globalRect(label).intersects(globalRect(name)));
        QCOMPARE(label->value(), value);
        const int room = label->viewport()->width();
        if (elide) {
            const QString shown = label->shownText();
            QVERIFY2(shown.contains(QStringLiteral("…")), qPrintable(shown));
            QVERIFY(shown.startsWith(value.left(4)) && shown.endsWith(value.right(4)));
            QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= room);
            QCOMPARE(label->height(), label->heightForWidth(label->width()));
        } else {
            QCOMPARE(label->shownText(), value);
            QTRY_VERIFY(label->height() >= label->document()->size().height());
            QVERIFY(label->document()->idealWidth() <= room + 1);
            QVERIFY(label->document()->size().height() > 1.5 * label->fontMetrics().height());
        }
        QVERIFY(!label->showsWholeOnOneLine());
        askToolTip(label);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), plainToolTip(value));
        QGuiApplication::clipboard()->clear();
        label->copyAction()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), value);
        if (column)
            return;

        window.resize(1200, 200);
        QTRY_VERIFY(label->showsWholeOnOneLine());
        QCOMPARE(label->shownText(), value);
        askToolTip(label);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Given the width it asks for, a value shows whole on one line: neither elided nor wrapped by the
    // fraction of a pixel its text is wider than its rounded width.
    void valueFitsTheWidthItAsksFor_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("elide");
        for (const char* text : {"production", "main @ 2e2ac13", "CHG-1042", "staging", "demo"}) {
            QTest::addRow("%s elided", text) << QString::fromLatin1(text) << true;
            QTest::addRow("%s wrapped", text) << QString::fromLatin1(text) << false;
        }
    }
    void valueFitsTheWidthItAsksFor()
    {
        QFETCH(QString, value);
        QFETCH(bool, elide);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* label = new ValueLabel(
            value, AppText::labelMedium(), elide ? ValueLabel::Fit::ElideMiddle : ValueLabel::Fit::Wrap, &window);
        label->setSizePolicy(QSizePolicy::Fixed, label->sizePolicy().verticalPolicy());
        row->addWidget(label, 0, Qt::AlignTop);
        row->addStretch(1);
        window.resize(400, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(label->width(), std::max(label->sizeHint().width(), label->minimumSizeHint().width()));
        QCOMPARE(label->shownText(), value);
        QTRY_VERIFY(label->document()->size().height() < 1.5 * label->fontMetrics().height());
    }

    // Ctrl+C copies what is selected, and the whole value when nothing is.
    void copyTakesTheSelectionOrTheWholeValue()
    {
        ValueLabel label(digest, AppText::mono(13));
        label.resize(200, 100);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        label.setFocus();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), digest);
        QTextCursor part = label.textCursor();
        part.setPosition(7);
        part.setPosition(15, QTextCursor::KeepAnchor);
        label.setTextCursor(part);
        QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), digest.mid(7, 8));
    }

    // Narrower than its buttons side by side, a row wraps them onto further lines, each whole and inside
    // the row, its lines starting at the left or ending at the right; it asks no more width than its
    // widest button. With room it holds them on one line.
    void buttonRowWraps_data()
    {
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::newRow("left") << Qt::Alignment(Qt::AlignLeft);
        QTest::newRow("right") << Qt::Alignment(Qt::AlignRight);
    }
    void buttonRowWraps()
    {
        QFETCH(Qt::Alignment, alignment);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* row = new ButtonRow(&window, alignment);
        QList<QPushButton*> buttons;
        int widest = 0;
        for (const char* text : {"Create user", "Assign permissions", "Set connection limit"}) {
            buttons << new QPushButton(QString::fromLatin1(text), row);
            row->addWidget(buttons.constLast());
            widest = std::max(widest, buttons.constLast()->sizeHint().width());
        }
        column->addWidget(row);
        column->addStretch(1);
        window.resize(widest + 40, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(row->minimumSizeHint().width(), widest);
        QTRY_COMPARE(row->width(), widest + 40);
        QSet<int> lines;
        for (QPushButton* b : std::as_const(buttons)) {
            QVERIFY2(row->rect().contains(b->geometry()), qPrintable(b->text()));
            QCOMPARE(b->width(), b->sizeHint().width());
            lines.insert(b->y());
            if (alignment & Qt::AlignRight)
                QCOMPARE(b->geometry().right(), row->rect().right());
            else
                QCOMPARE(b->x(), 0);
        }
        QCOMPARE(lines.size(), 3);

        window.resize(1000, 300);
        QTRY_COMPARE(row->width(), 1000);
        QTRY_COMPARE(buttons[0]->y(), buttons[2]->y());
        QVERIFY(buttons[0]->geometry().right() < buttons[1]->x());
        if (alignment & Qt::AlignRight)
            QCOMPARE(buttons[2]->geometry().right(), row->rect().right());
        else
            QCOMPARE(buttons[0]->x(), 0);
    }

    // An open dialog follows its window: centred over it when the window grows or moves, never wider than
    // the window (16 px clear of each edge) when it shrinks, back to its own width when there is room
    // again. One that opens wider than its window is narrowed at once. A bottom sheet keeps to the
    // window's bottom edge, as wide as the window.
    void dialogFollowsItsWindow_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("openWidth");
        QTest::newRow("dialog") << false << 480;
        QTest::newRow("dialog wider than its window") << false << 900;
        QTest::newRow("bottom sheet") << true << 480;
    }
    void dialogFollowsItsWindow()
    {
        QFETCH(bool, sheet);
        QFETCH(int, openWidth);
        QWidget window;
        window.resize(560, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QDialog> dialog = new QDialog(&window);
        auto* column = new QVBoxLayout(dialog);
        auto* text = new QLabel(QStringLiteral("Only allow changes in maintenance windows."), dialog);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addWidget(new QPushButton(QStringLiteral("Save"), dialog));
        dialog->resize(openWidth, 300);
        runDetached(open(dialog, sheet));
        QTRY_VERIFY(dialog->isVisible());

        const auto placed = [&] {
            const QRect room = globalRect(&window);
            const QRect at = dialog->geometry();
            if (sheet)
                return at.left() == room.left() && at.right() == room.right() && at.bottom() == room.bottom();
            return room.adjusted(16, 16, -16, -16).contains(at) && (at.center() - room.center()).manhattanLength() <= 2;
        };
        const auto describe = [&] {
            const QRect at = dialog->geometry();
            const QRect room = globalRect(&window);
            return QStringLiteral("dialog %1,%2 %3x%4 in window %5,%6 %7x%8")
                .arg(at.x())
                .arg(at.y())
                .arg(at.width())
                .arg(at.height())
                .arg(room.x())
                .arg(room.y())
                .arg(room.width())
                .arg(room.height());
        };
        QTRY_VERIFY2(placed(), qPrintable(describe()));
        const int opened = dialog->width();
        if (!sheet)
            QCOMPARE(opened, std::min(openWidth, 560 - 32));

        for (const QSize size : {QSize(1024, 700), QSize(400, 500), QSize(1024, 800)}) {
            window.resize(size);
            QTRY_VERIFY2(placed(), qPrintable(describe()));
        }
        window.move(window.pos() + QPoint(120, 40));
        QTRY_VERIFY2(placed(), qPrintable(describe()));
        // Back to its own width: the window has room for it again.
        if (!sheet)
            QCOMPARE(dialog->width(), std::min(openWidth, window.width() - 32));
        dialog->reject();
        QTRY_VERIFY(!dialog->isVisible());
        delete dialog.data();
    }

    // A dialog whose content grows after it opened grows downwards from where it is: its top edge, and
    // whatever the pointer is on, stay. It ends 16 px above its window's bottom edge at most; a dialog with
    // a scroll area scrolls the rest. A bottom sheet keeps its height: what grows scrolls inside it.
    void growingKeepsTheTopEdge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("grows");
        QTest::newRow("dialog") << "dialog" << 150;
        QTest::newRow("dialog growing past its window") << "dialog" << 900;
        QTest::newRow("bottom sheet") << "sheet" << 150;
    }
    void growingKeepsTheTopEdge()
    {
        QFETCH(QString, kind);
        QFETCH(int, grows);
        const bool sheet = kind == QLatin1String("sheet");
        QWidget window;
        window.resize(1024, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QDialog> dialog = new QDialog(&window);
        auto* column = new QVBoxLayout(dialog);
        auto* field = new QPushButton(QStringLiteral("Search"), dialog);
        column->addWidget(field);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        auto* later = new QLabel(QStringLiteral("Results"), content);
        later->setFixedHeight(grows);
        later->hide();
        rows->addWidget(new QLabel(QStringLiteral("Image"), content));
        rows->addWidget(later);
        auto* area = new QScrollArea(dialog);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(content);
        column->addWidget(area, 1);
        column->addWidget(new QPushButton(QStringLiteral("Pull"), dialog));
        runDetached(open(dialog, sheet));
        QTRY_VERIFY(dialog->isVisible());
        QCoreApplication::sendPostedEvents();
        const QRect before = dialog->geometry();
        const QPoint fieldAt = field->mapToGlobal(QPoint(0, 0));

        later->show();
        growDialogToContent(dialog);
        QCoreApplication::sendPostedEvents();
        const QRect after = dialog->geometry();
        QCOMPARE(after.top(), before.top());
        QCOMPARE(field->mapToGlobal(QPoint(0, 0)), fieldAt);
        const QRect room = globalRect(&window);
        if (sheet) {
            QCOMPARE(after, before);
        } else {
            QVERIFY2(after.height() > before.height(), qPrintable(QString::number(after.height())));
            QVERIFY(room.adjusted(16, 16, -16, -16).contains(after));
            // What does not fit scrolls.
            QCOMPARE(area->verticalScrollBar()->maximum() > 0, after.bottom() == room.bottom() - 16);
        }
        dialog->reject();
        QTRY_VERIFY(!dialog->isVisible());
        delete dialog.data();
    }
};

} // namespace tst_fit_widgets

VORNICK_TEST_MAIN(tst_fit_widgets, TestFitWidgets)
#include "tst_fit_widgets.moc"
