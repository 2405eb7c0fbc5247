#include "features/databases/database_detail_screen.h"

#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/database_widgets.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/ellipsis_label.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/status_pill.h"
#include "widgets/width_watcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace database_detail_screen {
namespace {

struct ConnectionRow {
    QString label;
    QString value;
    bool mono = true;
    bool copy = false;
};

QList<ConnectionRow> connectionRows(const DatabaseInstance& i)
{
    const QString port = QString::number(i.port);
    QList<ConnectionRow> rows{{QStringLiteral("Host"), i.host}, {QStringLiteral("Port"), port}};
    for (const PublishedPort& extra : i.extraPorts)
        rows.append({extra.name, QString::number(extra.host)});
    if (!i.databaseName.isEmpty())
        rows.append({QStringLiteral("Database"), i.databaseName});
    if (!i.adminUsername.isEmpty())
        rows.append({QStringLiteral("Username"), i.adminUsername});
    // A password in the connection string's user info never reaches the screen or the clipboard.
    if (!i.connectionString.isEmpty())
        rows.append({QStringLiteral("URI"), withoutUriPassword(i.connectionString), true, true});
    if (i.engine == QLatin1String("postgresql")) {
        rows.append({QString(), QStringLiteral("Client connection details"), false});
        rows.append({QStringLiteral("JDBC"),
            QStringLiteral("jdbc:postgresql://") + i.host + QLatin1Char(':') + port + QLatin1Char('/')
                + i.databaseName});
        rows.append({QStringLiteral("ODBC"),
            QStringLiteral("Driver={PostgreSQL Unicode};Server=") + i.host + QStringLiteral(";Port=") + port
                + QStringLiteral(";Database=") + i.databaseName + QStringLiteral(";Uid=") + i.adminUsername
                + QStringLiteral(";Pwd=<password>;")});
        rows.append({QStringLiteral("Python"),
            QStringLiteral("psycopg.connect(host='") + i.host + QStringLiteral("', port=") + port
                + QStringLiteral(", dbname='") + i.databaseName + QStringLiteral("', user='") + i.adminUsername
                + QStringLiteral("', password='<password>')")});
        rows.append({QStringLiteral("Node.js"),
            QStringLiteral("new Client({host: '") + i.host + QStringLiteral("', port: ") + port
                + QStringLiteral(", database: '") + i.databaseName + QStringLiteral("', user: '") + i.adminUsername
                + QStringLiteral("', password: process.env.DB_PASSWORD})")});
    }
    QString resources
        = QString::number(i.memoryMb) + QStringLiteral(" MB · ") + formatCpuCount(i.cpus) + QStringLiteral(" CPU");
    if (i.persistent)
        resources += QStringLiteral(" · ") + QString::number(i.storageGb) + QStringLiteral(" GB storage");
    rows.append({QStringLiteral("Resources"), resources, false});
    return rows;
}

QString accessNote(const DatabaseInstance& i)
{
    const QString port = QString::number(i.port);
    if (i.access == QLatin1String("local"))
        return QStringLiteral("Local only: reachable on the server itself (127.0.0.1) or through an SSH tunnel, e.g. "
                              "ssh -L ")
            + port + QStringLiteral(":127.0.0.1:") + port + QLatin1Char(' ') + i.serverName;
    return QStringLiteral("Remote: published on every interface of ") + i.serverName + QLatin1Char('.');
}

QToolButton* barButton(const QString& label, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(label);
    button->setText(label);
    button->setToolTip(label);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.primary));
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

QToolButton* iconButton(const char* icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.onSurfaceVariant));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace
} // namespace database_detail_screen

