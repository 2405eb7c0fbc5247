/*
 * Sets up and tears down a screen test's objects: startFake() makes the fake and a client on its
 * base URL, and showNavigator() and pushPage() show pages in a navigator that replaces any earlier
 * one. tearDown() deletes the navigator and dialogs first, lets their posted work run, then drops
 * the push, the client and the fake.
 */
#include "screen_test.h"

#include "api/api_client.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QPointer>

namespace test {

QString snack(const QWidget* anchor)
{
    const SnackBar* bar = SnackBar::current(anchor);
    return bar ? bar->text() : QString();
}

void closeDialogs()
{
    // QPointer turns null when a dialog dies along with one deleted before it, and deleting null
    // does nothing.
    QList<QPointer<QDialog>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w))
            open.append(d);
    for (const QPointer<QDialog>& d : std::as_const(open))
        delete d.data();
}

void ScreenTest::startFake()
{
    fake = new FakeControlPlane;
    client = new ApiClient(fake->baseUrl());
}

PageNavigator* ScreenTest::showNavigator(QSize size, QWidget* root)
{
    delete navigator;
    navigator = new PageNavigator(root ? root : new QWidget);
    navigator->resize(size);
    navigator->show();
    return navigator;
}

void ScreenTest::pushPage(QWidget* page, QSize size)
{
    showNavigator(size);
    pushed.emplace(navigator->push(page));
}

void ScreenTest::tearDown()
{
    delete navigator;
    navigator = nullptr;
    closeDialogs();
    // The pushes and requests of the deleted pages finish here rather than in the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    pushed.reset();
    delete client;
    client = nullptr;
    delete fake;
    fake = nullptr;
}

} // namespace test
