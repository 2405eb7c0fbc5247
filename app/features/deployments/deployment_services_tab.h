#pragma once
#include "models/deployment.h"

#include <QMap>
#include <QScrollArea>
#include <QStringList>
#include <deque>

class QVBoxLayout;

// The Services tab: a row per service (those the events name first, then the declared ones) with its
// latest phase and message, its replica count and, for operators, Scale and Redeploy.
class DeploymentServicesTab : public QScrollArea {
    Q_OBJECT

public:
    explicit DeploymentServicesTab(QWidget* parent = nullptr);

    // Shows the services from the events (arrival order), the declared names and the recorded scales;
    // the buttons are enabled when `mayAct`.
    void redraw(const std::deque<DeploymentEvent>& events, const QStringList& serviceNames,
        const QMap<QString, qint64>& scales, bool mayAct);

signals:
    void scaleClicked(const QString& service);
    void redeployClicked(const QString& service);

private:
    QWidget* page_;
    QVBoxLayout* layout_;
};
