#pragma once
#include <QColor>
#include <QIconEngine>
#include <QString>

// Draws an SVG in one colour at whatever size is asked; disabled icons at 38 % opacity.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(QString svgPath, QColor color);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;
    QString key() const override { return QStringLiteral("vornick-tinted"); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    // The SVG rendered into a transparent pixmap of `size` device pixels, filled with `color`.
    static QPixmap render(const QString& svgPath, const QColor& color, const QSize& size);

private:
    QString svgPath_;
    QColor color_;
};
