#pragma once
#include <QWidget>

#include <functional>
class ApiClient;

// The Deploy page's Git tab: linked repositories. onChanged runs after a Compose file was synced, imported or made from
// a repository, and after a repository was removed. For now it shows its title.
class GitRepositoriesScreen : public QWidget {
    Q_OBJECT

public:
    GitRepositoriesScreen(ApiClient* client, bool manage, std::function<void()> onChanged, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool manage_;
    std::function<void()> onChanged_;
};
