#include "look_support.h"

#include <QDir>

namespace test {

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
