/*
 * Shows the Git repositories page, with one card per repository listing the Compose files imported
 * from it. refresh starts load, which fetches repositories and files together through loadBoth and
 * hands both lists to rebuild, which replaces every card. When manage is set, cards offer import,
 * deploy, webhook, edit and remove. Each action runs as a detached coroutine that shows a dialog
 * or calls the API, checks a QPointer guard after every await, and on success refreshes and calls
 * onChanged. Syncs run one at a time: syncing_ and showSyncing keep every other sync button
 * disabled until the running sync ends. RepositoryDialog and GitWebhookDialog are the forms these
 * actions open.
 */
#include "features/deployments/git_repositories_screen.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/compose_api.h"
#include "api/git_api.h"
#include "api/run_detached.h"
#include "features/deployments/deploy_from_repository_dialog.h"
#include "features/deployments/git_repository_card.h"
#include "features/deployments/import_from_git_dialog.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/busy_strip.h"
#include "widgets/column_scroll_area.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/form_dialog.h"
#include "widgets/load_stack.h"
#include "widgets/plain_text.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace git_repositories_screen {

// Pairs each provider value sent to the API with the label shown in the combo box; the list order
// is the combo order, and "generic" is the value request falls back to.
const QList<std::pair<QString, QString>> providers{{QStringLiteral("github"), QStringLiteral("GitHub")},
    {QStringLiteral("gitlab"), QStringLiteral("GitLab")},
    {QStringLiteral("azure_devops"), QStringLiteral("Azure DevOps")},
    {QStringLiteral("bitbucket"), QStringLiteral("Bitbucket")},
    {QStringLiteral("generic"), QStringLiteral("Other Git server")}};

// Adds or edits a repository; the token is sent only when typed and never shown.
class RepositoryDialog final : public FormDialog {
public:
    // Editing prefills name, URL and username from the repository and leaves the token empty. A
    // missing provider defaults to "github" and a missing branch to "main".
    RepositoryDialog(ApiClient* client, std::optional<GitRepository> repository, QWidget* parent)
        : FormDialog(repository ? QStringLiteral("Edit repository") : QStringLiteral("Add Git repository"),
            repository ? QStringLiteral("Save") : QStringLiteral("Add"), QString(), 480, parent)
        , client_(client)
        , repository_(std::move(repository))
    {
        setObjectName(QStringLiteral("repositoryDialog"));
        name_ = new TextField(QStringLiteral("Name"));
        addField(name_);
        auto* providerBox = new QWidget;
        auto* providerLayout = new QVBoxLayout(providerBox);
        providerLayout->setContentsMargins(0, 0, 0, 0);
        providerLayout->setSpacing(4);
        auto* providerLabel = AppText::label(QStringLiteral("Provider"), AppText::bodySmall(), providerBox);
        provider_ = new QComboBox(providerBox);
        provider_->setAccessibleName(QStringLiteral("Provider"));
        for (const auto& [value, label] : providers)
            provider_->addItem(label, value);
        providerLabel->setBuddy(provider_);
        providerLayout->addWidget(providerLabel);
        providerLayout->addWidget(provider_);
        addField(providerBox);
        url_ = new TextField(QStringLiteral("HTTPS clone URL"));
        url_->edit()->setPlaceholderText(QStringLiteral("https://github.com/org/repo.git"));
        addField(url_);
        branch_ = new TextField(QStringLiteral("Default branch"));
        addField(branch_);
        username_ = new TextField(QStringLiteral("Username (optional)"));
        username_->edit()->setPlaceholderText(QStringLiteral("Leave empty to use the provider default"));
        addField(username_);
        token_ = new TextField(repository_ ? QStringLiteral("Access token (leave empty to keep the current one)")
                                           : QStringLiteral("Access token (for private repositories)"));
        token_->edit()->setEchoMode(QLineEdit::Password);
        addField(token_);
        addField(AppText::label(QStringLiteral("The repository is checked with these credentials before it is saved."),
            AppText::bodySmall()));
        const QString provider
            = repository_ && !repository_->provider.isEmpty() ? repository_->provider : QStringLiteral("github");
        if (repository_) {
            name_->edit()->setText(repository_->name);
            url_->edit()->setText(repository_->url);
            username_->edit()->setText(repository_->username);
        }
        branch_->edit()->setText(
            repository_ && !repository_->defaultBranch.isEmpty() ? repository_->defaultBranch : QStringLiteral("main"));
        // A stored provider that is not in the list is added as its own item, using the value as
        // its label, so saving sends it back unchanged.
        const int at = provider_->findData(provider);
        if (at >= 0) {
            provider_->setCurrentIndex(at);
        } else {
            provider_->addItem(provider, provider);
            provider_->setCurrentIndex(provider_->count() - 1);
        }
        name_->edit()->setFocus();
    }

