#include "features/deployments/git_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

GitReportScreen::GitReportScreen(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Git report"), this));
    layout->addStretch(1);
}
