/*
 * Draws a toned notice: an icon, a title and a message stacked in a column, and an optional action
 * button. The frame is painted by hand from the tone: a light fill with a stronger rounded border.
 * addDetail puts more widgets into the same column under the message.
 */
#include "widgets/notice_banner.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

NoticeBanner::NoticeBanner(StatusTone tone, AppIcons::Ref icon, QString title, QString message,
    std::optional<QString> actionLabel, std::function<void()> onAction, QWidget* parent)
    : QFrame(parent)
    , tone_(tone)
    , onAction_(std::move(onAction))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(AppIcons::pixmap(icon, toneColor(tone), 20, devicePixelRatioF()));
    iconLabel->setFixedSize(20, 20);
    row->addWidget(iconLabel, 0, Qt::AlignTop);

    column_ = new QVBoxLayout;
    column_->setSpacing(2);
    auto* titleLabel = AppText::label(title, AppText::titleSmall(), this);
    titleLabel->setWordWrap(true);
    auto* messageLabel = AppText::label(message, AppText::bodySmall(), this);
    messageLabel->setWordWrap(true);
    column_->addWidget(titleLabel);
    column_->addWidget(messageLabel);
    row->addLayout(column_, 1);

    // The button needs both an action label and a callback; with only one of them no button is
    // made.
    if (actionLabel && onAction_) {
        auto* button = new QPushButton(*actionLabel, this);
        AppTheme::setRole(button, "text");
        // Calls the stored copy of the callback, which lives as long as the banner.
        connect(button, &QPushButton::clicked, this, [this] { onAction_(); });
        row->addWidget(button, 0, Qt::AlignTop);
    }
}

// Reparents `detail` to the banner, so the banner owns and deletes it.
void NoticeBanner::addDetail(QWidget* detail)
{
    detail->setParent(this);
    column_->addWidget(detail);
}

// Fills with the tone's color at 8% opacity and outlines with it at 40%, with 10 px corners.
void NoticeBanner::paintEvent(QPaintEvent*)
{
    QColor fill = toneColor(tone_);
    fill.setAlphaF(0.08f);
    QColor border = toneColor(tone_);
    border.setAlphaF(0.4f);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // Moving the edges in by half a pixel centres the 1 px pen on pixels inside the widget, so the
    // border is not clipped and not blurred across two pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
