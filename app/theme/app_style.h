#pragma once
#include <QProxyStyle>

// The application style: Fusion underneath the style sheet, with the few things a style sheet
// cannot say. Arrows (drop-downs, spin boxes, sort indicators) are the bundled chevrons tinted in
// the palette's text colour, so they show in either theme; a tool button's menu arrow is not drawn
// (the panel's menu buttons are icons of their own); a drop-down lists up to a dozen items before
// it scrolls; and every pop-up menu opens inside its window. Polishing also puts the shared input
// rules on each widget: the wheel guard, the drop-down width, a line edit's start in view and a
// button's press guard; and it installs the focus keeper for the application.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    AppStyle();

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A file holding the chevron `icon` (the drop-down's by default) in `color`, for the style
    // sheet's arrow images.
    static QString arrowImage(const QColor& color, const char* icon = "expand_more");
    // Moves a menu about to open at `menu`'s position so that it lies inside `window` where it fits.
    static void keepInside(QWidget* menu, const QWidget* window);
};
