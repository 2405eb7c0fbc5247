/*
 * Builds a centred status panel inside a scroll area: an icon, a title, an optional message and an
 * optional action button, stacked in a column at most 420 px wide. Stretches above, below and
 * beside the column keep it in the middle of the free space. The two error factories build the
 * error variant from an exception, with a Retry action.
 */
#include "widgets/state_message.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/describe_load_error.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StateMessage::StateMessage(AppIcons::Ref icon, QString title, std::optional<QString> message,
    std::optional<QString> actionLabel, AppIcons::Ref actionIcon, std::function<void()> onAction, bool isError,
    QWidget* parent)
    : QScrollArea(parent)
    , title_(std::move(title))
    , message_(std::move(message))
    , isError_(isError)
    , onAction_(std::move(onAction))
{
    const ColorScheme& c = AppTheme::current().colors;
    // The content follows the viewport's size, so the stretches can centre the column; content
    // taller than the viewport scrolls vertically, while horizontal scrolling is off so long text
    // wraps instead.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);

    auto* column = new QWidget(content);
    column->setMaximumWidth(420);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* iconLabel = new QLabel(column);
    iconLabel->setObjectName(QStringLiteral("stateIcon"));
    // The icon is tinted with the error colour or the outline colour, and rendered at the device
    // pixel ratio so it stays sharp on high-density screens.
    iconLabel->setPixmap(AppIcons::pixmap(icon, isError_ ? c.error : c.outline, 48, devicePixelRatioF()));
    iconLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(iconLabel);
    layout->addSpacing(12);

    auto* titleLabel = AppText::label(title_, AppText::titleMedium(), column);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);

    if (message_) {
        layout->addSpacing(6);
        auto* messageLabel = AppText::label(*message_, AppText::bodyMedium().withColor(c.onSurfaceVariant), column);
        messageLabel->setAlignment(Qt::AlignCenter);
        messageLabel->setWordWrap(true);
        messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(messageLabel);
    }

    // The button is added only when both a label and a callback are given; a label alone adds
    // nothing.
    if (actionLabel && onAction_) {
        layout->addSpacing(16);
        auto* button = new QPushButton(*actionLabel, column);
        AppTheme::setRole(button, "tonal");
        // A null action icon falls back to arrow_forward.
        button->setIcon(
            AppIcons::icon(actionIcon.isNull() ? AppIcons::Ref("arrow_forward") : actionIcon, c.onSecondaryContainer));
        button->setIconSize(QSize(18, 18));
        connect(button, &QPushButton::clicked, this, [this] { onAction_(); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The stretch factor of 1000 against 1 on each side gives the column nearly all the width, up
    // to its 420 px cap; any width beyond that is shared equally by the two side stretches.
    row->addWidget(column, 1000);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    setWidget(content);
}

StateMessage* StateMessage::error(
    std::exception_ptr error, std::function<void()> onRetry, const QString& what, QWidget* parent)
{
    // The title joins a fixed prefix with `what`: "projects" gives "Couldn't load projects".
    return new StateMessage(AppIcons::Ref("cloud_off"), QStringLiteral("Couldn't load ") + what,
        describeLoadError(error), QStringLiteral("Retry"), AppIcons::Ref("refresh"), std::move(onRetry), true, parent);
}

StateMessage* StateMessage::error(
    const std::exception& error, std::function<void()> onRetry, const QString& what, QWidget* parent)
{
    return new StateMessage(AppIcons::Ref("cloud_off"), QStringLiteral("Couldn't load ") + what,
        describeLoadError(error), QStringLiteral("Retry"), AppIcons::Ref("refresh"), std::move(onRetry), true, parent);
}
