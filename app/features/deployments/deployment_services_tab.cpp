/*
 * Builds the Services tab as a scrolling column of rows that is rebuilt from nothing on each
 * redraw. The event list is folded into each service's latest progress. Services are ordered by
 * where they first appear in that progress, then by declared names not yet seen. Each row shows a
 * phase dot, the phase and message, the replica count and two buttons. The buttons only emit
 * signals carrying the service name, and the owner acts on them.
 */
#include "features/deployments/deployment_services_tab.h"

#include "features/deployments/deployment_header_card.h"
#include "features/deployments/deployment_status_tabs.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "widgets/deployment_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeploymentServicesTab::DeploymentServicesTab(QWidget* parent)
    : QScrollArea(parent)
{
    // Resizable, so the inner page follows the viewport's width and the rows stretch across it.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    page_ = new QWidget(this);
    layout_ = new QVBoxLayout(page_);
    layout_->setContentsMargins(16, 8, 16, 8);
    setWidget(page_);
}

void DeploymentServicesTab::redraw(const std::deque<DeploymentEvent>& events, const QStringList& serviceNames,
    const QMap<QString, qint64>& scales, bool mayAct)
{
    // Rows are replaced rather than updated, so each call begins from an emptied layout.
    clearLayout(layout_);
    const QList<ServiceProgress> progress = latestServiceProgress(QList<DeploymentEvent>(events.begin(), events.end()));
    QStringList order;
    QHash<QString, ServiceProgress> byName;
    // `order` keeps the position where a service first appears, and `byName` keeps its last entry.
    // For example, progress [a, b, a'] gives order [a, b] with a' shown for a.
    for (const ServiceProgress& p : progress) {
        if (!byName.contains(p.service))
            order << p.service;
        byName.insert(p.service, p);
    }
    // Declared services with no progress yet go after the ones the events name, in declared order.
    // Their dot shows the "unknown" phase and they have no phase line.
    for (const QString& name : serviceNames)
        if (!order.contains(name))
            order << name;
    if (order.isEmpty()) {
        auto* none = AppText::label(QStringLiteral("No services known yet."), AppText::bodyMedium(), page_);
        none->setAlignment(Qt::AlignCenter);
        layout_->addWidget(none, 1);
        return;
    }
    for (const QString& name : order) {
        auto* row = new QWidget(page_);
        // The "service:" prefix plus the name lets a row be looked up by its service.
        row->setObjectName(QStringLiteral("service:") + name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 6, 0, 6);
        const auto found = byName.constFind(name);
        QLabel* dot = phaseDot(found != byName.constEnd() ? found->phase : QStringLiteral("unknown"), row);
        h->addWidget(dot, 0, Qt::AlignTop);
        auto* v = new QVBoxLayout;
        v->addWidget(AppText::label(name, AppText::titleSmall(), row));
        QStringList lines;
        if (found != byName.constEnd())
            lines << humanizePhase(found->phase)
                    + (found->message.isEmpty() ? QString() : QStringLiteral(" — ") + found->message);
        // For example, scales {web: 3} gives "Replicas: 3" for web and "Replicas: as declared" for
        // any service missing from the map.
        lines << (scales.contains(name) ? QStringLiteral("Replicas: %1").arg(scales.value(name))
                                        : QStringLiteral("Replicas: as declared"));
        auto* sub = AppText::label(lines.join(QLatin1Char('\n')), AppText::bodySmall(), row);
        sub->setObjectName(QStringLiteral("serviceLines"));
        v->addWidget(sub);
        h->addLayout(v, 1);
        auto* scale = new QPushButton(
            AppIcons::icon("speed", palette().color(QPalette::ButtonText)), QStringLiteral("Scale"), row);
        scale->setFlat(true);
        scale->setEnabled(mayAct);
        // `name` is captured by value, so each row's button reports its own service.
        connect(scale, &QPushButton::clicked, this, [this, name] { emit scaleClicked(name); });
        auto* again = new QPushButton(
            AppIcons::icon("sync", palette().color(QPalette::ButtonText)), QStringLiteral("Redeploy"), row);
        again->setFlat(true);
        again->setEnabled(mayAct);
        connect(again, &QPushButton::clicked, this, [this, name] { emit redeployClicked(name); });
        h->addWidget(scale);
        h->addWidget(again);
        layout_->addWidget(row);
    }
    // The trailing stretch keeps the rows packed at the top when they are shorter than the
    // viewport.
    layout_->addStretch(1);
}
