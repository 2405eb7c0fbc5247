#pragma once
#include "models/server.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class EllipsisLabel;
class QFrame;
class QLabel;
class StatusPill;

// One container on the server detail page: name, short id and image, and its state. In the stale
// view the state is "Unknown" with what it last was. A click opens the container. The row is kept
// while its container stays and redrawn in place: only what changed is set.
class ServerContainerRow : public QWidget {
    Q_OBJECT

public:
    ServerContainerRow(const ContainerInfo& container, bool stale, std::optional<QDateTime> heartbeat,
        const QDateTime& now, std::function<void(const ContainerInfo&)> onOpen, QWidget* parent = nullptr);

    // Shows `container` (the same container, as a later frame reports it).
    void setContainer(
        const ContainerInfo& container, bool stale, std::optional<QDateTime> heartbeat, const QDateTime& now);
    // The divider above the row, between it and the one before.
    void setDivider(bool shown);

    const ContainerInfo& container() const { return container_; }
    StatusPill* pill() const { return pill_; }
    QString idLine() const { return idLine_; }
    QString subtitle() const { return subtitle_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ContainerInfo container_;
    QFrame* divider_;
    EllipsisLabel* name_;
    EllipsisLabel* id_;
    StatusPill* pill_;
    QLabel* subtitleLabel_;
    QString idLine_;
    QString subtitle_;
    std::function<void(const ContainerInfo&)> onOpen_;
};
