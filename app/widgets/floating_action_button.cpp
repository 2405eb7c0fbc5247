#include "widgets/floating_action_button.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

FloatingActionButton::FloatingActionButton(const QIcon& icon, const QString& tooltip, QWidget* page)
    : QAbstractButton(page)
{
    setIcon(icon);
    setIconSize(QSize(24, 24));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);
    page->installEventFilter(this);
    place();
}

void FloatingActionButton::place()
{
    if (auto* page = parentWidget()) {
        move(page->width() - width() - 16, page->height() - height() - 16);
        raise();
    }
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return false;
}

void FloatingActionButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = AppTheme::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = c.primary;
    if (isDown())
        fill = fill.lighter(112);
    else if (underMouse())
        fill = fill.lighter(106);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    const QRect iconRect(QPoint((width() - 24) / 2, (height() - 24) / 2), QSize(24, 24));
    icon().paint(&p, iconRect);
}
