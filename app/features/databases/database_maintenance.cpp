// The management actions of the database detail page's "Database actions" menu: version and resources,
// clone, refresh from a backup, logical export and migration from an older major version.
#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "features/databases/database_wizard_screen.h"
#include "features/databases/maintenance_dialogs.h"
#include "models/formatters.h"
#include "widgets/deployment_widgets.h"
#include "widgets/page_navigator.h"
#include "widgets/plain_text.h"

#include <QMenu>
#include <QPointer>
#include <cmath>

namespace database_maintenance {
namespace {

const QString postgres = QStringLiteral("postgresql");

struct Candidate {
    Backup backup;
    DatabaseInstance source;
};

QString majorText(const QString& version)
{
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    return dot < 0 ? version : version.left(dot);
}

qint64 majorNumber(const QString& version)
{
    bool ok = false;
    const qint64 major = majorText(version).toLongLong(&ok);
    return ok ? major : 0;
}

// Lists the databases, keeps those `source` accepts (before any detail read), reads their details one
// after another and keeps the backups `take` accepts of those the user may manage; a failed read ends
// the search with its failure.
QCoro::Task<QList<Candidate>> findCandidates(
    ApiClient* client, std::function<bool(const DatabaseInstance&)> source, std::function<bool(const Backup&)> take)
{
    auto listing = client->listDatabases();
    const QList<DatabaseInstance> all = co_await std::move(listing);
    QList<DatabaseInstance> sources;
    for (const DatabaseInstance& i : all)
        if (source(i))
            sources.append(i);
    QList<Candidate> out;
    for (const DatabaseInstance& source : sources) {
        const QString id = source.id;
        auto task = client->getDatabase(id);
        const DatabaseDetail detail = co_await std::move(task);
        if (!detail.canManage)
            continue;
        for (const Backup& b : detail.backups)
            if (take(b))
                out.append({b, source});
    }
    co_return out;
}

} // namespace
} // namespace database_maintenance

void DatabaseDetailScreen::fillActionsMenu(const DatabaseInstance& instance)
{
    if (instance.engine == menuEngine_ && !actionsMenu_->isEmpty() && actionsMenu_->actions().size() > 1)
        return;
    menuEngine_ = instance.engine;
    actionsMenu_->clear();
    auto add = [this](const char* value, const char* label) {
        actionsMenu_->addAction(QString::fromUtf8(label))->setData(QString::fromUtf8(value));
    };
    add("configure", "Version & resources");
    if (instance.engine == database_maintenance::postgres) {
        add("clone", "Create clone instance");
        add("refresh", "Refresh from backup");
        add("logical-backup", "Export for major migration");
        add("migrate", "Migrate from older version");
    }
    add("remove", "Remove database");
    for (QAction* a : actionsMenu_->actions())
        a->setText(plainMenuText(a->text()));
}

void DatabaseDetailScreen::runMenuAction(const QString& value)
{
    if (!detail_)
        return;
    const DatabaseInstance instance = detail_->instance;
    if (value == QLatin1String("configure"))
        runDetached(configure(instance));
    else if (value == QLatin1String("clone"))
        runDetached(createClone(*detail_));
    else if (value == QLatin1String("refresh"))
        runDetached(refreshFromBackup(instance));
    else if (value == QLatin1String("logical-backup"))
        runDetached(exportForMigration(instance));
    else if (value == QLatin1String("migrate"))
        runDetached(migrateFromBackup(instance));
    else if (value == QLatin1String("remove"))
        runDetached(removeDatabase());
}