DatabaseDetailScreen::DatabaseDetailScreen(ApiClient* client, QString databaseId, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , databaseId_(std::move(databaseId))
    , isAdmin_(isAdmin)
{
    using namespace database_detail_screen;
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new AppBar(this, QStringLiteral("Database"), true);
    title_ = bar->title();
    deployment_ = barButton(QStringLiteral("Deployment"), "rocket_launch", bar);
    connect(deployment_, &QToolButton::clicked, this, [this] { runDetached(openDeployment()); });
    admin_ = barButton(QStringLiteral("Admin & monitoring"), "tune", bar);
    admin_->setText(QStringLiteral("Admin && monitoring"));
    connect(admin_, &QToolButton::clicked, this, [this] { runDetached(openAdmin()); });
    actions_ = iconButton("more_vert", QStringLiteral("Database actions"), bar);
    actions_->setObjectName(QStringLiteral("databaseActions"));
    actions_->setPopupMode(QToolButton::InstantPopup);
    actions_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    actionsMenu_ = new QMenu(actions_);
    actionsMenu_->addAction(QStringLiteral("Remove database"))->setData(QStringLiteral("remove"));
    connect(
        actionsMenu_, &QMenu::triggered, this, [this](QAction* action) { runMenuAction(action->data().toString()); });
    actions_->setMenu(actionsMenu_);
    auto* refreshButton = iconButton("refresh", QStringLiteral("Refresh"), bar);
    refreshButton->setObjectName(QStringLiteral("refreshDatabase"));
    refreshButton->setIconSize(QSize(24, 24));
    connect(refreshButton, &QToolButton::clicked, this, &DatabaseDetailScreen::refresh);
    for (QToolButton* b : {deployment_, admin_, actions_, refreshButton}) {
        bar->addTrailing(b);
        b->hide();
    }
    refreshButton->show();
    layout->addWidget(bar);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &DatabaseDetailScreen::refresh);
    new WidthWatcher(this, [this](bool compact) { setCompact(compact); });

    stack_ = new QStackedWidget(this);
    loading_ = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);

    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName(QStringLiteral("databaseScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new CentredCanvas(900, scroll_);
    auto* body = canvas;
    column_ = canvas->column();

    auto* header = new QWidget(body);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    avatar_ = new EngineAvatar(QString(), header);
    headerRow->addWidget(avatar_, 0, Qt::AlignTop);
    auto* headings = new QVBoxLayout;
    headings->setSpacing(2);
    heading_ = AppText::label(QString(), AppText::titleLarge(), header);
    heading_->setObjectName(QStringLiteral("databaseHeading"));
    heading_->setWordWrap(true);
    subheading_ = AppText::label(QString(), AppText::bodyMedium().withColor(c.onSurfaceVariant), header);
    subheading_->setObjectName(QStringLiteral("databaseSubheading"));
    subheading_->setWordWrap(true);
    headings->addWidget(heading_);
    headings->addWidget(subheading_);
    headerRow->addLayout(headings, 1);
    pill_ = new StatusPill(QString(), StatusTone::Neutral, header);
    headerRow->addWidget(pill_, 0, Qt::AlignTop);
    column_->addWidget(header);

    failedBanner_ = new NoticeBanner(
        StatusTone::Failed, AppIcons::Ref("error"), QStringLiteral("Deployment needs attention"),
        QStringLiteral("Open the deployment for its event timeline and container logs."),
        QStringLiteral("Open deployment"), [this] { runDetached(openDeployment()); }, body);
    failedBanner_->setObjectName(QStringLiteral("failedBanner"));
    failedBanner_->hide();
    column_->addWidget(failedBanner_);
    cloneSlot_ = new QWidget(body);
    auto* cloneLayout = new QVBoxLayout(cloneSlot_);
    cloneLayout->setContentsMargins(0, 0, 0, 0);
    cloneSlot_->hide();
    column_->addWidget(cloneSlot_);

    connection_ = new SectionCard(QStringLiteral("Connection"), AppIcons::Ref("cable"), {}, new QWidget, body);
    column_->addWidget(connection_);

    temporary_ = new QPushButton(
        AppIcons::icon(AppIcons::Ref("timer"), c.primary), QStringLiteral("Temporary login"), nullptr);
    AppTheme::setRole(temporary_, "text");
    temporary_->setAutoDefault(false);
    temporary_->hide();
    connect(temporary_, &QPushButton::clicked, this, [this] { runDetached(issueTemporary()); });
    credentialsCard_
        = new SectionCard(QStringLiteral("Credentials"), AppIcons::Ref("key"), {temporary_}, new QWidget, body);
    column_->addWidget(credentialsCard_);

    policy_ = new QPushButton(
        AppIcons::icon(AppIcons::Ref("calendar_month"), c.primary), QStringLiteral("Policy"), nullptr);
    AppTheme::setRole(policy_, "text");
    connect(policy_, &QPushButton::clicked, this, [this] {
        if (detail_)
            runDetached(editPolicy(detail_->instance));
    });
    backupNow_ = new QPushButton(
        AppIcons::icon(AppIcons::Ref("backup"), c.onSecondaryContainer), QStringLiteral("Back up now"), nullptr);
    AppTheme::setRole(backupNow_, "tonal");
    connect(backupNow_, &QPushButton::clicked, this, [this] {
        if (detail_)
            runDetached(backupNow(detail_->instance, std::nullopt));
    });
    moreBackups_ = iconButton("more_vert", QStringLiteral("More backup options"), nullptr);
    moreBackups_->setObjectName(QStringLiteral("moreBackupOptions"));
    moreBackups_->setPopupMode(QToolButton::InstantPopup);
    moreBackups_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* moreMenu = new QMenu(moreBackups_);
    moreMenu->addAction(QStringLiteral("Consistent backup for refresh or upgrade"))
        ->setData(QStringLiteral("consistent"));
    connect(moreMenu, &QMenu::triggered, this, [this](QAction*) {
        if (detail_)
            runDetached(backupNow(detail_->instance, true));
    });
    moreBackups_->setMenu(moreMenu);
    for (QPushButton* b : {policy_, backupNow_})
        b->setAutoDefault(false);
    backupsCard_ = new SectionCard(
        QStringLiteral("Backups"), AppIcons::Ref("backup"), {policy_, backupNow_, moreBackups_}, new QWidget, body);
    backupsCard_->setObjectName(QStringLiteral("backupsCard"));
    backupsCard_->hide();
    column_->addWidget(backupsCard_);
    column_->addStretch(1);
    scroll_->setWidget(canvas);
    stack_->addWidget(scroll_);
    layout->addWidget(stack_, 1);

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName(QStringLiteral("databaseRefreshTimer"));
    refreshTimer_->setInterval(10000);
    // Only the instance follows the timer; credentials are re-read by refresh().
    connect(refreshTimer_, &QTimer::timeout, this, [this] { runDetached(loadDetail()); });
}

DatabaseDetailScreen::~DatabaseDetailScreen()
{
    // Revealed values go with the page; so do their hide timers (children of the page).
    revealed_.clear();
}

void DatabaseDetailScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    refresh();
    refreshTimer_->start();
}

