/*
 * Maps an icon reference to its bundled SVG resource path, and builds tinted icons and pixmaps
 * from that file. Each returns a null result when the resource is absent.
 */
#include "theme/app_icons.h"

#include "theme/tinted_icon_engine.h"

#include <QDebug>
#include <QFile>

QString AppIcons::path(const Ref& ref)
{
    return QStringLiteral(":/icons/%1/%2.svg")
        .arg(ref.style == Filled ? QStringLiteral("filled") : QStringLiteral("outlined"), ref.name);
}

bool AppIcons::has(const Ref& ref)
{
    return !ref.isNull() && QFile::exists(path(ref));
}

QIcon AppIcons::icon(const Ref& ref, const QColor& color)
{
    if (!has(ref)) {
        qWarning("AppIcons: no bundled icon %s", qPrintable(path(ref)));
        return {};
    }
    return QIcon(new TintedIconEngine(path(ref), color));
}

QPixmap AppIcons::pixmap(const Ref& ref, const QColor& color, int size, qreal devicePixelRatio)
{
    if (!has(ref))
        return {};
    // Rendering is in device pixels: 20 logical pixels at ratio 2 gives a 40 by 40 image. The
    // ratio set next makes it draw at 20 again.
    QPixmap pm = TintedIconEngine::render(path(ref), color, QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}
