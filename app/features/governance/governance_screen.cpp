#include "features/governance/governance_screen.h"

#include <QLabel>
#include <QVBoxLayout>

GovernanceScreen::GovernanceScreen(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Governance"), this));
    layout->addStretch(1);
}