QCoro::Task<void> DatabaseDetailScreen::configure(DatabaseInstance instance)
{
    QPointer<DatabaseDetailScreen> guard(this);
    const bool withVersion = instance.engine == database_maintenance::postgres;
    const ResourceEntries initial{instance.version, QString::number(instance.memoryMb), formatCpuCount(instance.cpus),
        QString::number(instance.storageGb)};
    auto dialog = showConfigureDialog(this, instance.engineName, withVersion, initial);
    const std::optional<ResourceEntries> entries = co_await std::move(dialog);
    if (!guard || !entries)
        co_return;
    bool memoryOk = false;
    bool storageOk = false;
    bool cpusOk = false;
    const qint64 memory = entries->memoryMb.trimmed().toLongLong(&memoryOk);
    const qint64 storage = entries->storageGb.trimmed().toLongLong(&storageOk);
    const double cpus = entries->cpus.trimmed().toDouble(&cpusOk);
    if (!memoryOk || !storageOk || !cpusOk || !std::isfinite(cpus)) {
        snack(QStringLiteral("Enter valid numeric resource values."));
        co_return;
    }
    // Engines without the version field keep their current version.
    const ReconfigureDatabaseRequest request{.version = withVersion ? entries->version.trimmed() : instance.version,
        .memoryMb = memory,
        .cpus = cpus,
        .storageGb = storage};
    ApiClient* client = client_;
    const QString id = instance.id;
    const GatedAction action
        = [client, id, request](GateOptions gate) { return client->reconfigureDatabase(id, request, gate); };
    const QString prefix = QStringLiteral("Could not change database configuration");
    auto task = runGatedAction(this, action, prefix);
    co_await std::move(task);
    if (guard)
        refresh();
}

QCoro::Task<void> DatabaseDetailScreen::createClone(DatabaseDetail detail)
{
    QPointer<DatabaseDetailScreen> guard(this);
    if (!detail.engineInfo) {
        snack(QStringLiteral("Engine details unavailable."));
        co_return;
    }
    std::optional<QString> backupId;
    for (const Backup& b : std::as_const(detail.backups))
        if (b.status == QLatin1String("completed") && b.quiesced && b.format == QLatin1String("volumes")) {
            backupId = b.id;
            break;
        }
    if (!backupId) {
        snack(QStringLiteral("Take a consistent backup first (More backup options ▸ Consistent backup), wait for it "
                             "to complete, then create a clone."));
        co_return;
    }
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    auto* wizard = new DatabaseWizardScreen(client_, *detail.engineInfo, detail.instance, backupId);
    auto task = navigator->push(wizard);
    const QVariant result = co_await std::move(task);
    if (!guard || result.metaType() != QMetaType::fromType<DatabaseInstance>())
        co_return;
    const DatabaseInstance created = result.value<DatabaseInstance>();
    snack(QStringLiteral("Clone scheduled. It will restore after the new instance is running."));
    if (PageNavigator* nav = PageNavigator::of(this))
        runDetached([](QPointer<PageNavigator> n, QWidget* page) -> QCoro::Task<void> {
            if (n)
                co_await n->push(page);
        }(nav, new DatabaseDetailScreen(client_, created.id, isAdmin_)));
}

QCoro::Task<void> DatabaseDetailScreen::exportForMigration(DatabaseInstance instance)
{
    QPointer<DatabaseDetailScreen> guard(this);
    ApiClient* client = client_;
    const QString id = instance.id;
    auto task = withBusy(QStringLiteral("logical-backup"), [client, id]() -> QCoro::Task<void> {
        auto request = client->createPostgresLogicalBackup(id);
        co_await std::move(request);
    });
    const bool started = co_await std::move(task);
    if (!guard || !started)
        co_return;
    snack(QStringLiteral("Logical export started. Wait for it to complete before migrating."));
    refresh();
}