void DatabaseDetailScreen::refresh()
{
    runDetached(loadDetail());
    runDetached(loadCredentials());
}

QTimer* DatabaseDetailScreen::hideTimer(const QString& credentialId) const
{
    return hideTimers_.value(credentialId);
}

QList<CredentialRow*> DatabaseDetailScreen::credentialRows() const
{
    QList<CredentialRow*> out;
    for (const QPointer<CredentialRow>& row : rows_)
        if (row)
            out.append(row);
    std::sort(out.begin(), out.end(), [](CredentialRow* a, CredentialRow* b) { return a->y() < b->y(); });
    return out;
}

void DatabaseDetailScreen::snack(const QString& text)
{
    if (isVisible())
        SnackBar::show(this, text);
}

QCoro::Task<bool> DatabaseDetailScreen::confirm(
    QWidget* context, QString actionLabel, QString message, QString title, bool destructive)
{
    auto* dialog = new ConfirmDialog(title, message, actionLabel, destructive, context);
    dialog->setObjectName(QStringLiteral("databaseConfirm"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_return co_await showDialog(dialog) == QDialog::Accepted;
}

void DatabaseDetailScreen::holdBusy(const QString& key)
{
    busy_.insert(key);
    showBusy();
}

void DatabaseDetailScreen::releaseBusy(const QString& key)
{
    busy_.remove(key);
    showBusy();
}

QCoro::Task<void> DatabaseDetailScreen::loadDetail()
{
    QPointer<DatabaseDetailScreen> guard(this);
    const LoadSlot::Ticket ticket = detailSlot_.start();
    try {
        DatabaseDetail detail = co_await client_->getDatabase(databaseId_);
        if (!guard || !detailSlot_.finish(ticket))
            co_return;
        detail_ = std::move(detail);
        detailError_ = nullptr;
    } catch (...) {
        if (!guard || !detailSlot_.finish(ticket))
            co_return;
        // The last instance is kept; the body shows the error until a later read succeeds.
        detailError_ = std::current_exception();
    }
    showPage();
}

QCoro::Task<void> DatabaseDetailScreen::loadCredentials()
{
    QPointer<DatabaseDetailScreen> guard(this);
    const LoadSlot::Ticket ticket = credentialsSlot_.start();
    try {
        QList<DatabaseCredential> list = co_await client_->listDatabaseCredentials(databaseId_);
        if (!guard || !credentialsSlot_.finish(ticket))
            co_return;
        credentials_ = std::move(list);
        credentialsError_ = nullptr;
    } catch (...) {
        if (!guard || !credentialsSlot_.finish(ticket))
            co_return;
        credentialsError_ = std::current_exception();
    }
    showCredentials();
}

void DatabaseDetailScreen::setCompact(bool compact)
{
    for (QToolButton* b : {deployment_, admin_})
        b->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void DatabaseDetailScreen::showPage()
{
    const bool failed = detailError_ != nullptr;
    const bool loaded = detail_ && !failed;
    title_->setText(loaded ? detail_->instance.name : QStringLiteral("Database"));
    deployment_->setVisible(loaded);
    admin_->setVisible(loaded && detail_->instance.engine == QLatin1String("postgresql"));
    actions_->setVisible(loaded && isAdmin_ && detail_->canManage);
    if (error_) {
        stack_->removeWidget(error_);
        error_->deleteLater();
        error_ = nullptr;
    }
    if (failed) {
        error_ = StateMessage::error(
            detailError_, [this] { refresh(); }, QStringLiteral("this database"), stack_);
        stack_->addWidget(error_);
        stack_->setCurrentWidget(error_);
        return;
    }
    if (!detail_) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    showHeader(*detail_);
    showConnection(detail_->instance);
    showCredentials();
    showBackups(detail_->instance, detail_->backups);
    fillActionsMenu(detail_->instance);
    stack_->setCurrentWidget(scroll_);
}

void DatabaseDetailScreen::showHeader(const DatabaseDetail& detail)
{
    const DatabaseInstance& i = detail.instance;
    avatar_->setCategory(i.category);
    heading_->setText(i.engineName + QLatin1Char(' ') + i.version);
    QString sub = i.serverName + QStringLiteral(" · ") + i.profile;
    if (i.highAvailability)
        sub += QStringLiteral(" · high availability");
    subheading_->setText(sub);
    const StatusResult status = databaseStatus(i);
    if (pill_->label() != status.label || pill_->tone() != status.tone)
        pill_->setStatus(status.label, status.tone);
    failedBanner_->setVisible(status.tone == StatusTone::Failed);

    const bool cloning = detail.status && *detail.status != QLatin1String("completed");
    const QString key = cloning ? *detail.status + QChar(0) + detail.message.value_or(QString()) : QString();
    if (key != cloneKey_) {
        cloneKey_ = key;
        delete cloneBanner_;
        cloneBanner_ = nullptr;
        if (cloning) {
            const QString message = detail.message && !detail.message->isEmpty()
                ? *detail.message
                : QStringLiteral("The selected source backup will be restored after deployment.");
            cloneBanner_ = new NoticeBanner(
                *detail.status == QLatin1String("failed") ? StatusTone::Failed : StatusTone::Warning,
                AppIcons::Ref("content_copy"), QStringLiteral("Clone ") + *detail.status, message, {}, {}, cloneSlot_);
            cloneBanner_->setObjectName(QStringLiteral("cloneBanner"));
            cloneSlot_->layout()->addWidget(cloneBanner_);
        }
        cloneSlot_->setVisible(cloning);
    }
}

void DatabaseDetailScreen::showConnection(const DatabaseInstance& instance)
{
    using namespace database_detail_screen;
    const QList<ConnectionRow> rows = connectionRows(instance);
    const QString note = accessNote(instance);
    QString key = note;
    for (const ConnectionRow& r : rows)
        key += QChar(1) + r.label + QChar(0) + r.value;
    // An unchanged instance leaves the card (and any selection in it) alone.
    if (key == connectionKey_)
        return;
    connectionKey_ = key;
    const ColorScheme& c = AppTheme::current().colors;
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ConnectionRow& r : rows) {
        if (r.label.isEmpty()) {
            layout->addSpacing(8);
            layout->addWidget(AppText::label(r.value, AppText::titleSmall(), box));
            layout->addSpacing(4);
            continue;
        }
        QToolButton* copy = nullptr;
        if (r.copy) {
            copy = iconButton("content_copy", QStringLiteral("Copy URI (without password)"), nullptr);
            copy->setObjectName(QStringLiteral("copyUri"));
            copy->setIconSize(QSize(18, 18));
            const QString value = r.value;
            connect(copy, &QToolButton::clicked, this, [this, value] {
                QGuiApplication::clipboard()->setText(value);
                snack(QStringLiteral("Copied."));
            });
        }
        layout->addWidget(new KeyValueRow(r.label, r.value, r.mono, copy, box));
    }
    layout->addSpacing(8);
    auto* access = AppText::label(note, AppText::bodySmall().withColor(c.onSurfaceVariant), box);
    access->setObjectName(QStringLiteral("accessNote"));
    access->setWordWrap(true);
    access->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(access);
    connection_->setChild(box);
}

void DatabaseDetailScreen::showCredentials()
{
    if (!detail_)
        return;
    const DatabaseInstance& instance = detail_->instance;
    const ColorScheme& c = AppTheme::current().colors;
    temporary_->setVisible(isAdmin_ && instance.temporaryUsers);
    temporary_->setEnabled(!busy_.contains(QStringLiteral("temporary")));

    QString state;
    if (credentialsError_)
        state = QStringLiteral("error:") + errorMessage(credentialsError_);
    else if (!credentials_)
        state = QStringLiteral("loading");
    else if (credentials_->isEmpty())
        state = QStringLiteral("empty:") + instance.engineName;
    else {
        state = QStringLiteral("rows");
        for (const DatabaseCredential& cred : std::as_const(*credentials_))
            state += QChar(0) + cred.id;
    }
    if (state != credentialsState_) {
        credentialsState_ = state;
        rows_.clear();
        credentialRows_ = nullptr;
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        if (credentialsError_) {
            auto* text = AppText::label(QStringLiteral("Couldn't load credentials: ") + errorMessage(credentialsError_),
                AppText::bodyMedium(), box);
            text->setWordWrap(true);
            layout->addWidget(text);
        } else if (!credentials_) {
            layout->addWidget(new ProgressSpinner(20, box), 0, Qt::AlignLeft);
        } else if (credentials_->isEmpty()) {
            auto* text = AppText::label(instance.engineName
                    + QStringLiteral(" runs without authentication in this template, so there are no credentials. "
                                     "Keep its access local."),
                AppText::bodySmall().withColor(c.onSurfaceVariant), box);
            text->setWordWrap(true);
            layout->addWidget(text);
        } else {
            credentialRows_ = layout;
            for (const DatabaseCredential& cred : std::as_const(*credentials_)) {
                auto* row = new CredentialRow(this, box);
                rows_.insert(cred.id, row);
                layout->addWidget(row);
            }
            auto* note = AppText::label(
                QStringLiteral("Values are encrypted in the vault, masked here, masked in container logs, and every "
                               "reveal, download, share and rotation is recorded in the audit log."),
                AppText::bodySmall().withColor(c.onSurfaceVariant), box);
            note->setWordWrap(true);
            layout->addWidget(note);
        }
        credentialsCard_->setChild(box);
    }
    if (credentials_ && !credentialsError_)
        for (const DatabaseCredential& cred : std::as_const(*credentials_))
            if (CredentialRow* row = rows_.value(cred.id))
                row->setCredential(instance, cred);
}

bool DatabaseDetailScreen::rowBusy(const QString& credentialId) const
{
    for (const QString& key : busy_)
        if (key.endsWith(credentialId))
            return true;
    return false;
}

QCoro::Task<void> DatabaseDetailScreen::openDeployment()
{
    if (!detail_)
        co_return;
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(
        new DeploymentStatusScreen(client_, detail_->instance.deploymentId, {}, std::nullopt, isAdmin_));
}

QCoro::Task<void> DatabaseDetailScreen::openAdmin()
{
    if (!detail_)
        co_return;
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new PostgresAdminScreen(client_, detail_->instance, isAdmin_ && detail_->canManage));
}

QCoro::Task<void> DatabaseDetailScreen::removeDatabase()
{
    QPointer<DatabaseDetailScreen> guard(this);
    if (!detail_)
        co_return;
    const QString name = detail_->instance.name;
    const bool yes = co_await confirm(this, QStringLiteral("Remove"),
        QStringLiteral("This removes the database containers and releases its marketplace name and port. Its vaulted "
                       "credentials are deleted; named volumes and backup history are retained."),
        QStringLiteral("Remove ") + name + QLatin1Char('?'), true);
    if (!guard || !yes)
        co_return;
    const QString key = QStringLiteral("remove");
    holdBusy(key);
    try {
        co_await client_->removeDatabase(databaseId_);
        if (!guard)
            co_return;
        if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
    }
    if (guard)
        releaseBusy(key);
}
