#include "features/servers/server_container_row.h"

#include "theme/app_text.h"
#include "widgets/ellipsis_label.h"
#include "widgets/formatting.h"
#include "widgets/status_helpers.h"
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

ServerContainerRow::ServerContainerRow(const ContainerInfo& container, bool stale, std::optional<QDateTime> heartbeat,
    const QDateTime& now, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent)
    , onOpen_(std::move(onOpen))
{
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* name = new EllipsisLabel(container.name, this);
    AppText::apply(name, AppText::titleSmall());
    left->addWidget(name);
    idLine_ = container.containerId.size() > 12 ? container.containerId.left(12) : container.containerId;
    if (container.image)
        idLine_ += QStringLiteral("  ·  ") + *container.image;
    auto* id = new EllipsisLabel(idLine_, this);
    AppText::apply(id, AppText::mono());
    left->addWidget(id);
    layout->addLayout(left, 1);

    StatusResult status;
    if (stale) {
        status = {QStringLiteral("Unknown"), StatusTone::Neutral};
        subtitle_ = QStringLiteral("Was ") + containerStatus(container.state).label.toLower();
        if (heartbeat)
            subtitle_ += QStringLiteral(" · ") + formatAgo(*heartbeat, now);
    } else {
        status = containerStatusDetailed(container.state, container.status);
        subtitle_ = container.status.value_or(QString());
    }
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    pill_ = new StatusPill(status, this);
    right->addWidget(pill_, 0, Qt::AlignRight);
    if (!subtitle_.isEmpty())
        right->addWidget(AppText::label(subtitle_, AppText::bodySmall(), this), 0, Qt::AlignRight);
    layout->addLayout(right);
}

void ServerContainerRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) {
        const auto open = onOpen_;
        open();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
