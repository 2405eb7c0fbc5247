#pragma once
#include <QColor>
#include <QFont>

// A text style: font, colour and line height (a multiple of the font size; 0 keeps the font's own).
struct TextStyle {
    QFont font;
    QColor color;
    qreal lineHeight = 0;

    // The same style in another colour.
    TextStyle withColor(const QColor& c) const
    {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
    // The same style with another weight (QFont::Weight or 100..900).
    TextStyle withWeight(int weight) const
    {
        TextStyle s = *this;
        s.font.setWeight(QFont::Weight(weight));
        return s;
    }
};
