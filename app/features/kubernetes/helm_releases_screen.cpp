#include "features/kubernetes/helm_releases_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

HelmReleasesScreen::HelmReleasesScreen(ApiClient* client, QString clusterId, QString clusterName,
                                       QStringList namespaces, QString startingNamespace, bool isAdmin,
                                       QWidget* parent)
    : QWidget(parent), client_(client), clusterId_(std::move(clusterId)), clusterName_(std::move(clusterName)),
      namespaces_(std::move(namespaces)), namespace_(std::move(startingNamespace)), isAdmin_(isAdmin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* appBar = new QFrame(this);
    appBar->setObjectName(QStringLiteral("appBar"));
    appBar->setFixedHeight(56);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(16, 0, 16, 0);
    auto* title = new QLabel(clusterName_ + QStringLiteral(" · Helm"), appBar);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    bar->addWidget(title);
    layout->addWidget(appBar);
    layout->addStretch(1);
}
