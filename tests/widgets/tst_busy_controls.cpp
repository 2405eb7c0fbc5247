// Busy controls: a control that starts a request takes one press per request, also when the answer comes
// back before the double click ends; a double click on a confirmation's button presses nothing beneath it;
// and when the control the user pressed turns busy, disabled, hidden
// or rebuilt, the keyboard focus stays beside it (never on the page's Back or a dialog's Cancel) and comes
// back to it.
#include "api/api_client.h"
#include "api/run_detached.h"
#include "models/session.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/focus_keeper.h"
#include "widgets/load_slot.h"
#include "widgets/page_action.h"
#include "widgets/page_navigator.h"
#include "widgets/press_guard.h"
#include "widgets/server_chips.h"
#include "widgets/show_dialog.h"
#include "widgets/table_frame.h"
#include "widgets/toggle_switch.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleHints>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_busy_controls {

namespace {

const QString acknowledge = QStringLiteral("/api/container-alerts/{id}/acknowledge");

// Acknowledges alert `id` as a page's change.
QCoro::Task<void> acknowledgeOn(QWidget* page, ApiClient* api, QString id)
{
    auto task = runPageChange(
        page, [api, id] { return api->acknowledgeContainerAlert(id); }, QStringLiteral("Failed: "));
    co_await std::move(task);
}

// A page with a Back arrow and a card of controls that each start a request in one of the panel's ways.
class CardPage : public QWidget {
public:
    CardPage(ApiClient* client, QWidget* parent = nullptr)
        : QWidget(parent)
        , client_(client)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new AppBar(this, QStringLiteral("Card"), true));
        card = new QFrame(this);
        layout->addWidget(card);
        more = new QFrame(this);
        layout->addWidget(more);
        layout->addStretch(1);
        build();
        buildMore();
    }

    // Hides the second card and makes it again.
    void redraw()
    {
        more->hide();
        more->deleteLater();
        more = new QFrame(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(2, more);
        buildMore();
    }

    // Hides the card and makes it again, as a page that redraws its parts does.
    void rebuild()
    {
        card->hide();
        card->deleteLater();
        card = new QFrame(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, card);
        build();
    }

    QAbstractButton* control(const QString& kind) const
    {
        return kind == "busy button"          ? static_cast<QAbstractButton*>(save)
            : kind == "switch"                ? static_cast<QAbstractButton*>(toggle)
            : kind == "self-disabling button" ? stop
            : kind == "plain button"          ? send
            : kind == "redrawn switch"        ? static_cast<QAbstractButton*>(redrawnToggle)
            : kind == "redrawn button"        ? static_cast<QAbstractButton*>(redrawn)
                                              : ack;
    }

    QFrame* card = nullptr;
    QFrame* more = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* ack = nullptr;
    BusyButton* save = nullptr;
    ToggleSwitch* toggle = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* analyze = nullptr;
    // A handler that only sends its request; and two controls whose card is drawn again when the answer
    // comes, under the pointer (a schedule's switch, a Git file's Sync).
    QPushButton* send = nullptr;
    ToggleSwitch* redrawnToggle = nullptr;
    QToolButton* redrawn = nullptr;
    int ended = 0;

private:
    void build()
    {
        card->setObjectName(QStringLiteral("card"));
        auto* row = new QHBoxLayout(card);
        note = new QLineEdit(card);
        ack = new QPushButton(QStringLiteral("Acknowledge"), card);
        save = new BusyButton(QStringLiteral("Save"), card);
        toggle = new ToggleSwitch(card);
        toggle->setAccessibleName(QStringLiteral("Enabled"));
        stop = new QPushButton(QStringLiteral("Stop"), card);
        analyze = new QPushButton(QStringLiteral("Analyze"), card);
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ack, save, stop, analyze})
            b->setAccessibleName(b->text());
        for (QWidget* w : std::initializer_list<QWidget*>{note, ack, save, toggle, stop, analyze})
            row->addWidget(w);
        QObject::connect(ack, &QPushButton::clicked, this, [this] { runDetached(change("a1")); });
        QObject::connect(toggle, &ToggleSwitch::toggleRequested, this, [this] { runDetached(change("a2")); });
        QObject::connect(save, &QPushButton::clicked, this, [this] { runDetached(busy("a3")); });
        QObject::connect(stop, &QPushButton::clicked, this, [this] { runDetached(disabling("a4")); });
        QObject::connect(analyze, &QPushButton::clicked, this, [this] { runDetached(hiding("a5")); });
    }

    QCoro::Task<void> change(QString id)
    {
        QPointer<CardPage> guard(this);
        ApiClient* client = client_;
        auto task = runPageChange(
            this, [client, id] { return client->acknowledgeContainerAlert(id); }, QStringLiteral("Failed: "));
        co_await std::move(task);
        if (guard)
            ++ended;
    }
    // The shape of a form's action: busy while its request runs.
    QCoro::Task<void> busy(QString id)
    {
        if (save->isBusy())
            co_return;
        QPointer<CardPage> guard(this);
        QPointer<BusyButton> button(save);
        button->setBusy(true);
        auto task = client_->acknowledgeContainerAlert(id);
        co_await std::move(task);
        if (button)
            button->setBusy(false);
        if (guard)
            ++ended;
    }
    QCoro::Task<void> disabling(QString id)
    {
        QPointer<CardPage> guard(this);
        QPointer<QPushButton> button(stop);
        button->setEnabled(false);
        auto task = client_->acknowledgeContainerAlert(id);
        co_await std::move(task);
        if (button)
            button->setEnabled(true);
        if (guard)
            ++ended;
    }
    void buildMore()
    {
        more->setObjectName(QStringLiteral("more"));
        auto* row = new QHBoxLayout(more);
        send = new QPushButton(QStringLiteral("Send"), more);
        send->setAccessibleName(send->text());
        redrawnToggle = new ToggleSwitch(more);
        redrawnToggle->setAccessibleName(QStringLiteral("Scheduled"));
        redrawn = new QToolButton(more);
        redrawn->setText(QStringLiteral("Sync"));
        redrawn->setAccessibleName(redrawn->text());
        redrawn->setFocusPolicy(Qt::StrongFocus);
        for (QWidget* w : std::initializer_list<QWidget*>{send, redrawnToggle, redrawn})
            row->addWidget(w);
        row->addStretch(1);
        QObject::connect(send, &QPushButton::clicked, this, [this] { runDetached(plain("a6")); });
        QObject::connect(redrawnToggle, &ToggleSwitch::toggleRequested, this, [this] { runDetached(redrawing("a7")); });
        QObject::connect(redrawn, &QToolButton::clicked, this, [this] { runDetached(redrawing("a8")); });
    }

    // Sends its request and nothing more: what the client sends is what holds the control.
    QCoro::Task<void> plain(QString id)
    {
        QPointer<CardPage> guard(this);
        auto task = client_->acknowledgeContainerAlert(id);
        co_await std::move(task);
        if (guard)
            ++ended;
    }
    // Draws the card again once the answer has come, as a page that reloads its rows does.
    QCoro::Task<void> redrawing(QString id)
    {
        QPointer<CardPage> guard(this);
        auto task = client_->acknowledgeContainerAlert(id);
        co_await std::move(task);
        if (!guard)
            co_return;
        redraw();
        ++ended;
    }
    // A button that gives its place to a progress indicator while it runs.
    QCoro::Task<void> hiding(QString id)
    {
        QPointer<CardPage> guard(this);
        QPointer<QPushButton> button(analyze);
        button->hide();
        auto task = client_->acknowledgeContainerAlert(id);
        co_await std::move(task);
        if (button)
            button->show();
        if (guard)
            ++ended;
    }

    ApiClient* client_;
};

