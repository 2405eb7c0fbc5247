/*
 * Renders an SVG file as a one-colour pixmap for QIcon and keeps each result in QPixmapCache.
 * paint and pixmap both go through scaledPixmap, which picks the colour and pixel size and then
 * calls the static render.
 */
#include "theme/tinted_icon_engine.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

TintedIconEngine::TintedIconEngine(QString svgPath, QColor color)
    : svgPath_(std::move(svgPath))
    , color_(color)
{
}

QPixmap TintedIconEngine::render(const QString& svgPath, const QColor& color, const QSize& size)
{
    // An empty size yields a null pixmap, which is never cached.
    if (size.isEmpty())
        return {};
    // The key holds the path, the colour with its alpha and the pixel size, so dimmed or larger
    // copies are cached apart.
    const QString key = QStringLiteral("tint:%1:%2:%3x%4")
                            .arg(svgPath, color.name(QColor::HexArgb))
                            .arg(size.width())
                            .arg(size.height());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer svg(svgPath);
        // A wider box keeps the glyph square at its start: buttons use the rest as the gap before their text.
        const qreal side = std::min(size.width(), size.height());
        svg.render(&p, QRectF(0, (size.height() - side) / 2, side, side));
        // SourceIn keeps the alpha the SVG painted and replaces its colours with `color`.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pm.rect(), color);
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

void TintedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pm = scaledPixmap(rect.size(), mode, state, dpr);
    painter->drawPixmap(rect, pm);
}

QPixmap TintedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TintedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    QColor color = color_;
    // Example: an opaque colour gets alpha 0.38, about 97 of 255.
    if (mode == QIcon::Disabled)
        color.setAlphaF(color.alphaF() * 0.38f);
    // At scale 2, a 24×24 request renders 48×48 pixels marked with ratio 2, so it paints at 24×24
    // logical size.
    QPixmap pm = render(svgPath_, color, size * scale);
    pm.setDevicePixelRatio(scale);
    return pm;
}

QIconEngine* TintedIconEngine::clone() const
{
    return new TintedIconEngine(svgPath_, color_);
}