QCoro::Task<void> DatabaseDetailScreen::migrateFromBackup(DatabaseInstance instance)
{
    using namespace database_maintenance;
    QPointer<DatabaseDetailScreen> guard(this);
    QList<Candidate> candidates;
    try {
        const qint64 target = majorNumber(instance.version);
        const std::function<bool(const DatabaseInstance&)> older
            = [target](const DatabaseInstance& i) { return i.engine == postgres && majorNumber(i.version) < target; };
        const std::function<bool(const Backup&)> logical = [](const Backup& b) {
            return b.status == QLatin1String("completed") && b.format == QLatin1String("postgres_custom");
        };
        auto search = findCandidates(client_, older, logical);
        candidates = co_await std::move(search);
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
        co_return;
    }
    if (!guard)
        co_return;
    if (candidates.isEmpty()) {
        snack(QStringLiteral("No completed logical backup from an older PostgreSQL version is available."));
        co_return;
    }
    QStringList options;
    for (const Candidate& c : std::as_const(candidates))
        options << c.source.name + QStringLiteral(" v") + c.source.version + QStringLiteral(" · ")
                + formatTimestamp(c.backup.createdAt);
    auto choice = chooseOption(this, QStringLiteral("Migrate from logical backup"), options);
    const std::optional<int> chosen = co_await std::move(choice);
    if (!guard || !chosen)
        co_return;
    const Candidate picked = candidates[*chosen];
    auto question = confirm(this, QStringLiteral("Migrate"),
        QStringLiteral("The primary database in ") + instance.name + QStringLiteral(" will be replaced with data from ")
            + picked.source.name
            + QStringLiteral(". Its database objects will be overwritten. The source remains available."),
        QStringLiteral("Migrate into ") + instance.name + QLatin1Char('?'), true);
    const bool yes = co_await std::move(question);
    if (!guard || !yes)
        co_return;
    ApiClient* client = client_;
    const QString id = instance.id;
    const QString backupId = picked.backup.id;
    const GatedAction action
        = [client, id, backupId](GateOptions gate) { return client->migratePostgresFromBackup(id, backupId, gate); };
    const QString prefix = QStringLiteral("Could not start migration");
    auto task = runGatedAction(this, action, prefix);
    co_await std::move(task);
    if (guard)
        refresh();
}

QCoro::Task<void> DatabaseDetailScreen::refreshFromBackup(DatabaseInstance instance)
{
    using namespace database_maintenance;
    QPointer<DatabaseDetailScreen> guard(this);
    QList<Candidate> candidates;
    try {
        const QString major = majorText(instance.version);
        const std::function<bool(const DatabaseInstance&)> compatible = [instance, major](const DatabaseInstance& i) {
            return i.id != instance.id && i.engine == postgres && majorText(i.version) == major
                && i.adminUsername == instance.adminUsername && i.databaseName == instance.databaseName;
        };
        const std::function<bool(const Backup&)> consistent
            = [](const Backup& b) { return b.status == QLatin1String("completed") && b.quiesced; };
        auto search = findCandidates(client_, compatible, consistent);
        candidates = co_await std::move(search);
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
        co_return;
    }
    if (!guard)
        co_return;
    if (candidates.isEmpty()) {
        snack(QStringLiteral("No compatible consistent backup is available. On the source database, use More backup "
                             "options ▸ Consistent backup, wait for it to complete, then try again."));
        co_return;
    }
    QStringList options;
    for (const Candidate& c : std::as_const(candidates))
        options << c.source.name + QStringLiteral(" · ") + formatTimestamp(c.backup.createdAt);
    auto choice = chooseOption(this, QStringLiteral("Refresh from backup"), options);
    const std::optional<int> chosen = co_await std::move(choice);
    if (!guard || !chosen)
        co_return;
    const Candidate picked = candidates[*chosen];
    auto question = confirm(this, QStringLiteral("Refresh"),
        QStringLiteral("The target database will be stopped and replaced with the backup from ") + picked.source.name
            + QStringLiteral(". Existing target data will be lost."),
        QStringLiteral("Replace ") + instance.name + QStringLiteral(" data?"), true);
    const bool yes = co_await std::move(question);
    if (!guard || !yes)
        co_return;
    ApiClient* client = client_;
    const QString id = instance.id;
    const QString backupId = picked.backup.id;
    auto task = withBusy(QStringLiteral("refresh"), [client, id, backupId]() -> QCoro::Task<void> {
        auto request = client->refreshDatabaseFromBackup(id, backupId);
        co_await std::move(request);
    });
    const bool started = co_await std::move(task);
    if (!guard || !started)
        co_return;
    snack(QStringLiteral("Refresh started. Follow progress in the deployment timeline."));
    refresh();
}