// A list page's Refresh: a read-only load on the page's slot.
class RefreshPage : public QWidget {
public:
    explicit RefreshPage(ApiClient* client)
        : client_(client)
    {
        auto* layout = new QVBoxLayout(this);
        refresh = new QToolButton(this);
        refresh->setText(QStringLiteral("Refresh"));
        layout->addWidget(refresh);
        QObject::connect(refresh, &QToolButton::clicked, this, [this] { runDetached(load()); });
    }

    QToolButton* refresh;
    int loaded = 0;

private:
    QCoro::Task<void> load()
    {
        auto run = runLoad(
            slot_, this, client_->listUsers(), [this](QList<AppUser>) { ++loaded; },
            [](std::exception_ptr) { QFAIL("the load failed"); });
        co_await std::move(run);
    }

    ApiClient* client_;
    LoadSlot slot_;
};

// A table whose rows' actions are painted by the shared table frame (a network's Disconnect): a row's
// action sends its request, and the answer's reload drops the row, so the next row moves under the pointer.
class RowsPage : public QWidget {
public:
    explicit RowsPage(ApiClient* client)
        : client_(client)
    {
        auto* layout = new QVBoxLayout(this);
        table = new TableFrame(this);
        table->setModel(&model);
        table->setActionColumn(1);
        for (const char* name : {"web", "api", "worker"}) {
            auto* title = new QStandardItem(QString::fromLatin1(name));
            title->setData(QString::fromLatin1(name), TableRoles::Key);
            auto* actions = new QStandardItem;
            actions->setData(QVariant::fromValue(QList<TableAction>{{QStringLiteral("disconnect"),
                                 AppIcons::Ref("link_off"), QStringLiteral("Disconnect"), QColor()}}),
                TableRoles::Actions);
            model.appendRow({title, actions});
        }
        table->setColumnWidths({200, 80});
        layout->addWidget(table);
        QObject::connect(table, &TableFrame::actionTriggered, this, [this](const QModelIndex& index, const QString&) {
            runDetached(disconnect(index.siblingAtColumn(0).data().toString()));
        });
    }

