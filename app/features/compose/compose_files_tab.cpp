/*
 * Lists stored Compose files and starts each action on them. load fetches the files; showFiles
 * builds one dense row per file, or shows an empty or failure message in the same stacked body.
 * Activating a row opens the editor. The row's Deploy action starts the deploy flow, and its More
 * menu offers sync, history, clone, export and delete. Each action runs as a detached coroutine,
 * and pushed pages trigger a reload only when they return true.
 */
#include "features/compose/compose_files_tab.h"

#include "api/api_exception.h"
#include "api/compose_api.h"
#include "api/run_detached.h"
#include "features/compose/compose_deploy_flow.h"
#include "features/compose/compose_editor_screen.h"
#include "features/compose/compose_version_history_screen.h"
#include "features/compose/dense_row_list.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flush_column.h"
#include "widgets/name_prompt_dialog.h"
#include "widgets/page_action.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/text_field.h"
#include "widgets/width_watcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace compose_files_tab {
namespace {

// The YAML of a file, selectable, with a copy action that keeps the dialog open.
class ExportDialog final : public QDialog {
public:
    // The content is copied into the copy handler. The tab is held through a QPointer, so the
    // snack bar appears only while the tab still exists.
    ExportDialog(const ComposeFile& file, QWidget* parent)
        : QDialog(parent)
    {
        const QString title = file.name + QStringLiteral(".yaml");
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(16);
        QLabel* heading = AppText::label(title, AppText::headlineSmall(), this);
        heading->setTextFormat(Qt::PlainText);
        layout->addWidget(heading);
        auto* text = new QPlainTextEdit(this);
        text->setObjectName(QStringLiteral("exportText"));
        text->setReadOnly(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        text->setFont(mono);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setPlainText(file.content);
        // 560 wide, narrowed only by a small window.
        text->setFixedSize(dialogColumnWidth(parent, 560, 2 * 24), 480);
        layout->addWidget(text);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* copy = new QPushButton(QStringLiteral("Copy to clipboard"), this);
        AppTheme::setRole(copy, "text");
        // Neither button is auto-default, so Enter triggers Close, the default button, and never
        // Copy.
        copy->setAutoDefault(false);
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        AppTheme::setRole(close, "text");
        close->setAutoDefault(false);
        close->setDefault(true);
        buttons->addWidget(copy);
        buttons->addWidget(close);
        layout->addLayout(buttons);
        const QString content = file.content;
        QPointer<QWidget> tab(parent);
        connect(copy, &QPushButton::clicked, this, [content, tab] {
            QGuiApplication::clipboard()->setText(content);
            if (tab)
                SnackBar::show(tab, QStringLiteral("Copied to clipboard."));
        });
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
    }
};

} // namespace
} // namespace compose_files_tab

