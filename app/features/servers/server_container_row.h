#pragma once
#include "models/server.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class StatusPill;

// One container on the server detail page: name, short id and image, and its state. In the stale
// view the state is "Unknown" with what it last was. A click opens the container.
class ServerContainerRow : public QWidget {
    Q_OBJECT

public:
    ServerContainerRow(const ContainerInfo& container, bool stale, std::optional<QDateTime> heartbeat,
        const QDateTime& now, std::function<void()> onOpen, QWidget* parent = nullptr);

    StatusPill* pill() const { return pill_; }
    QString idLine() const { return idLine_; }
    QString subtitle() const { return subtitle_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    StatusPill* pill_;
    QString idLine_;
    QString subtitle_;
    std::function<void()> onOpen_;
};
