#pragma once
#include "models/compose.h"
#include "models/git.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ApiClient;
class QAbstractButton;
class LoadStack;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The Deploy page's Git tab: the registered repositories, each with the Compose files imported or
// generated from it. onChanged runs after a Compose file was synced, imported or made from a
// repository, and after a repository was removed.
class GitRepositoriesScreen : public QWidget {
    Q_OBJECT

public:
    GitRepositoriesScreen(ApiClient* client, bool manage, std::function<void()> onChanged, QWidget* parent = nullptr);

    // Loads the repositories and Compose files again.
    void refresh();
    bool isSyncing() const { return syncing_; }

    // A card's texts.
    static QString repositoryAddress(const GitRepository& repository);
    static QString repositoryBranch(const GitRepository& repository);
    static QString fileSubtitle(const ComposeFile& file);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> sync(ComposeFile file, QPointer<QAbstractButton> button);
    // Shows a sync running (or none): the bar, the pressed button busy, the other sync buttons off.
    void showSyncing(QAbstractButton* pressed);
    QCoro::Task<void> addOrEdit(std::optional<GitRepository> repository);
    QCoro::Task<void> remove(GitRepository repository);
    QCoro::Task<void> showWebhook(GitRepository repository);
    QCoro::Task<void> deployFrom(GitRepository repository);
    QCoro::Task<void> importFrom(GitRepository repository);
    void rebuild();
    QWidget* card(const GitRepository& repository, const QList<ComposeFile>& files, QWidget* parent);
    void changed();

    ApiClient* client_;
    bool manage_;
    std::function<void()> onChanged_;
    // A reload after a change shows the lists as they are after it: the newest started wins.
    LoadSlot slot_{LoadWinner::NewestStarted};
    bool syncing_ = false;
    QList<GitRepository> repositories_;
    QList<ComposeFile> files_;
    LoadStack* body_;
    QLabel* empty_;
    QProgressBar* syncBar_;
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
};

// The push webhook of a repository: its address and its signing secret, which is never shown; "Copy"
// puts either whole on the clipboard. Accepted with rotate() true when "Rotate secret" was pressed.
class GitWebhookDialog : public QDialog {
    Q_OBJECT

public:
    GitWebhookDialog(const GitWebhookInfo& info, bool allowRotate, QWidget* parent = nullptr);

    bool rotate() const { return rotate_; }

private:
    bool rotate_ = false;
};
