/*
 * A fixed square widget that paints the logo SVG from the resource file, scaled to fill its whole
 * rectangle on every paint.
 */
#include "widgets/app_logo.h"

#include <QPainter>
#include <QSvgRenderer>

AppLogo::AppLogo(int size, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Vornick logo"));
}

void AppLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg(QStringLiteral(":/branding/logo.svg"));
    svg.render(&p, QRectF(rect()));
}
