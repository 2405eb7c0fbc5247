/*
 * Builds the Deployments page as an app bar, a tab bar, a divider and a host layout that holds one
 * content widget at a time. The tab list depends on the role, and order_ maps each tab-bar index
 * to a tab kind. showTab drops the old content and asks make for a fresh widget for the kind at
 * the chosen index. The Git tab reports Compose file changes back through composeFilesChanged,
 * which bumps a key and rebuilds the Compose files tab if it is the one showing.
 */
#include "features/compose/docker_compose_screen.h"

#include "features/compose/compose_files_tab.h"
#include "features/compose/configuration_tab.h"
#include "features/deployments/deployment_history_screen.h"
#include "features/deployments/git_report_screen.h"
#include "features/deployments/git_repositories_screen.h"
#include "features/governance/governance_screen.h"
#include "widgets/app_bar.h"
#include "widgets/flush_column.h"
#include "widgets/tab_bar.h"

#include <QFrame>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

DockerComposeScreen::DockerComposeScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    auto* layout = flushColumn(this);
    layout->addWidget(new AppBar(this, QStringLiteral("Deployments")));

    // Tab-bar index i means order_[i], so the labels added below must follow this list one to one;
    // for a non-admin, index 0 is History.
    order_ = isAdmin_
        ? QList<Tab>{Tab::ComposeFiles, Tab::History, Tab::GitReport, Tab::Config, Tab::Git, Tab::Governance}
        : QList<Tab>{Tab::History, Tab::GitReport, Tab::Governance};
    tabs_ = new TabBar(this);
    tabs_->setObjectName(QStringLiteral("deployTabs"));
    tabs_->setExpanding(false);
    tabs_->setDocumentMode(true);
    for (Tab t : order_) {
        switch (t) {
        case Tab::ComposeFiles:
            tabs_->addTab(QStringLiteral("Compose files"));
            break;
        case Tab::History:
            tabs_->addTab(QStringLiteral("History"));
            break;
        case Tab::GitReport:
            tabs_->addTab(QStringLiteral("Git report"));
            break;
        case Tab::Config:
            tabs_->addTab(QStringLiteral("Config"));
            break;
        case Tab::Git:
            tabs_->addTab(QStringLiteral("Git"));
            break;
        case Tab::Governance:
            tabs_->addTab(QStringLiteral("Governance"));
            break;
        }
    }
    layout->addWidget(tabs_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    host_ = new QVBoxLayout;
    host_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(host_, 1);

    tabs_->setCurrentIndex(0);
    // The signal is connected only after this line, so the first content is made by this direct
    // call: Compose files for an admin, History otherwise.
    showTab(0);
    connect(tabs_, &QTabBar::currentChanged, this, &DockerComposeScreen::showTab);
}

void DockerComposeScreen::showTab(int index)
{
    // Out-of-range indexes, including the -1 that QTabBar reports when it has no current tab,
    // leave the content unchanged.
    if (index < 0 || index >= order_.size())
        return;
    if (content_) {
        content_->hide();
        // Hiding takes the old content off screen at once, and deferred deletion frees it only
        // after control returns to the event loop.
        content_->deleteLater();
        content_ = nullptr;
    }
    content_ = make(order_.at(index));
    host_->addWidget(content_, 1);
    content_->show();
}

QWidget* DockerComposeScreen::make(Tab tab)
{
    switch (tab) {
    case Tab::ComposeFiles: {
        auto* files = new ComposeFilesTab(client_, true, this);
        files->setProperty("identityKey", composeKey_);
        return files;
    }
    case Tab::History:
        return new DeploymentHistoryScreen(client_, isAdmin_, this);
    case Tab::GitReport:
        return new GitReportScreen(client_, isAdmin_, this);
    case Tab::Config:
        return new ConfigurationTab(client_, this);
    case Tab::Git: {
        // The callback can run after this screen is gone; the QPointer is then null and the call
        // is skipped.
        QPointer<DockerComposeScreen> self(this);
        return new GitRepositoriesScreen(
            client_, true,
            [self] {
                if (self)
                    self->composeFilesChanged();
            },
            this);
    }
    case Tab::Governance:
        // Governance leaves the switch and is built by the final return, so every path returns a
        // widget.
        break;
    }
    return new GovernanceScreen(client_, isAdmin_, this);
}

void DockerComposeScreen::composeFilesChanged()
{
    // The Compose files tab is made anew under the next key, so it reloads its list; the others stay.
    ++composeKey_;
    const int current = tabs_->currentIndex();
    // The key always advances, but a tab is rebuilt here only when Compose files is current.
    // Example: the key goes from 0 to 1 while the Git tab is shown, so nothing is rebuilt now, and
    // the next Compose files tab is made carrying 1.
    if (current >= 0 && order_.at(current) == Tab::ComposeFiles)
        showTab(current);
}