    // The push webhook a new repository was given, if the answer named one.
    std::optional<GitWebhookInfo> webhook() const
    {
        // Only an add stores a value in the answer (the created webhook). An edit replies with an
        // empty Reply, so it gives nullopt.
        return answer().isValid() ? std::optional(answer().value<GitWebhookInfo>()) : std::nullopt;
    }

protected:
    // Nothing is checked locally; a server refusal comes back from request as a refused reply.
    bool validate() override { return true; }
    // Every field is trimmed before sending. On edit, an empty token becomes nullopt so the stored
    // token is kept. On add, the token is sent as typed, even empty. A std::exception from either
    // call becomes a refused reply carrying its message instead of propagating.
    QCoro::Task<Reply> request() override
    {
        const QString name = name_->edit()->text().trimmed();
        // With no provider selected, "generic" is sent.
        const QString provider
            = provider_->currentIndex() < 0 ? QStringLiteral("generic") : provider_->currentData().toString();
        const QString url = url_->edit()->text().trimmed();
        const QString username = username_->edit()->text().trimmed();
        const QString token = token_->edit()->text().trimmed();
        const QString branch = branch_->edit()->text().trimmed();
        try {
            if (repository_) {
                const QString id = repository_->id;
                const std::optional<QString> newToken = token.isEmpty() ? std::nullopt : std::optional(token);
                auto task = client_->updateGitRepository(id, branch, name, provider, newToken, url, username);
                co_await std::move(task);
                co_return Reply{};
            } else {
                CreateGitRepositoryRequest r{.name = name,
                    .provider = provider,
                    .url = url,
                    .username = username,
                    .token = token,
                    .defaultBranch = branch};
                auto task = client_->createGitRepository(r);
                const auto created = co_await std::move(task);
                // created.second is the webhook info; storing it in the reply is what webhook()
                // reads later.
                co_return Reply{QVariant::fromValue(created.second), std::nullopt};
            }
        } catch (const std::exception& e) {
            co_return Reply::refused(errorMessage(e));
        }
    }

private:
    ApiClient* client_;
    std::optional<GitRepository> repository_;
    TextField* name_;
    QComboBox* provider_;
    TextField* url_;
    TextField* branch_;
    TextField* username_;
    TextField* token_;
};

} // namespace git_repositories_screen

