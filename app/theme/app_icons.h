#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The bundled Material icons (resources :/icons/filled and :/icons/outlined), tinted at run time.
class AppIcons {
public:
    enum Style { Outlined, Filled };

    // Names an icon: AppIcons::Ref("dns") is outlined, AppIcons::Ref("dns", AppIcons::Filled) filled.
    struct Ref {
        Ref() = default;
        Ref(const char* n, Style s = Outlined)
            : name(QString::fromLatin1(n))
            , style(s)
        {
        }
        Ref(QString n, Style s = Outlined)
            : name(std::move(n))
            , style(s)
        {
        }
        QString name;
        Style style = Outlined;
        bool isNull() const { return name.isEmpty(); }
    };

    // The icon in one colour at any size (drawn at 38 % opacity when disabled); null for an unknown name.
    static QIcon icon(const Ref& ref, const QColor& color);
    // The icon drawn square at `size` logical pixels.
    static QPixmap pixmap(const Ref& ref, const QColor& color, int size, qreal devicePixelRatio = 1.0);
    // Whether the icon is bundled.
    static bool has(const Ref& ref);
    // The resource path of the icon's SVG.
    static QString path(const Ref& ref);
};
