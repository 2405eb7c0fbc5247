/*
 * Checks that every resource compiled into the program, apart from those under two excluded
 * prefixes, opens and is non-empty, that each SVG among them renders visibly, and that each icon
 * under :/icons/ maps back to its own path through AppIcons and draws when tinted.
 * shippedResources walks the resource tree on each call and feeds both the row table and the icon
 * loop, and drawsSomething is the shared test for a rendered image having any visible pixel.
 */
#include "theme/app_icons.h"

#include "test_main.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

namespace tst_resources {

// Every file the panel ships in its resources, with Qt's own left out.
QStringList shippedResources()
{
    QStringList paths;
    // QDir::Files with Subdirectories yields every embedded file at any depth and skips the
    // directory entries themselves.
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(QStringLiteral(":/qt-project.org")) && !path.startsWith(QStringLiteral(":/qpdf")))
            paths.append(path);
    }
    // Sorting keeps the data rows, named after their paths, in a fixed order from run to run.
    paths.sort();
    return paths;
}

// Whether any pixel of `image` is drawn.
bool drawsSomething(const QImage& image)
{
    // Scans row by row and returns at the first pixel with non-zero alpha, so an image that is all
    // transparent, or has no pixels, gives false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

class TestResources : public QObject {
    Q_OBJECT

private slots:
    // A broken file (a merge's conflict markers, a truncated SVG) logs a warning and draws blank.
    void everyResourceLoadsAndDraws_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString& path : shippedResources())
            QTest::newRow(qPrintable(path)) << path;
    }
    void everyResourceLoadsAndDraws()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 0);
        // Files other than SVGs are only checked for being readable and non-empty.
        if (!path.endsWith(QStringLiteral(".svg")))
            return;
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        // The canvas starts fully transparent, so any pixel with alpha left after rendering came
        // from the SVG.
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // Painting is ended before the pixels are read back.
        painter.end();
        QVERIFY(drawsSomething(image));
    }

    void iconsDrawTinted()
    {
        const QStringList paths = shippedResources();
        // Guards against the loop passing with nothing checked if the icon folder went missing.
        QVERIFY(paths.contains(QStringLiteral(":/icons/outlined/pause.svg")));
        for (const QString& path : paths) {
            if (!path.startsWith(QStringLiteral(":/icons/")))
                continue;
            // For ":/icons/filled/pause.svg" the parts are ":", "icons", "filled", "pause.svg", so
            // index 2 picks the style and any folder other than "filled" counts as Outlined.
            const QStringList parts = path.split(QLatin1Char('/'));
            const AppIcons::Ref ref(QFileInfo(path).completeBaseName(),
                parts.value(2) == QStringLiteral("filled") ? AppIcons::Filled : AppIcons::Outlined);
            QCOMPARE(AppIcons::path(ref), path);
            const QPixmap pixmap = AppIcons::pixmap(ref, Qt::black, 24);
            // The path is the failure message, so a failing icon is named in the output.
            QVERIFY2(!pixmap.isNull() && drawsSomething(pixmap.toImage()), qPrintable(path));
        }
    }
};

} // namespace tst_resources

VORNICK_TEST_MAIN(tst_resources, TestResources)
#include "tst_resources.moc"