// The URL is shown in full and can be selected. The secret is drawn as 16 bullets, and its copy
// button still copies the real value. Both buttons accept the dialog; rotate_ tells the caller
// which one was pressed.
GitWebhookDialog::GitWebhookDialog(const GitWebhookInfo& info, bool allowRotate, QWidget* parent)
    : QDialog(parent)
{
    using namespace git_repositories_screen;
    setObjectName(QStringLiteral("webhookDialog"));
    setWindowTitle(QStringLiteral("Push webhook"));
    const ColorScheme& colors = AppTheme::current().colors;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    outer->addWidget(AppText::label(windowTitle(), AppText::titleLarge(), this));
    auto* content = new QWidget(this);
    // 560 wide, narrowed only by a window too small for it.
    content->setFixedWidth(dialogColumnWidth(parent, 560, 2 * 24));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* intro
        = AppText::label(QStringLiteral("Add a push webhook in your Git host pointing at this URL. Pushes re-sync "
                                        "linked Compose files and redeploy deployments that have auto-deploy on."),
            AppText::bodyMedium(), content);
    intro->setWordWrap(true);
    column->addWidget(intro);
    // `shown` is what the label displays and `full` is what the copy button copies, which lets the
    // secret stay masked yet copyable. The copy button's object name is chosen by whether the
    // label is "URL".
    auto row = [&](const QString& label, const QString& shown, const QString& full, bool selectable) {
        auto* line = new QHBoxLayout;
        auto* name = AppText::label(label, AppText::labelMedium(), content);
        // A column of its own, wider where the font draws the name wider.
        name->setFixedWidth(std::max(70, name->sizeHint().width()));
        line->addWidget(name);
        auto* value = AppText::label(shown, AppText::mono(12).withColor(colors.onSurface), content);
        value->setWordWrap(true);
        if (selectable)
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        else
            value->setAccessibleName(label + QStringLiteral(" (hidden)"));
        line->addWidget(value, 1);
        auto* copy = AppBar::iconButton(AppIcons::Ref("content_copy"), QStringLiteral("Copy"), content);
        copy->setObjectName(label == QLatin1String("URL") ? QStringLiteral("copyUrl") : QStringLiteral("copySecret"));
        connect(copy, &QToolButton::clicked, this, [full] { QGuiApplication::clipboard()->setText(full); });
        line->addWidget(copy);
        column->addLayout(line);
    };
    row(QStringLiteral("URL"), info.url, info.url, true);
    // The secret signs every push; it is masked wherever it could be read or captured.
    row(QStringLiteral("Secret"), QString(16, QChar(0x2022)), info.secret, false);
    auto* hint = AppText::label(
        QStringLiteral(
            "GitHub / Bitbucket: set the secret (HMAC-SHA256 signature). GitLab: use it as the secret token. "
            "Azure DevOps: append ?secret=<secret> to the URL or use it as the basic-auth password."),
        AppText::bodySmall().withColor(colors.onSurfaceVariant), content);
    // Plain text keeps "<secret>" in the hint from being read as markup.
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    column->addWidget(hint);
    outer->addWidget(content);
    auto* buttons = new QDialogButtonBox(this);
    // Only a dialog built with allowRotate gets the Rotate button; a dialog showing a fresh or
    // rotated secret is built without it.
    if (allowRotate) {
        auto* rotate = buttons->addButton(QStringLiteral("Rotate secret"), QDialogButtonBox::ActionRole);
        AppTheme::setRole(rotate, "text");
        connect(rotate, &QPushButton::clicked, this, [this] {
            rotate_ = true;
            accept();
        });
    }
    auto* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    AppTheme::setRole(done, "filled");
    // Done clears rotate_, so a dialog closed with Done never reports a rotation.
    connect(done, &QPushButton::clicked, this, [this] {
        rotate_ = false;
        accept();
    });
    outer->addWidget(buttons);
}

// Gives the provider label, a bullet, then the clone URL.
QString GitRepositoriesScreen::repositoryAddress(const GitRepository& r)
{
    return r.providerLabel() + QStringLiteral(" • ") + r.url;
}

// For an empty default branch with no token this gives "Default branch main • public (no
// credentials)".
QString GitRepositoriesScreen::repositoryBranch(const GitRepository& r)
{
    return QStringLiteral("Default branch ") + (r.defaultBranch.isEmpty() ? QStringLiteral("main") : r.defaultBranch)
        + (r.hasToken ? QStringLiteral(" • credentials configured") : QStringLiteral(" • public (no credentials)"));
}

// A file with no Git path is labelled as generated from a Dockerfile. The commit is cut to its
// first 7 characters, and " • synced …" is added only once the file has a sync time.
QString GitRepositoriesScreen::fileSubtitle(const ComposeFile& f)
{
    QString text = (f.gitPath.isEmpty() ? QStringLiteral("Generated from Dockerfile") : f.gitPath)
        + QStringLiteral(" @ ") + f.gitRef + QStringLiteral(" • ")
        + (f.gitCommit.size() > 7 ? f.gitCommit.left(7) : f.gitCommit);
    if (f.gitSyncedAt)
        text += QStringLiteral(" • synced ") + formatTimestamp(*f.gitSyncedAt);
    return text;
}

