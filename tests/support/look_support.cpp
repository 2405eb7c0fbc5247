#include "look_support.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>

namespace test {

namespace {

// Whether an animation that will end still runs under `root`, also inside graphics scenes (charts).
bool animating(QObject* root)
{
    for (QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running && a->loopCount() >= 0)
            return true;
    for (QGraphicsView* view : root->findChildren<QGraphicsView*>()) {
        if (!view->scene())
            continue;
        for (QGraphicsItem* item : view->scene()->items())
            if (QGraphicsObject* object = item->toGraphicsObject(); object && animating(object))
                return true;
    }
    return false;
}

} // namespace

bool settleLook(QWidget* scene, int timeoutMs)
{
    QWidget* window = scene->window();
    for (int quiet = 0; quiet < 2;) {
        if (!QTest::qWaitFor([window] { return !animating(window); }, timeoutMs))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quiet = animating(window) ? 0 : quiet + 1;
    }
    return true;
}

bool saveLook(const QPixmap& shot, const QString& name)
{
    if (shot.isNull())
        return false;
    const QString dir = qEnvironmentVariable("VORNICK_LOOK_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return shot.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

bool openLookControlPlane(std::unique_ptr<FakeControlPlane>& fake, std::unique_ptr<ApiClient>& client)
{
    const QString base = qEnvironmentVariable("VORNICK_LOOK_CONTROL_PLANE");
    if (!base.isEmpty()) {
        client = std::make_unique<ApiClient>(base);
        return false;
    }
    fake = std::make_unique<FakeControlPlane>();
    client = std::make_unique<ApiClient>(fake->baseUrl());
    return true;
}

} // namespace test
