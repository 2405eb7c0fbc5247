#pragma once
#include <QWidget>

class ApiClient;
class QTabBar;
class QVBoxLayout;

// The Deploy module's page: Compose files, history, Git report, configuration, Git and governance as
// tabs (history, Git report and governance only for other users). Only the shown tab exists: leaving
// a tab deletes its content and showing it again makes it anew, so it loads afresh.
class DockerComposeScreen : public QWidget {
    Q_OBJECT

public:
    DockerComposeScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return tabs_; }
    // The content of the shown tab.
    QWidget* currentContent() const { return content_; }
    // Increments with each change reported by the Git tab; the Compose files tab made next carries it.
    int composeFilesKey() const { return composeKey_; }
    // Run by the Git tab after a Compose file was synced, imported or made, or a repository removed.
    void composeFilesChanged();

private:
    enum class Tab { ComposeFiles, History, GitReport, Config, Git, Governance };
    void showTab(int index);
    QWidget* make(Tab tab);

    ApiClient* client_;
    bool isAdmin_;
    QList<Tab> order_;
    int composeKey_ = 0;
    QTabBar* tabs_;
    QVBoxLayout* host_;
    QWidget* content_ = nullptr;
};
