/*
 * Chooses and checks the fonts test programs draw with, from the VORNICK_FONT_SET and
 * FONTCONFIG_FILE environment variables and the configurations under the test fonts directory.
 * pinFonts must run before the application starts, since it only sets environment variables;
 * missingFonts needs the running application to ask which families are actually drawn.
 */
#include "font_set.h"

#include <QApplication>
#include <QByteArray>
#include <QFontInfo>
#include <QRegularExpression>
#include <QStringList>

namespace test {

void pinFonts()
{
    // An explicitly set FONTCONFIG_FILE wins; otherwise the set's file is chosen, e.g. set
    // "liberation" gives "<fonts dir>/liberation.conf".
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", QByteArray(VORNICK_TEST_FONTS "/") + fontSet().toUtf8() + ".conf");
    // What the program caches under XDG_CACHE_HOME, the font sets' fontconfig cache among it, goes there.
    qputenv("XDG_CACHE_HOME", VORNICK_TEST_CACHE);
}

QString fontSet()
{
    return qEnvironmentVariable("VORNICK_FONT_SET", QStringLiteral("dejavu"));
}

bool defaultFontSet()
{
    return fontSet() == QLatin1String("dejavu");
}

bool rowRunsUnderFontSet(const char* tag)
{
    if (defaultFontSet() || !tag)
        return true;
    // Finds the first run of three or four digits not next to another digit: "560x700" yields 560,
    // "deployment@1024" yields 1024, "catalog-1440" yields 1440.
    static const QRegularExpression width(QStringLiteral("(?:^|\\D)(\\d{3,4})(?=\\D|$)"));
    const QRegularExpressionMatch found = width.match(QString::fromUtf8(tag));
    // A tag with no such number runs under every set; otherwise only widths up to 560 do, so
    // "560x700" runs and "catalog-1440" does not.
    return !found.hasMatch() || found.captured(1).toInt() <= 560;
}

QString missingFonts()
{
    // A configuration of one's own, tried by hand, draws with whatever it names.
    if (!qEnvironmentVariable("FONTCONFIG_FILE").startsWith(QLatin1String(VORNICK_TEST_FONTS "/")))
        return {};
    const QString set = fontSet();
    // Any set name other than "liberation" and "nimbus" expects the default families.
    const QStringList families = set == QLatin1String("liberation") ? QStringList{"Liberation Sans", "Liberation Mono"}
        : set == QLatin1String("nimbus")                            ? QStringList{"Nimbus Sans", "Noto Sans Mono"}
                                                                    : QStringList{"DejaVu Sans", "DejaVu Sans Mono"};
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    // The default proportional font and a monospace request are resolved to the families actually
    // used; both must match the set's pair, in that order.
    const QStringList drawn{QFontInfo(QApplication::font()).family(), QFontInfo(mono).family()};
    if (drawn == families)
        return {};
    return QStringLiteral("the font set \"%1\" draws with %2, not with %3: scripts/setup installs its fonts")
        .arg(set, drawn.join(QStringLiteral(" and ")), families.join(QStringLiteral(" and ")));
}

} // namespace test