ComposeFilesTab::ComposeFilesTab(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    auto* layout = flushColumn(this);
    // The same action appears both as the intro's inline button and, below, as the floating
    // button.
    const PrimaryAction create(QStringLiteral("New Compose file"), AppIcons::Ref("add"), [this] { openCreate(); });
    // The intro scrolls away with the list.
    auto* page = new ScrollAwayPage(this);
    page->headerLayout()->addWidget(
        new PageIntro(QStringLiteral("Compose files you can deploy to any server. Each deploy shows a "
                                     "preview with pre-deployment checks first."),
            {}, create.inlineButton(this), this));
    page->headerLayout()->addSpacing(8);
    body_ = new QStackedWidget(page);
    loading_ = new QWidget(body_);
    auto* ll = new QVBoxLayout(loading_);
    ll->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    model_ = new DenseRowModel(this);
    list_ = new DenseRowList(model_, body_);
    list_->setObjectName(QStringLiteral("composeFileList"));
    list_->setAccessibleName(QStringLiteral("Compose files"));
    body_->addWidget(list_);
    page->setBody(body_);
    page->follow(list_);
    layout->addWidget(page, 1);
    create.fab(this);
    // On a compact window the floating button sits over the list's end: keep room for it.
    new WidthWatcher(body_, [layout](bool compact) { layout->setContentsMargins(0, 0, 0, compact ? 72 : 0); });

    connect(list_, &DenseRowList::rowActivated, this, [this](int row) {
        // The row is checked against files_, so a row index that files_ no longer holds is
        // ignored.
        if (row < files_.size())
            openEdit(files_.at(row));
    });
    connect(list_, &DenseRowList::actionTriggered, this, [this](int row, const QString& key, const QPoint& at) {
        if (row >= files_.size())
            return;
        // The file is copied so the action keeps it even if a reload replaces files_.
        const ComposeFile file = files_.at(row);
        if (key == QLatin1String("deploy")) {
            deploy(file);
        } else if (key == QLatin1String("more")) {
            QMenu* menu = moreMenu(file);
            // The menu deletes itself on close, and its handler holds its own copy of the file.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        }
    });
    refresh();
}

QString ComposeFilesTab::gitLine(const ComposeFile& f)
{
    // Files without a repository get an empty string. An empty path reads "Generated from
    // Dockerfile", and the commit is cut to its first 7 characters, as in "Git: compose.yaml @
    // main (a1b2c3d)".
    if (!f.gitRepositoryId)
        return {};
    const QString path = f.gitPath.isEmpty() ? QStringLiteral("Generated from Dockerfile") : f.gitPath;
    return QStringLiteral("Git: ") + path + QStringLiteral(" @ ") + f.gitRef + QStringLiteral(" (")
        + f.gitCommit.left(7) + QLatin1Char(')');
}

void ComposeFilesTab::refresh()
{
    runDetached(load());
}

QCoro::Task<void> ComposeFilesTab::load()
{
    // The previous rows are not kept while the list reloads.
    body_->setCurrentWidget(loading_);
    auto run = runLoad(
        slot_, this, client_->listComposeFiles(),
        [this](QList<ComposeFile> files) {
            files_ = std::move(files);
            showFiles();
        },
        [this](std::exception_ptr failure) { showFailure(failure); });
    co_await std::move(run);
}

void ComposeFilesTab::showFailure(std::exception_ptr failure)
{
    // Rows and files are dropped so a failure never shows old data.
    files_.clear();
    model_->setRows({});
    // The previous message widget is deleted before the new one is added, so the stack holds at
    // most one of them. Deleting a null pointer does nothing.
    delete message_;
    message_ = StateMessage::error(
        failure, [this] { refresh(); }, QStringLiteral("Compose files"), body_);
    body_->addWidget(message_);
    body_->setCurrentWidget(message_);
}

void ComposeFilesTab::showFiles()
{
    // The old message is removed and the pointer is nulled before either outcome.
    delete message_;
    message_ = nullptr;
    if (files_.isEmpty()) {
        model_->setRows({});
        message_ = new StateMessage(
            AppIcons::Ref("layers"), QStringLiteral("No Compose files yet"),
            QStringLiteral("Build one in the visual editor, paste existing YAML, or import one from the Git tab."),
            QStringLiteral("New Compose file"), AppIcons::Ref("add"), [this] { openCreate(); }, false, body_);
        body_->addWidget(message_);
        body_->setCurrentWidget(message_);
        return;
    }
    QList<DenseRow> rows;
    for (const ComposeFile& f : files_) {
        // The first subtitle line lists the services, or reads "No services". Git-linked files add
        // the Git line as a second line.
        QStringList lines{f.serviceNames.isEmpty()
                ? QStringLiteral("No services")
                : QStringLiteral("Services: ") + f.serviceNames.join(QStringLiteral(", "))};
        if (f.gitRepositoryId)
            lines << gitLine(f);
        // Git-linked files get the code icon; all others get the layers icon. Each row carries the
        // same two actions, and their keys are matched in the actionTriggered handler.
        rows.append(DenseRow{.icon = AppIcons::Ref(f.gitRepositoryId ? "code" : "layers"),
            .leadingColor = {},
            .title = f.name,
            .subtitle = lines.join(QLatin1Char('\n')),
            .actions
            = {TableAction{QStringLiteral("deploy"), AppIcons::Ref("rocket_launch"), QStringLiteral("Deploy"), {}},
                TableAction{QStringLiteral("more"), AppIcons::Ref("more_vert"), QStringLiteral("More"), {}}}});
    }
    model_->setRows(rows);
    body_->setCurrentWidget(list_);
}

QMenu* ComposeFilesTab::moreMenu(const ComposeFile& file)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("composeFileMenu"));
    const QColor tint = AppTheme::current().colors.onSurfaceVariant;
    // Each action stores its key as data. choose reads that key when the menu is triggered.
    auto add = [&](const char* value, const QString& label, const char* icon) {
        QAction* a = menu->addAction(AppIcons::icon(AppIcons::Ref(icon), tint), label);
        a->setData(QString::fromLatin1(value));
    };
    // Sync appears only for files linked to a repository.
    if (file.gitRepositoryId)
        add("sync", QStringLiteral("Sync from Git"), "sync");
    add("history", QStringLiteral("Version history"), "history");
    add("clone", QStringLiteral("Clone"), "content_copy");
    add("export", QStringLiteral("Export / copy YAML"), "download");
    menu->addSeparator();
    add("delete", QStringLiteral("Delete"), "delete");
    connect(menu, &QMenu::triggered, this, [this, file](QAction* a) { choose(file, a->data().toString()); });
    return menu;
}

void ComposeFilesTab::choose(const ComposeFile& file, const QString& value)
{
    // Keys not listed here do nothing.
    if (value == QLatin1String("sync"))
        syncFromGit(file);
    else if (value == QLatin1String("history"))
        openHistory(file);
    else if (value == QLatin1String("clone"))
        cloneFile(file);
    else if (value == QLatin1String("export"))
        exportFile(file);
    else if (value == QLatin1String("delete"))
        deleteFile(file);
}