// Without manage there is no Add button and the empty text tells the user to ask an admin. With
// manage, the same Add action appears both inline and as a floating button.
GitRepositoriesScreen::GitRepositoriesScreen(
    ApiClient* client, bool manage, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
    , onChanged_(std::move(onChanged))
{
    using namespace git_repositories_screen;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(8);
    if (manage_) {
        PrimaryAction add(
            QStringLiteral("Add repository"), AppIcons::Ref("add"), [this] { runDetached(addOrEdit(std::nullopt)); });
        auto* top = new QHBoxLayout;
        top->addStretch(1);
        top->addWidget(add.inlineButton(this));
        layout->addLayout(top);
        add.fab(this);
    }
    body_ = new LoadStack(QStringLiteral("repositoriesError"), this);
    empty_ = AppText::label(manage_
            ? QStringLiteral("No Git repositories yet.\nAdd one to import Compose files from GitHub, GitLab, "
                             "Azure DevOps, or Bitbucket.")
            : QStringLiteral("No Git repositories yet. Ask an admin to add one."),
        AppText::bodyMedium(), body_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    // rebuild switches body_ by index, 2 for the empty text or 3 for the card page, so the order
    // in which these two pages are added matters.
    body_->addWidget(empty_);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 88);
    pageLayout->setSpacing(12);
    // Above the cards, in the room between them and the page's top: the cards never move when it shows.
    syncBar_ = busyStrip(page);
    pageLayout->addWidget(syncBar_);
    cards_ = new QWidget(page);
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(12);
    pageLayout->addWidget(cards_);
    pageLayout->addStretch(1);
    // The cards fold their buttons under their titles rather than scroll sideways.
    body_->addWidget(columnScrollArea(body_, page));
    layout->addWidget(body_, 1);
    // The first load starts as soon as the screen is built.
    refresh();
}

void GitRepositoriesScreen::refresh()
{
    // Starts the load and returns at once; the cards change when it ends.
    runDetached(load());
}

void GitRepositoriesScreen::changed()
{
    // With no callback given, nothing is told.
    if (onChanged_)
        onChanged_();
}

// Both lists at once; each is awaited so that neither outlives the other unseen. The first failure
// is the load's.
QCoro::Task<std::pair<QList<GitRepository>, QList<ComposeFile>>> loadBoth(ApiClient* client)
{
    // Both requests are created before either is awaited.
    auto repositoriesTask = client->listGitRepositories();
    auto filesTask = client->listComposeFiles();
    std::exception_ptr failure;
    std::pair<QList<GitRepository>, QList<ComposeFile>> lists;
    try {
        lists.first = co_await std::move(repositoriesTask);
    } catch (...) {
        failure = std::current_exception();
    }
    // The file list is awaited even if the repository list failed. When both fail, the repository
    // error is the one rethrown.
    try {
        lists.second = co_await std::move(filesTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return lists;
}

QCoro::Task<void> GitRepositoriesScreen::load()
{
    auto show = [this](std::pair<QList<GitRepository>, QList<ComposeFile>> lists) {
        repositories_ = std::move(lists.first);
        files_ = std::move(lists.second);
        rebuild();
    };
    // show replaces both lists and rebuilds the cards. A failure is shown by body_, with the given
    // prefix before its message.
    auto loading = body_->run(slot_, this, loadBoth(client_), show, QStringLiteral("Failed to load repositories: "));
    co_await std::move(loading);
}

// Every card is removed and rebuilt from repositories_ and files_. A card lists only the files
// whose gitRepositoryId equals its repository's id, so files linked to no listed repository appear
// nowhere. With no repositories the empty text shows, even if files exist.
void GitRepositoriesScreen::rebuild()
{
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        // A card's own button may be running this; it goes once the event loop is back.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // A rebuild can land while a sync is still running, so the strip follows syncing_ again here.
    syncBar_->setVisible(syncing_);
    for (const GitRepository& r : repositories_) {
        QList<ComposeFile> linked;
        for (const ComposeFile& f : files_)
            if (f.gitRepositoryId && *f.gitRepositoryId == r.id)
                linked << f;
        cardsLayout_->addWidget(card(r, linked, cards_));
    }
    body_->setCurrentIndex(repositories_.isEmpty() ? 2 : 3);
}

// Each action's lambda captures the repository by value, so it acts on the copy taken at this
// rebuild. Without manage there are no actions, but the sync buttons still appear, disabled.
QWidget* GitRepositoriesScreen::card(const GitRepository& repository, const QList<ComposeFile>& files, QWidget* parent)
{
    const ColorScheme& colors = AppTheme::current().colors;
    auto* card
        = new GitRepositoryCard(repository.name, repositoryAddress(repository), repositoryBranch(repository), parent);
    if (manage_) {
        auto* actions = new QWidget(card);
        auto* actionsRow = new FlowLayout(actions, 12, 4);
        actionsRow->setContentsMargins(0, 0, 0, 0);
        auto* importButton = new QPushButton(QStringLiteral("Import Compose file"), actions);
        importButton->setIcon(AppIcons::icon(AppIcons::Ref("download"), colors.primary));
        AppTheme::setRole(importButton, "text");
        connect(importButton, &QPushButton::clicked, this, [this, repository] { runDetached(importFrom(repository)); });
        actionsRow->addWidget(importButton);
        auto* deployButton = new QPushButton(QStringLiteral("Deploy from repository"), actions);
        deployButton->setIcon(AppIcons::icon(AppIcons::Ref("rocket_launch"), colors.primary));
        AppTheme::setRole(deployButton, "text");
        connect(deployButton, &QPushButton::clicked, this, [this, repository] { runDetached(deployFrom(repository)); });
        actionsRow->addWidget(deployButton);
        auto* more = AppBar::iconButton(AppIcons::Ref("more_vert"), QStringLiteral("More actions"), card);
        more->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(more);
        menu->addAction(
            QStringLiteral("Webhook setup"), this, [this, repository] { runDetached(showWebhook(repository)); });
        menu->addAction(QStringLiteral("Edit"), this, [this, repository] { runDetached(addOrEdit(repository)); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Remove"), this, [this, repository] { runDetached(remove(repository)); });
        more->setMenu(menu);
        card->setActions(actions, more);
    }
    if (files.isEmpty())
        card->addNote(QStringLiteral("No Compose files imported from this repository yet."));
    for (const ComposeFile& f : files) {
        auto* syncButton = AppBar::iconButton(AppIcons::Ref("sync"), QStringLiteral("Sync from Git"), card);
        syncButton->setObjectName(QStringLiteral("syncFromGit"));
        // A card built during a sync starts with its sync button disabled; showSyncing(nullptr)
        // re-enables it when the sync ends.
        syncButton->setEnabled(manage_ && !syncing_);
        // The button is passed on as a QPointer, so a button deleted by a rebuild before
        // showSyncing runs reads as null.
        connect(syncButton, &QToolButton::clicked, this, [this, f, syncButton] { runDetached(sync(f, syncButton)); });
        card->addFile(f.name, fileSubtitle(f), syncButton);
    }
    return card;
}

void GitRepositoriesScreen::showSyncing(QAbstractButton* pressed)
{
    // In place: the button pressed keeps the focus, busy; the others are off until the sync has ended.
    syncBar_->setVisible(syncing_);
    // Finds the buttons by object name across all cards. If the second of three is pressed during
    // a sync, it is marked busy and stays enabled while the other two are disabled. With no
    // pressed button and no sync running, all three are enabled when manage is set.
    for (QToolButton* b : cards_->findChildren<QToolButton*>(QStringLiteral("syncFromGit"))) {
        BusyMark::set(b, syncing_ && b == pressed);
        b->setEnabled(manage_ && (!syncing_ || b == pressed));
    }
}

QCoro::Task<void> GitRepositoriesScreen::sync(ComposeFile file, QPointer<QAbstractButton> button)
{
    // A second sync started while one runs does nothing.
    if (syncing_)
        co_return;
    QPointer<GitRepositoriesScreen> guard(this);
    syncing_ = true;
    showSyncing(button);
    const QString id = file.id;
    try {
        auto task = client_->syncComposeFile(id);
        const ComposeGitSyncResult result = co_await std::move(task);
        // On success the snack says whether the file moved to a new commit (with its new version)
        // or was already current; the list then reloads and the owner is told.
        if (guard) {
            SnackBar::show(this,
                result.changed ? file.name + QStringLiteral(" updated to ") + shortCommit(result.commit)
                        + QStringLiteral(" (now v") + QString::number(result.file.version) + QStringLiteral(").")
                               : file.name + QStringLiteral(" is already at the latest commit (")
                        + shortCommit(result.commit) + QStringLiteral(")."));
            refresh();
            changed();
        }
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Sync failed: ") + errorMessage(e));
    }
    // If the screen was destroyed during the request, nothing else is touched.
    if (!guard)
        co_return;
    // The flag is cleared after both success and failure, and showSyncing then re-enables every
    // sync button.
    syncing_ = false;
    showSyncing(nullptr);
}

// The dialog is not deleted on close: the webhook is read through the QPointer first, then the
// dialog is deleted. Deleting a null QPointer's data is a no-op. A newly added repository that
// came back with a webhook then shows it once, without Rotate, and the list reloads only if the
// dialog was accepted.
QCoro::Task<void> GitRepositoriesScreen::addOrEdit(std::optional<GitRepository> repository)
{
    using namespace git_repositories_screen;
    QPointer<GitRepositoriesScreen> guard(this);
    const bool adding = !repository;
    auto* dialog = new RepositoryDialog(client_, std::move(repository), window());
    QPointer<RepositoryDialog> d(dialog);
    const int answer = co_await showDialog(dialog);
    std::optional<GitWebhookInfo> webhook;
    if (d)
        webhook = d->webhook();
    delete d.data();
    if (!guard || answer != QDialog::Accepted)
        co_return;
    // An edit never shows the webhook, even if the dialog answered with one.
    if (adding && webhook) {
        auto* hook = new GitWebhookDialog(*webhook, false, window());
        hook->setAttribute(Qt::WA_DeleteOnClose);
        co_await showDialog(hook);
        if (!guard)
            co_return;
    }
    refresh();
}

// Asks first; only an accepted confirmation deletes the repository. Success reloads the list and
// tells the owner; failure shows the error in a snack.
QCoro::Task<void> GitRepositoriesScreen::remove(GitRepository repository)
{
    QPointer<GitRepositoriesScreen> guard(this);
    auto* confirm = new ConfirmDialog(QStringLiteral("Remove ") + repository.name + QStringLiteral("?"),
        QStringLiteral("Linked Compose files keep their current content but stop syncing."), QStringLiteral("Remove"),
        FootAction::Destroys, window());
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(confirm);
    if (!guard || answer != QDialog::Accepted)
        co_return;
    const QString id = repository.id;
    try {
        auto task = client_->deleteGitRepository(id);
        co_await std::move(task);
        if (!guard)
            co_return;
        refresh();
        changed();
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to remove: ") + errorMessage(e));
    }
}

// Fetches the webhook and shows it with Rotate allowed. The rotate choice is read before the
// dialog is deleted. A rotation requests a new secret and shows it in a dialog without Rotate, so
// one opening allows at most one rotation. Fetch and rotate errors both end in the same "Failed to
// load webhook" snack.
QCoro::Task<void> GitRepositoriesScreen::showWebhook(GitRepository repository)
{
    QPointer<GitRepositoriesScreen> guard(this);
    const QString id = repository.id;
    try {
        auto task = client_->getGitWebhook(id);
        const GitWebhookInfo info = co_await std::move(task);
        if (!guard)
            co_return;
        auto* dialog = new GitWebhookDialog(info, true, window());
        QPointer<GitWebhookDialog> d(dialog);
        const int answer = co_await showDialog(dialog);
        const bool rotate = d && answer == QDialog::Accepted && d->rotate();
        delete d.data();
        if (!guard || !rotate)
            co_return;
        auto rotation = client_->rotateGitWebhookSecret(id);
        const GitWebhookInfo rotated = co_await std::move(rotation);
        if (!guard)
            co_return;
        auto* again = new GitWebhookDialog(rotated, false, window());
        again->setAttribute(Qt::WA_DeleteOnClose);
        co_await showDialog(again);
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to load webhook: ") + errorMessage(e));
    }
}

QCoro::Task<void> GitRepositoriesScreen::deployFrom(GitRepository repository)
{
    QPointer<GitRepositoriesScreen> guard(this);
    auto* dialog = new DeployFromRepositoryDialog(client_, std::move(repository), window());
    QPointer<DeployFromRepositoryDialog> d(dialog);
    const int answer = co_await showDialog(dialog);
    // The deployment id is read while the dialog still exists; a dialog already gone gives an
    // empty id.
    const QString id = d ? d->deploymentId() : QString();
    delete d.data();
    if (!guard || answer != QDialog::Accepted)
        co_return;
    // An answer may name no deployment; the snack then leaves the id out.
    SnackBar::show(this,
        id.isEmpty() ? QStringLiteral("Deployment created. Build progress is in its logs.")
                     : QStringLiteral("Deployment ") + id + QStringLiteral(" created. Build progress is in its logs."));
    refresh();
    changed();
}

QCoro::Task<void> GitRepositoriesScreen::importFrom(GitRepository repository)
{
    QPointer<GitRepositoriesScreen> guard(this);
    auto* dialog = new ImportFromGitDialog(client_, std::move(repository), window());
    QPointer<ImportFromGitDialog> d(dialog);
    const int answer = co_await showDialog(dialog);
    // Nothing is announced unless the dialog was accepted and reports an imported file.
    const std::optional<ComposeFile> file = d ? d->imported() : std::nullopt;
    delete d.data();
    if (!guard || answer != QDialog::Accepted || !file)
        co_return;
    SnackBar::show(this,
        QStringLiteral("Imported ") + file->name + QStringLiteral(" from ") + file->gitRef + QStringLiteral(" @ ")
            + shortCommit(file->gitCommit) + QLatin1Char('.'));
    refresh();
    changed();
}
