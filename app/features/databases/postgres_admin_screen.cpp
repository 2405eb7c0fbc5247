#include "features/databases/postgres_admin_screen.h"

#include "widgets/app_bar.h"

#include <QVBoxLayout>

PostgresAdminScreen::PostgresAdminScreen(ApiClient* client, DatabaseInstance instance, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , instance_(std::move(instance))
    , manage_(manage)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, instance_.name, true));
    layout->addStretch(1);
}
