#pragma once
#include "models/container.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

// The "Details" part of the container page's Overview: what the inspection answered (restart policy,
// resource limits, health, configuration and environment), a progress indicator while it loads, or
// its failure. For administrators its headings carry the buttons that change those settings; they are
// disabled while the page is busy.
class ContainerInspectedPanel : public QWidget {
    Q_OBJECT

public:
    explicit ContainerInspectedPanel(bool isAdmin, QWidget* parent = nullptr);

    // Shows the inspection: none and no error while it loads. "Rollback" is offered with a rollback
    // history.
    void showDetail(
        const std::optional<ContainerDetail>& detail, const std::optional<QString>& error, bool canRollBack, bool busy);
    void setBusy(bool busy);

signals:
    void restartPolicyRequested(const ContainerDetail& detail);
    void resizeRequested(const ContainerDetail& detail);
    void rollbackRequested();
    void recreateRequested(const ContainerDetail& detail);

private:
    bool isAdmin_;
    QList<QPointer<QWidget>> buttons_;
};
