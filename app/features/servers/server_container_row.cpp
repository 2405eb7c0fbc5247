/*
 * Builds and refreshes one container row: a hidden divider line on top, then the name and the
 * shortened id with its image on the left, and a status pill with an optional subtitle on the
 * right. The constructor lays out the widgets with empty text and then calls setContainer, so the
 * first fill and every later refresh take the same path. setContainer derives the id line, status
 * and subtitle, and touches only the widgets whose value differs from what is shown. A left-button
 * release inside the row hands the stored container to the open callback.
 */
#include "features/servers/server_container_row.h"

#include "theme/app_text.h"
#include "widgets/ellipsis_label.h"
#include "widgets/formatting.h"
#include "widgets/status_helpers.h"
#include "widgets/status_pill.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

ServerContainerRow::ServerContainerRow(const ContainerInfo& container, bool stale, std::optional<QDateTime> heartbeat,
    const QDateTime& now, std::function<void(const ContainerInfo&)> onOpen, QWidget* parent)
    : QWidget(parent)
    , onOpen_(std::move(onOpen))
{
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    divider_ = new QFrame(this);
    divider_->setFrameShape(QFrame::HLine);
    divider_->hide();
    outer->addWidget(divider_);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    outer->addLayout(layout);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    name_ = new EllipsisLabel(QString(), this);
    AppText::apply(name_, AppText::titleSmall());
    left->addWidget(name_);
    id_ = new EllipsisLabel(QString(), this);
    AppText::apply(id_, AppText::mono());
    left->addWidget(id_);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    pill_ = new StatusPill(QString(), StatusTone::Neutral, this);
    right->addWidget(pill_, 0, Qt::AlignRight);
    subtitleLabel_ = AppText::label(QString(), AppText::bodySmall(), this);
    subtitleLabel_->hide();
    right->addWidget(subtitleLabel_, 0, Qt::AlignRight);
    layout->addLayout(right);

    setContainer(container, stale, heartbeat, now);
}

void ServerContainerRow::setContainer(
    const ContainerInfo& container, bool stale, std::optional<QDateTime> heartbeat, const QDateTime& now)
{
    container_ = container;
    // Only the first 12 characters of the id are kept, so a 64-character id shows its first 12 and
    // an id of 12 or fewer shows whole; the image, when present, follows after a middle dot.
    QString idLine = container.containerId.size() > 12 ? container.containerId.left(12) : container.containerId;
    if (container.image)
        idLine += QStringLiteral("  ·  ") + *container.image;
    StatusResult status;
    QString subtitle;
    // In the stale view the reported state is not trusted: the pill turns neutral "Unknown" and
    // the subtitle gives the last known state's label in lower case, followed by the heartbeat age
    // when a heartbeat is known.
    if (stale) {
        status = {QStringLiteral("Unknown"), StatusTone::Neutral};
        subtitle = QStringLiteral("Was ") + containerStatus(container.state).label.toLower();
        if (heartbeat)
            subtitle += QStringLiteral(" · ") + formatAgo(*heartbeat, now);
    } else {
        // Live view: the pill comes from state and status together, and the subtitle is the raw
        // status text, or empty when the container has none.
        status = containerStatusDetailed(container.state, container.status);
        subtitle = container.status.value_or(QString());
    }
    // Each setter below is guarded by a comparison, so a refresh with equal values leaves the
    // widgets untouched.
    if (name_->text() != container.name)
        name_->setText(container.name);
    // Compared against the cached idLine_ that idLine() returns, not against the label's text.
    if (idLine != idLine_) {
        idLine_ = idLine;
        id_->setText(idLine_);
    }
    if (pill_->label() != status.label || pill_->tone() != status.tone)
        pill_->setStatus(status.label, status.tone);
    if (subtitle != subtitle_) {
        subtitle_ = subtitle;
        subtitleLabel_->setText(subtitle_);
        // An empty subtitle, such as a live container with no status text, hides the label so it
        // takes no space.
        subtitleLabel_->setVisible(!subtitle_.isEmpty());
    }
}

void ServerContainerRow::setDivider(bool shown)
{
    // isVisibleTo(this) reads the divider's own state relative to the row, so the check holds even
    // before the row itself is shown.
    if (divider_->isVisibleTo(this) != shown)
        divider_->setVisible(shown);
}

void ServerContainerRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the row, so pressing and then dragging off the row opens
    // nothing; a row without a callback passes the event on.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) {
        // Callback and container are copied first, so the call still has both if it leads to this
        // row being changed or deleted.
        const auto open = onOpen_;
        const ContainerInfo container = container_;
        open(container);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