    QPoint actionAt(int row) const { return table->actionRect(model.index(row, 1), 0).center(); }

    TableFrame* table;
    QStandardItemModel model;
    QStringList sent;
    int ended = 0;

private:
    QCoro::Task<void> disconnect(QString name)
    {
        QPointer<RowsPage> guard(this);
        sent << name;
        auto task = client_->acknowledgeContainerAlert(name);
        co_await std::move(task);
        if (!guard)
            co_return;
        const QList<QStandardItem*> found = model.findItems(name);
        if (!found.isEmpty())
            model.removeRow(found.first()->row());
        ++ended;
    }

    ApiClient* client_;
};

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    return w->metaObject()->className();
}

} // namespace

class TestBusyControls : public test::ScreenTest {
    Q_OBJECT

    int interval_ = 0;

    CardPage* openCard()
    {
        auto* page = push(new CardPage(client), QSize(800, 400));
        navigator->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(navigator)); }();
        return page;
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        interval_ = QApplication::doubleClickInterval();
    }
    void init()
    {
        startFake();
        fake->on("POST", acknowledge, HttpResponse::empty(204));
    }
    void cleanup()
    {
        QApplication::setDoubleClickInterval(interval_);
        tearDown();
    }

    // A second press while the double-click interval since the first runs sends nothing, also once a
    // fast answer has come; a press after it goes through.
    void onePressOneRequest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("gesture");
        for (const char* kind : {"page change button", "busy button", "switch", "self-disabling button", "plain button",
                 "redrawn switch", "redrawn button"}) {
            // A button that is off while its request runs never took the second press of a double click.
            if (QByteArray(kind) != "busy button" && QByteArray(kind) != "self-disabling button")
                QTest::addRow("%s, double click", kind) << kind << "double click";
            QTest::addRow("%s, click after a fast answer", kind) << kind << "click";
            QTest::addRow("%s, Space after a fast answer", kind) << kind << "space";
        }
    }
    void onePressOneRequest()
    {
        QFETCH(QString, kind);
        QFETCH(QString, gesture);
        // Long enough for the answer (and a redrawn copy) to come within it on a heavily loaded machine.
        QApplication::setDoubleClickInterval(20000);
        CardPage* page = openCard();
        // A redrawn control is pressed again where it was: on its copy.
        const auto press = [&] {
            QAbstractButton* control = page->control(kind);
            if (gesture == "space") {
                control->setFocus();
                QTest::keyClick(control, Qt::Key_Space);
            } else {
                QTest::mouseClick(control, Qt::LeftButton);
            }
        };
        if (gesture == "double click") {
            test::doubleClick(page->control(kind));
        } else {
            press();
            QTRY_COMPARE(page->ended, 1);
            press();
        }
        QTRY_COMPARE(page->ended, 1);
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("POST", acknowledge), 1);
        // Once the interval has passed, the next press goes through.
        QApplication::setDoubleClickInterval(100);
        QTRY_VERIFY(!PressGuard::of(page->control(kind))->isHeld());
        press();
        QTRY_COMPARE(page->ended, 2);
        QCOMPARE(fake->countOf("POST", acknowledge), 2);
    }

    // A Refresh sends one list request for a double click, and takes no second press until its answer has
    // come and the interval has passed.
    void aRefreshTakesOnePress_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double click") << true;
        QTest::newRow("click after a fast answer") << false;
    }
    void aRefreshTakesOnePress()
    {
        QFETCH(bool, doubleClick);
        QApplication::setDoubleClickInterval(20000);
        fake->onJson("GET", "/api/users", FakeJson::array());
        auto* page = push(new RefreshPage(client), QSize(400, 200));
        if (doubleClick) {
            test::doubleClick(page->refresh);
        } else {
            QTest::mouseClick(page->refresh, Qt::LeftButton);
            QTRY_COMPARE(page->loaded, 1);
            QTest::mouseClick(page->refresh, Qt::LeftButton);
        }
        QTRY_COMPARE(page->loaded, 1);
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("GET", "/api/users"), 1);
        QApplication::setDoubleClickInterval(100);
        QTRY_VERIFY(!PressGuard::of(page->refresh)->isHeld());
        QTest::mouseClick(page->refresh, Qt::LeftButton);
        QTRY_COMPARE(page->loaded, 2);
    }

    // A row's action painted by the table frame takes one press per request: a double click sends one, a
    // press where the answered row was (the next row's action moved there) sends nothing until the
    // interval has passed, and another row's action goes through at once.
    void aRowActionTakesOnePress_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("double click") << "double click";
        QTest::newRow("click after a fast answer") << "click";
        QTest::newRow("another row") << "another row";
    }
    void aRowActionTakesOnePress()
    {
        QFETCH(QString, gesture);
        QApplication::setDoubleClickInterval(20000);
        auto* page = push(new RowsPage(client), QSize(400, 300));
        QWidget* viewport = page->table->viewport();
        const QPoint first = page->actionAt(0);
        if (gesture == "double click") {
            test::doubleClick(viewport, first);
        } else {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, first);
            QTRY_COMPARE(page->ended, 1);
            QCOMPARE(page->actionAt(0), first); // "api" stands where "web" was
            QTest::mouseClick(viewport, Qt::LeftButton, {}, gesture == "another row" ? page->actionAt(1) : first);
        }
        QVERIFY(test::settle(client));
        QCOMPARE(page->sent, gesture == "another row" ? QStringList({"web", "worker"}) : QStringList({"web"}));
        // Once the interval has passed, a press there goes through: pressed until one does.
        QApplication::setDoubleClickInterval(100);
        const qsizetype next = page->sent.size() + 1;
        const auto pressed = [&] {
            if (page->sent.size() < next)
                QTest::mouseClick(viewport, Qt::LeftButton, {}, page->actionAt(0));
            return page->sent.size() == next;
        };
        QTRY_VERIFY(pressed());
        QCOMPARE(page->sent.last(), QStringLiteral("api"));
        QTRY_COMPARE(page->ended, int(page->sent.size()));
    }

    // The first press of a double click on a confirmation's button closes it; the second lands on what lay
    // beneath (another row's Delete) and is ignored there, but a press elsewhere, or once the interval
    // has passed, goes through.
    void doubleClickOnAConfirmationPressesNothingBeneath()
    {
        QApplication::setDoubleClickInterval(5000);
        QWidget window;
        window.resize(600, 400);
        auto* beneath = new QPushButton(QStringLiteral("Delete"), &window);
        beneath->setGeometry(window.rect());
        int pressedBeneath = 0;
        connect(beneath, &QPushButton::clicked, &window, [&pressedBeneath] { ++pressedBeneath; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* confirm = new ConfirmDialog(QStringLiteral("Delete container?"), QStringLiteral("web will be removed."),
            QStringLiteral("Delete"), FootAction::Destroys, &window);
        auto shown = showDialog(confirm);
        QVERIFY(QTest::qWaitForWindowExposed(confirm));
        QPushButton* yes = nullptr;
        for (QPushButton* b : confirm->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Delete"))
                yes = b;
        QVERIFY(yes);
        const QPoint at = beneath->mapFromGlobal(yes->mapToGlobal(yes->rect().center()));
        QVERIFY(beneath->rect().contains(at));

        QTest::mousePress(yes, Qt::LeftButton);
        QTest::mouseRelease(yes, Qt::LeftButton);
        QVERIFY(!confirm->isVisible());
        QCOMPARE(confirm->result(), int(QDialog::Accepted));
        QTest::mousePress(beneath, Qt::LeftButton, {}, at);
        QTest::mouseDClick(beneath, Qt::LeftButton, {}, at);
        QTest::mouseRelease(beneath, Qt::LeftButton, {}, at);
        QCOMPARE(pressedBeneath, 0);
        QVERIFY(!beneath->isDown());

        const int reach = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        QTest::mouseClick(beneath, Qt::LeftButton, {}, at + QPoint(reach + 40, 0));
        QCOMPARE(pressedBeneath, 1);
        QApplication::setDoubleClickInterval(0);
        QTest::mouseClick(beneath, Qt::LeftButton, {}, at);
        QCOMPARE(pressedBeneath, 2);
    }

    // Return in a dialog presses its focused button as Space does: held the same way.
    void returnOnAHeldButtonInADialog()
    {
        QApplication::setDoubleClickInterval(5000);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* send = new QPushButton(QStringLiteral("Send"), &dialog);
        layout->addWidget(send);
        int sent = 0;
        ApiClient* api = client;
        connect(send, &QPushButton::clicked, &dialog, [&dialog, &sent, api] {
            ++sent;
            runDetached(acknowledgeOn(&dialog, api, "d1"));
        });
        auto shown = showDialog(&dialog);
        send->setFocus();
        QTest::keyClick(send, Qt::Key_Return);
        QTRY_COMPARE(fake->countOf("POST", acknowledge), 1);
        QVERIFY(test::settle(client));
        QTest::keyClick(send, Qt::Key_Return);
        QVERIFY(test::settle(client));
        QCOMPARE(sent, 1);
        dialog.reject();
    }

    // When the pressed control turns busy, disabled, hidden or rebuilt, the focus stays beside it in its
    // card (never on Back, where Qt moves it from the last control of the page) and comes back to it.
    void focusStaysBesideTheControl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("meanwhile"); // where the focus is while the request runs
        QTest::newRow("busy") << "busy"
                              << "Save";
        QTest::newRow("disabled") << "disabled"
                                  << "Enabled";
        QTest::newRow("hidden") << "hidden"
                                << "Stop";
        QTest::newRow("rebuilt") << "rebuilt"
                                 << "nothing";
    }
    void focusStaysBesideTheControl()
    {
        QFETCH(QString, kind);
        QFETCH(QString, meanwhile);
        auto held = fake->defer("POST", acknowledge);
        CardPage* page = openCard();
        page->more->hide(); // the card alone
        QWidget* control = kind == "busy" ? static_cast<QWidget*>(page->save)
            : kind == "disabled"          ? page->stop
                                          : page->analyze;
        // The card's last control: Qt's next stop after it is Back.
        if (kind == "disabled")
            page->analyze->hide();
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        if (kind == "rebuilt") {
            page->rebuild();
        } else {
            QTest::keyClick(control, Qt::Key_Space);
            QTRY_VERIFY(held->pending());
        }
        QCOMPARE(describe(QApplication::focusWidget()), meanwhile);
        if (kind == "rebuilt") {
            QTRY_VERIFY(page->analyze->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), page->analyze);
            return;
        }
        held->release(HttpResponse::empty(204));
        QTRY_COMPARE(page->ended, 1);
        QTRY_COMPARE(QApplication::focusWidget(), control);
    }

    // While a dialog is open over the page (a question asked before the request), the pressed control turns
    // disabled or is drawn again unseen: once the page is active again its focus is put right, not on Back.
    void focusPutRightAfterADialog_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("disabled") << "disabled";
        QTest::newRow("rebuilt") << "rebuilt";
    }
    void focusPutRightAfterADialog()
    {
        QFETCH(QString, kind);
        CardPage* page = openCard();
        const bool rebuilt = kind == "rebuilt";
        page->analyze->hide(); // the card's last control is then Stop, after which Qt's next stop is Back
        page->stop->setFocus();
        QTRY_VERIFY(page->stop->hasFocus());
        auto* question = new QDialog(navigator);
        auto* ok = new QPushButton(QStringLiteral("OK"), question);
        question->show();
        question->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(question));
        QTRY_VERIFY(ok->hasFocus());
        if (rebuilt) {
            page->rebuild();
            page->analyze->hide();
        } else {
            page->stop->setEnabled(false);
        }
        delete question;
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator));
        if (rebuilt) {
            QTRY_VERIFY(page->stop->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), page->stop);
            return;
        }
        QTRY_COMPARE(describe(QApplication::focusWidget()), QStringLiteral("Enabled"));
        page->stop->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), page->stop);
    }

    // A control with nothing beside it leaves no control focused rather than Back; and one whose focus the
    // user moved meanwhile does not take it back.
    void focusGoesNowhereRatherThanBack()
    {
        QApplication::setDoubleClickInterval(100);
        auto held = fake->defer("POST", acknowledge);
        CardPage* page = openCard();
        for (QWidget* w :
            std::initializer_list<QWidget*>{page->note, page->ack, page->save, page->toggle, page->analyze, page->more})
            w->hide();
        page->stop->setFocus();
        QTest::keyClick(page->stop, Qt::Key_Space);
        QTRY_VERIFY(held->pending());
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("nothing"));
        held->release(HttpResponse::empty(204));
        QTRY_VERIFY(page->stop->hasFocus());

        page->note->show();
        QTRY_VERIFY(!PressGuard::of(page->stop)->isHeld());
        QTest::keyClick(page->stop, Qt::Key_Space);
        QTRY_VERIFY(held->pending());
        QTRY_VERIFY(page->note->hasFocus());
        // The user goes on elsewhere: Back keeps the focus the user gave it.
        QToolButton* back = page->findChild<QToolButton*>();
        QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
        back->setFocus();
        held->release(HttpResponse::empty(204));
        QTRY_COMPARE(page->ended, 2);
        QCOMPARE(QApplication::focusWidget(), back);
    }

    // The pressed control turns itself off while its request runs, with a control that has an effect of its
    // own right beside it: the focus goes to the plain action further along the card, never to a chip,
    // a segment, a tab, a page's toolbar action, a filter or a download (the next Space would load
    // something else, or start another request).
    void focusNeverFallsOnAnEffectOfItsOwn_data()
    {
        QTest::addColumn<QString>("beside");
        for (const char* kind : {"chip", "segment", "tab", "toolbar action", "clear filters", "search", "download"})
            QTest::newRow(kind) << kind;
    }
    void focusNeverFallsOnAnEffectOfItsOwn()
    {
        QFETCH(QString, beside);
        QApplication::setDoubleClickInterval(100);
        auto held = fake->defer("POST", acknowledge);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        column->addLayout(row);
        column->addSpacing(60);
        auto* details = new QPushButton(QStringLiteral("Details"), page);
        details->setAccessibleName(details->text());
        column->addWidget(details, 0, Qt::AlignLeft);
        column->addStretch(1);
        auto* stop = new QPushButton(QStringLiteral("Stop"), page);
        row->addWidget(stop);
        if (beside == "chip" || beside == "segment") {
            auto* choice = new QPushButton(QStringLiteral("Show resolved"), page);
            choice->setCheckable(true);
            AppTheme::setRole(choice, beside == "chip" ? "chip" : "segment");
            row->addWidget(choice);
        } else if (beside == "tab") {
            auto* tabs = new QTabBar(page);
            tabs->addTab(QStringLiteral("Alerts"));
            tabs->addTab(QStringLiteral("Rules"));
            row->addWidget(tabs);
        } else if (beside == "toolbar action") {
            auto* bar = new AppBar(page, QStringLiteral("Logs"));
            bar->addIconAction(AppIcons::Ref("refresh"), QStringLiteral("Refresh"));
            row->addWidget(bar);
        } else if (beside == "clear filters") {
            auto* chips = new ServerChipRow([](std::optional<QString>) {}, page);
            chips->addTrailing(new QPushButton(QStringLiteral("Clear filters"), chips));
            row->addWidget(chips);
        } else if (beside == "search") {
            auto* search = new QLineEdit(page);
            FocusKeeper::markOwnEffect(search);
            row->addWidget(search);
        } else {
            auto* download = new QToolButton(page);
            download->setText(QStringLiteral("Download logs"));
            download->setFocusPolicy(Qt::StrongFocus);
            FocusKeeper::markOwnEffect(download);
            row->addWidget(download);
        }
        row->addStretch(1);
        ApiClient* api = client;
        connect(stop, &QPushButton::clicked, page, [stop, api] {
            stop->setEnabled(false);
            runDetached([](QPointer<QPushButton> button, ApiClient* api) -> QCoro::Task<void> {
                auto task = api->acknowledgeContainerAlert("f1");
                co_await std::move(task);
                if (button)
                    button->setEnabled(true);
            }(stop, api));
        });
        push(page, QSize(700, 300));
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator));
        stop->setFocus();
        QTRY_VERIFY(stop->hasFocus());
        QTest::keyClick(stop, Qt::Key_Space);
        QTRY_VERIFY(held->pending());
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("Details"));
        held->release(HttpResponse::empty(204));
        QTRY_COMPARE(QApplication::focusWidget(), stop);
    }

    // A busy state takes room kept for it: a toolbar action marked busy keeps its size (nothing beside it
    // moves) and the focus, and takes no press.
    void aBusyStateMovesNothing()
    {
        QWidget page;
        auto* row = new QHBoxLayout(&page);
        QList<QToolButton*> tools;
        for (const char* text : {"Regex", "Download", "Analyze"}) {
            auto* tool = new QToolButton(&page);
            tool->setText(QString::fromLatin1(text));
            tool->setFocusPolicy(Qt::StrongFocus);
            row->addWidget(tool);
            tools << tool;
        }
        auto* after = new QPushButton(QStringLiteral("Close"), &page);
        row->addWidget(after);
        row->addStretch(1);
        page.resize(500, 80);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QToolButton* analyze = tools.last();
        int pressed = 0;
        connect(analyze, &QToolButton::clicked, &page, [&pressed] { ++pressed; });
        analyze->setFocus();
        QTRY_VERIFY(analyze->hasFocus());
        const auto places = [&] {
            QList<QRect> out;
            for (QWidget* w : page.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
                out << w->geometry();
            return out;
        };
        const QList<QRect> before = places();
        BusyMark::set(analyze, true);
        page.layout()->activate();
        QCOMPARE(places(), before);
        QVERIFY(analyze->hasFocus());
        QVERIFY(BusyMark::isBusy(analyze));
        QVERIFY(analyze->text().isEmpty());
        QTest::mouseClick(analyze, Qt::LeftButton);
        QTest::keyClick(analyze, Qt::Key_Space);
        QCOMPARE(pressed, 0);
        BusyMark::set(analyze, false);
        QCOMPARE(analyze->text(), QStringLiteral("Analyze"));
    }

    // In a dialog the focus never falls to "Cancel" (Return there would throw away what was typed), and
    // a scrolled form does not jump to where Qt's move would have taken it.
    void focusInADialogAvoidsCancel()
    {
        QApplication::setDoubleClickInterval(100);
        auto held = fake->defer("POST", acknowledge);
        QWidget window;
        window.resize(600, 400);
        window.show();
        auto* dialog = new QDialog(&window);
        auto* layout = new QVBoxLayout(dialog);
        auto* scroll = new QScrollArea(dialog);
        scroll->setWidgetResizable(true);
        auto* form = new QWidget(scroll);
        auto* column = new QVBoxLayout(form);
        auto* path = new QLineEdit(QStringLiteral("compose.yaml"), form);
        auto* preview = new QPushButton(QStringLiteral("Preview"), form);
        column->addWidget(path);
        column->addWidget(preview);
        column->addSpacing(1200);
        auto* far = new QLineEdit(QStringLiteral("far below"), form);
        column->addWidget(far);
        scroll->setWidget(form);
        layout->addWidget(scroll);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
        layout->addWidget(cancel);
        dialog->resize(400, 300);
        ApiClient* api = client;
        connect(preview, &QPushButton::clicked, dialog, [preview, api]() {
            preview->setEnabled(false);
            runDetached([](QPointer<QPushButton> button, ApiClient* api) -> QCoro::Task<void> {
                auto task = api->acknowledgeContainerAlert("p1");
                co_await std::move(task);
                if (button)
                    button->setEnabled(true);
            }(preview, api));
        });
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        far->hide(); // Qt's next stop after Preview is then Cancel
        preview->setFocus();
        QTest::keyClick(preview, Qt::Key_Space);
        QTRY_VERIFY(held->pending());
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QLineEdit"));
        QCOMPARE(path->selectedText(), QString());
        held->release(HttpResponse::empty(204));
        QTRY_VERIFY(preview->hasFocus());

        // Next after Preview is now a field far down the form: the form stays where it was.
        far->show();
        QTRY_VERIFY(far->isVisible());
        QVERIFY(!cancel->hasFocus());
        const int top = scroll->verticalScrollBar()->value();
        QTRY_VERIFY(!PressGuard::of(preview)->isHeld());
        QTest::keyClick(preview, Qt::Key_Space);
        QTRY_VERIFY(held->pending());
        QVERIFY(path->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(scroll->verticalScrollBar()->value(), top);
        held->release(HttpResponse::empty(204));
        QTRY_VERIFY(preview->hasFocus());
        delete dialog;
    }
};

} // namespace tst_busy_controls

VORNICK_TEST_MAIN(tst_busy_controls, TestBusyControls)
#include "tst_busy_controls.moc"
