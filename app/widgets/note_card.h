#pragma once
#include "theme/app_icons.h"

#include <QColor>
#include <QString>

class QFrame;
class QWidget;
struct TextStyle;

// A notice inside a page: a card filled with `fill` (12 px corners), an 18 px icon at its top left and
// the text beside it, wrapping and selectable, in `style`.
QFrame* noteCard(const QColor& fill, const AppIcons::Ref& icon, const QColor& iconColor, const QString& text,
    const TextStyle& style, QWidget* parent);
