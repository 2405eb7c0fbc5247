#pragma once
// What a screen test shares: a fake control plane, a client on it, a navigator a page is shown in, and
// finding what the screen shows on top of itself (dialogs, sheets, snack bars).
#include "fake_control_plane.h"

#include <QApplication>
#include <QCoroTask>
#include <QObject>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <optional>

class ApiClient;
class PageNavigator;

namespace test {

// The first visible widget of type T below `owner` (with this object name when one is given), or null.
template <typename T = QDialog> T* shown(const QWidget* owner, const QString& name = {})
{
    for (T* w : owner->findChildren<T*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// The first visible window of type T (with this object name when one is given), parented or not, or null.
template <typename T = QDialog> T* shownWindow(const QString& name = {})
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
            return t;
    return nullptr;
}

// The text of the snack bar shown over `anchor`'s window, or an empty text.
QString snack(const QWidget* anchor);

// Deletes every dialog still open (a dialog may delete others with itself).
void closeDialogs();

// A test class of a screen against the fake control plane derives from this: init() calls startFake()
// and states the replies, a test shows its page (push() or its own widget), and cleanup() deletes the
// test's own widgets, then calls tearDown().
class ScreenTest : public QObject {
    Q_OBJECT

protected:
    FakeControlPlane* fake = nullptr;
    ApiClient* client = nullptr;
    PageNavigator* navigator = nullptr; // made by showNavigator() or push()
    // The push of the page push() showed: it completes with the value the page is popped with.
    std::optional<QCoro::Task<QVariant>> pushed;

    // A new fake control plane and a client on it.
    void startFake();
    // Shows a navigator of `size` on `root` (a blank page when null); it owns the root and its pages.
    PageNavigator* showNavigator(QSize size = {1000, 800}, QWidget* root = nullptr);
    // Shows a navigator of `size` and pushes `page` onto it (`pushed` keeps the push).
    template <typename Page> Page* push(Page* page, QSize size = {1000, 800})
    {
        pushPage(page, size);
        return page;
    }
    // Deletes the navigator with its pages and the dialogs left open, lets what they posted run, then
    // deletes the push, the client and the fake.
    void tearDown();

private:
    void pushPage(QWidget* page, QSize size);
};

} // namespace test