QCoro::Task<void> ComposeFilesTab::push(QWidget* page)
{
    QPointer<ComposeFilesTab> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    // Without a navigator nobody owns the page, so it is deleted here.
    if (!navigator) {
        delete page;
        co_return;
    }
    auto task = navigator->push(page);
    const QVariant result = co_await std::move(task);
    // Only a page that says exactly true changed something.
    if (guard && result.typeId() == QMetaType::Bool && result.toBool())
        refresh();
}

void ComposeFilesTab::openCreate()
{
    // std::nullopt makes the editor create a new file.
    runDetached(push(new ComposeEditorScreen(client_, std::nullopt)));
}

void ComposeFilesTab::openEdit(const ComposeFile& file)
{
    runDetached(push(new ComposeEditorScreen(client_, file)));
}

void ComposeFilesTab::openHistory(const ComposeFile& file)
{
    runDetached(push(new ComposeVersionHistoryScreen(client_, file)));
}

void ComposeFilesTab::syncFromGit(const ComposeFile& file)
{
    runDetached(runSync(file));
}

void ComposeFilesTab::cloneFile(const ComposeFile& file)
{
    runDetached(runClone(file));
}

void ComposeFilesTab::exportFile(const ComposeFile& file)
{
    runDetached(runExport(file));
}

void ComposeFilesTab::deleteFile(const ComposeFile& file)
{
    runDetached(runDelete(file));
}

void ComposeFilesTab::deploy(const ComposeFile& file)
{
    runDetached(deployComposeFile(this, client_, file, manage_));
}

QCoro::Task<void> ComposeFilesTab::runSync(ComposeFile file)
{
    QPointer<ComposeFilesTab> guard(this);
    try {
        QString id = file.id;
        auto task = client_->syncComposeFile(id);
        ComposeGitSyncResult result = co_await std::move(task);
        if (!guard)
            co_return;
        // A changed result names the short commit and the new version number. Either way the list
        // is reloaded.
        SnackBar::show(this,
            result.changed ? file.name + QStringLiteral(" updated to ") + shortCommit(result.commit)
                    + QStringLiteral(" (v") + QString::number(result.file.version) + QStringLiteral(").")
                           : file.name + QStringLiteral(" is already at the latest commit."));
        refresh();
    } catch (const std::exception& e) {
        // The refusal's own text, without the status wrapper.
        if (guard)
            SnackBar::show(this, QStringLiteral("Sync failed: ") + errorMessage(e));
    }
}

QCoro::Task<void> ComposeFilesTab::runClone(ComposeFile file)
{
    QPointer<ComposeFilesTab> guard(this);
    // Read after the await, so deleted here rather than on close.
    auto* dialog = new NamePromptDialog(QStringLiteral("Clone Compose file"), QStringLiteral("New name"),
        file.name + QStringLiteral(" copy"), QStringLiteral("Clone"), 360, this);
    QPointer<NamePromptDialog> dialogGuard(dialog);
    auto ask = showDialog(dialog);
    const int answer = co_await std::move(ask);
    // A rejected dialog, or one destroyed during the wait, gives an empty name, and the clone
    // stops.
    const QString name = answer == QDialog::Accepted && dialogGuard ? dialogGuard->name() : QString();
    if (dialogGuard)
        dialogGuard->deleteLater();
    if (!guard || name.isEmpty())
        co_return;
    ApiClient* client = client_;
    const QString content = file.content;
    // The client, name and content are captured by value for the request.
    auto change = runPageChange(
        this,
        [client, name, content]() -> QCoro::Task<void> {
            auto task = client->createComposeFile(name, content);
            co_await std::move(task);
        },
        QStringLiteral("Failed to clone: "));
    // The list is reloaded only when the change yields true.
    if (co_await std::move(change))
        refresh();
}

QCoro::Task<void> ComposeFilesTab::runExport(ComposeFile file)
{
    auto* dialog = new compose_files_tab::ExportDialog(file, this);
    // The dialog deletes itself once it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto task = showDialog(dialog);
    co_await std::move(task);
}

QCoro::Task<void> ComposeFilesTab::runDelete(ComposeFile file)
{
    auto* confirm = new ConfirmDialog(QStringLiteral("Delete ") + file.name + QStringLiteral("?"),
        QStringLiteral("This removes the stored Compose file. This cannot be undone."), QStringLiteral("Delete"),
        FootAction::Destroys, this);
    ApiClient* client = client_;
    const QString id = file.id;
    // The confirm dialog and the delete request are handed to runConfirmedPageChange, and the list
    // reloads only when it yields true.
    auto change = runConfirmedPageChange(
        this, confirm, [client, id] { return client->deleteComposeFile(id); }, QStringLiteral("Failed to delete: "));
    if (co_await std::move(change))
        refresh();
}
