#include "theme/app_style.h"

#include "theme/app_icons.h"
#include "widgets/drop_down_width.h"
#include "widgets/focus_keeper.h"
#include "widgets/press_guard.h"
#include "widgets/text_field.h"
#include "widgets/wheel_guard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>

namespace {

const char* arrowIcon(QStyle::PrimitiveElement element)
{
    switch (element) {
    case QStyle::PE_IndicatorArrowDown:
        return "expand_more";
    case QStyle::PE_IndicatorArrowUp:
        return "expand_less";
    case QStyle::PE_IndicatorArrowLeft:
        return "chevron_left";
    case QStyle::PE_IndicatorArrowRight:
        return "chevron_right";
    default:
        return nullptr;
    }
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void AppStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (const char* icon = arrowIcon(element)) {
        const bool enabled = option->state & State_Enabled;
        QColor color = option->palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
        const int side = std::max(8, std::min({option->rect.width(), option->rect.height(), 20}));
        const QRect box(option->rect.center() - QPoint(side / 2, side / 2), QSize(side, side));
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(box, AppIcons::pixmap(AppIcons::Ref(icon), color, side, dpr));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int AppStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    // A drop-down opens as a list below its field rather than over it, so it never starts clipped
    // at the window's top edge.
    if (hint == SH_ComboBox_Popup)
        return 0;
    // Dialog buttons stand in one order on every platform: the confirming button last on the right,
    // "Cancel" to its left, and other actions (e.g. "Rotate secret") apart at the left edge.
    if (hint == SH_DialogButtonLayout)
        return QDialogButtonBox::MacLayout;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    FocusKeeper::install();
    WheelGuard::guard(widget);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        PressGuard::of(button);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setMaxVisibleItems(12);
        DropDownWidth::keep(combo);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        showTextStart(edit);
    } else if (qobject_cast<QMenu*>(widget)) {
        widget->installEventFilter(this);
    }
}

bool AppStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* menu = static_cast<QMenu*>(watched);
        // A sub-menu or a menu with no window behind it keeps the place Qt chose.
        const QWidget* owner = menu->parentWidget();
        if (owner && !qobject_cast<const QMenu*>(owner))
            keepInside(menu, owner->window());
    }
    return QProxyStyle::eventFilter(watched, event);
}

void AppStyle::keepInside(QWidget* menu, const QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    QRect geometry = menu->geometry();
    if (geometry.width() > area.width() || geometry.height() > area.height())
        return;
    if (geometry.right() > area.right())
        geometry.moveRight(area.right());
    if (geometry.left() < area.left())
        geometry.moveLeft(area.left());
    if (geometry.bottom() > area.bottom())
        geometry.moveBottom(area.bottom());
    if (geometry.top() < area.top())
        geometry.moveTop(area.top());
    if (geometry != menu->geometry())
        menu->move(geometry.topLeft());
}

QString AppStyle::arrowImage(const QColor& color, const char* icon)
{
    // The style sheet draws a drop-down's arrow only from an image file, so the tinted chevron is
    // written once per colour to a folder that lives as long as the process.
    static QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString path
        = folder.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(icon), color.name(QColor::HexArgb).mid(1)));
    if (!QFile::exists(path))
        AppIcons::pixmap(AppIcons::Ref(icon), color, 20, 2.0).save(path);
    return path;
}
