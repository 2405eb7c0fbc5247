/*
 * Builds the two colour schemes: the dark one from fixed ARGB values, the light one from a seed
 * colour. The seed is converted from sRGB to CIELAB lightness, chroma and hue. Each light role is
 * then a tone of a tonal palette, meaning a chosen lightness at that palette's chroma and hue. The
 * tone is converted back to sRGB, with chroma lowered until the colour fits the gamut.
 */
#include "theme/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace {

QColor argb(QRgb v)
{
    return QColor::fromRgba(v);
}

// --- CIELAB <-> sRGB (D65), enough to build tonal palettes.
double linearize(double c)
{
    // Undoes the sRGB transfer curve, linear below the 0.04045 knee and a 2.4 power above it;
    // delinearize is its inverse.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double delinearize(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

constexpr double Xn = 0.95047, Yn = 1.0, Zn = 1.08883;

double labF(double t)
{
    // CIELAB's f is a cube root above 216/24389 and a linear segment below it; labFInv undoes it.
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

double labFInv(double f)
{
    const double f3 = f * f * f;
    return f3 > 216.0 / 24389.0 ? f3 : (116.0 * f - 16.0) / (24389.0 / 27.0);
}

struct Lch {
    double l, c, h; // h in radians
};

Lch toLch(const QColor& color)
{
    // Converts linear sRGB to XYZ with the sRGB matrix, then to L*, a*, b*. Chroma is the length
    // of (a*, b*) and hue is its angle, so for a grey the hue is arbitrary.
    const double r = linearize(color.redF()), g = linearize(color.greenF()), b = linearize(color.blueF());
    const double x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
    const double fx = labF(x / Xn), fy = labF(y / Yn), fz = labF(z / Zn);
    const double l = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), bb = 200.0 * (fy - fz);
    return {l, std::hypot(a, bb), std::atan2(bb, a)};
}

// The colour at lightness `l`, hue and chroma as given, chroma reduced until it fits sRGB.
QColor fromLch(double l, double c, double h)
{
    // Tries chroma c, c−1, c−2 and so on while it stays at or above 0, and the first one whose
    // linear RGB lies in 0..1 wins. Example: c = 48.5 tries 48.5 down to 0.5 but never exactly 0.
    for (double chroma = c; chroma >= 0; chroma -= 1.0) {
        const double a = chroma * std::cos(h), b = chroma * std::sin(h);
        const double fy = (l + 16.0) / 116.0, fx = fy + a / 500.0, fz = fy - b / 200.0;
        const double x = Xn * labFInv(fx), y = Yn * labFInv(fy), z = Zn * labFInv(fz);
        const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
        const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
        const double bl = 0.0557 * x - 0.2040 * y + 1.0570 * z;
        const double eps = 1e-4;
        // The 1e-4 slack accepts rounding just outside 0..1, and the clamps around delinearize
        // keep each channel in 0..1.
        if (r >= -eps && r <= 1 + eps && g >= -eps && g <= 1 + eps && bl >= -eps && bl <= 1 + eps) {
            auto ch = [](double v) { return std::clamp(delinearize(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
            return QColor::fromRgbF(float(ch(r)), float(ch(g)), float(ch(bl)));
        }
    }
    // Reached only when no tried chroma fits: a neutral grey whose linear value is the luminance Y
    // of lightness l.
    const int grey = int(std::round(255 * delinearize(labFInv((l + 16.0) / 116.0))));
    return QColor(grey, grey, grey);
}

struct Palette {
    double c, h;
    QColor tone(int t) const { return fromLch(t, c, h); }
};

} // namespace

ColorScheme ColorScheme::darkScheme()
{
    ColorScheme s;
    s.dark = true;
    s.primary = argb(0xFF34B8A6);
    s.onPrimary = argb(0xFF03211D);
    s.primaryContainer = argb(0xFF16423C);
    s.onPrimaryContainer = argb(0xFFA5EFE3);
    s.secondary = argb(0xFFB4BEC9);
    s.onSecondary = argb(0xFF1B2127);
    s.secondaryContainer = argb(0xFF31373E);
    s.onSecondaryContainer = argb(0xFFE6EAEE);
    s.tertiary = argb(0xFF8FB4D9);
    s.onTertiary = argb(0xFF0F2336);
    s.tertiaryContainer = argb(0xFF233547);
    s.onTertiaryContainer = argb(0xFFCFE2F5);
    s.error = argb(0xFFF0625A);
    s.onError = argb(0xFF2D0806);
    s.errorContainer = argb(0xFF4A1F1C);
    s.onErrorContainer = argb(0xFFFFD9D5);
    s.surface = argb(0xFF1A1D21);
    s.onSurface = argb(0xFFE6EAEE);
    s.surfaceContainerLowest = argb(0xFF16191C);
    s.surfaceContainerLow = argb(0xFF1F2327);
    s.surfaceContainer = argb(0xFF23282D);
    s.surfaceContainerHigh = argb(0xFF2A2F35);
    s.surfaceContainerHighest = argb(0xFF31373E);
    s.onSurfaceVariant = argb(0xFFA2ACB7);
    s.outline = argb(0xFF4A535D);
    s.outlineVariant = argb(0xFF343B43);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFFE6EAEE);
    s.onInverseSurface = argb(0xFF1A1D21);
    s.inversePrimary = argb(0xFF00695C);
    s.surfaceTint = QColor(Qt::transparent);
    return s;
}

ColorScheme ColorScheme::lightFromSeed(const QColor& seed)
{
    const Lch lch = toLch(seed);
    const double pi = 3.14159265358979323846;
    // The primary keeps the seed's hue with a chroma of at least 48, so a greyish seed still gives
    // a coloured primary. The low-chroma palettes keep that hue, while tertiary turns it by 60
    // degrees and error has its own hue of 25 degrees.
    const Palette p{std::max(lch.c, 48.0), lch.h};
    const Palette sec{16.0, lch.h};
    const Palette ter{24.0, lch.h + pi / 3.0};
    const Palette n{4.0, lch.h};
    const Palette nv{8.0, lch.h};
    const Palette err{84.0, 25.0 * pi / 180.0};

    ColorScheme s;
    s.dark = false;
    // Each colour at tone 40 or 90 is paired with its text colour at tone 100 or 10, a wide
    // lightness gap.
    s.primary = p.tone(40);
    s.onPrimary = p.tone(100);
    s.primaryContainer = p.tone(90);
    s.onPrimaryContainer = p.tone(10);
    s.secondary = sec.tone(40);
    s.onSecondary = sec.tone(100);
    s.secondaryContainer = sec.tone(90);
    s.onSecondaryContainer = sec.tone(10);
    s.tertiary = ter.tone(40);
    s.onTertiary = ter.tone(100);
    s.tertiaryContainer = ter.tone(90);
    s.onTertiaryContainer = ter.tone(10);
    s.error = err.tone(40);
    s.onError = err.tone(100);
    s.errorContainer = err.tone(90);
    s.onErrorContainer = err.tone(10);
    // Surfaces come from the near-grey palette: the lowest container is at tone 100, then low down
    // to highest run from 96 to 90, 2 tones apart.
    s.surface = n.tone(98);
    s.onSurface = n.tone(10);
    s.surfaceContainerLowest = n.tone(100);
    s.surfaceContainerLow = n.tone(96);
    s.surfaceContainer = n.tone(94);
    s.surfaceContainerHigh = n.tone(92);
    s.surfaceContainerHighest = n.tone(90);
    s.onSurfaceVariant = nv.tone(30);
    s.outline = nv.tone(50);
    s.outlineVariant = nv.tone(80);
    s.shadow = QColor(Qt::black);
    s.scrim = QColor(Qt::black);
    s.inverseSurface = n.tone(20);
    s.onInverseSurface = n.tone(95);
    s.inversePrimary = p.tone(80);
    s.surfaceTint = QColor(Qt::transparent);
    return s;
}
