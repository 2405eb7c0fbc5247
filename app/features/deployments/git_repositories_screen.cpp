#include "features/deployments/git_repositories_screen.h"

#include <QLabel>
#include <QVBoxLayout>

GitRepositoriesScreen::GitRepositoriesScreen(
    ApiClient* client, bool manage, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
    , onChanged_(std::move(onChanged))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Git repositories"), this));
    layout->addStretch(1);
}
