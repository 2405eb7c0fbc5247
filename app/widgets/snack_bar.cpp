#include "widgets/snack_bar.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

SnackBar* SnackBar::show(QWidget* anchor, const QString& text, std::optional<QString> actionLabel,
    std::function<void()> onAction, int durationMs)
{
    if (!anchor)
        return nullptr;
    QWidget* window = anchor->window();
    if (SnackBar* old = current(window))
        old->dismiss();
    auto* bar = new SnackBar(window, text, std::move(actionLabel), std::move(onAction), durationMs);
    bar->QFrame::show();
    bar->raise();
    return bar;
}

SnackBar* SnackBar::current(const QWidget* anchor)
{
    if (!anchor)
        return nullptr;
    for (SnackBar* bar : anchor->window()->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->property("dismissed").toBool())
            return bar;
    }
    return nullptr;
}

SnackBar::SnackBar(QWidget* window, const QString& text, std::optional<QString> actionLabel,
    std::function<void()> onAction, int durationMs)
    : QFrame(window)
    , onAction_(std::move(onAction))
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("snackBar"));
    setStyleSheet(
        QStringLiteral("#snackBar { background: %1; border-radius: 10px; }").arg(c.surfaceContainerHighest.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(8);
    text_ = AppText::label(text, AppText::bodyMedium(), this);
    text_->setWordWrap(true);
    text_->setMinimumHeight(36);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text_, 1);
    if (actionLabel && onAction_) {
        auto* button = new QPushButton(*actionLabel, this);
        AppTheme::setRole(button, "text");
        connect(button, &QPushButton::clicked, this, [this] {
            auto callback = onAction_;
            dismiss();
            callback();
        });
        layout->addWidget(button);
    }
    window->installEventFilter(this);
    QTimer::singleShot(durationMs, this, &SnackBar::dismiss);
    place();
}

QString SnackBar::text() const
{
    return text_->text();
}

void SnackBar::dismiss()
{
    setProperty("dismissed", true);
    hide();
    deleteLater();
}

void SnackBar::place()
{
    QWidget* window = parentWidget();
    const int width = std::min(window->width() - 24, 560);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - 16, width, height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}
