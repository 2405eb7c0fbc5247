// The management actions of the database detail page's "Database actions" menu: version and resources,
// clone, refresh from a backup, logical export and migration from an older major version.
#include "features/databases/database_maintenance.h"

#include "api/api_client.h"
#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "features/databases/database_wizard_screen.h"
#include "features/databases/maintenance_dialogs.h"
#include "models/formatters.h"
#include "widgets/deployment_widgets.h"
#include "widgets/page_action.h"
#include "widgets/page_navigator.h"
#include "widgets/plain_text.h"

#include <QMenu>
#include <QPointer>
#include <cmath>

namespace database_maintenance {
namespace {

// The engine value that unlocks the PostgreSQL-only work: fillMenu adds clone, refresh, export and
// migrate only for it, configure offers the version field only for it, and both candidate searches
// accept source instances only of this engine.
const QString postgres = QStringLiteral("postgresql");

// A backup paired with the instance whose detail listed it, so the choice list can name the source
// and the request can send the backup's id.
struct Candidate {
    Backup backup;
    DatabaseInstance source;
};

// The text before the first dot, or the whole string when there is none: "16.4" gives "16", "15"
// gives "15", "" gives "".
QString majorText(const QString& version)
{
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    return dot < 0 ? version : version.left(dot);
}

// The major as a number, with any text that does not parse counting as 0: "14.9" gives 14,
// "latest" gives 0. In migrateFromBackup an unparsable source therefore counts as older than any
// positive target.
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
    // Details are read one instance at a time, in listing order, so the choices keep the listing's
    // order and each source's backups keep the detail's order.
    QList<Candidate> out;
    for (const DatabaseInstance& source : sources) {
        const QString id = source.id;
        auto task = client->getDatabase(id);
        const DatabaseDetail detail = co_await std::move(task);
        // An instance that passed `source` but that the user may not manage adds nothing and
        // raises no message.
        if (!detail.canManage)
            continue;
        for (const Backup& b : detail.backups)
            if (take(b))
                out.append({b, source});
    }
    co_return out;
}

// Searches for candidates, says so when there are none, and asks which one to use: none when the search
// failed (its error in a snack bar), found nothing or the question was dismissed.
QCoro::Task<std::optional<Candidate>> pickCandidate(DatabaseDetailScreen* page,
    std::function<bool(const DatabaseInstance&)> source, std::function<bool(const Backup&)> take, QString noneText,
    QString title, std::function<QString(const Candidate&)> describe)
{
    // The page can be destroyed while any of the awaits below is pending; the QPointer reads null
    // afterwards, and every later use of `page` checks it first.
    QPointer<DatabaseDetailScreen> guard(page);
    QList<Candidate> candidates;
    try {
        auto search = findCandidates(page->client(), source, take);
        candidates = co_await std::move(search);
    } catch (...) {
        // The search failure is reported only if the page still exists; either way the failure
        // ends here as "no candidate" and does not reach the caller.
        if (guard)
            page->snack(errorMessage(std::current_exception()));
        co_return std::nullopt;
    }
    if (!guard)
        co_return std::nullopt;
    if (candidates.isEmpty()) {
        page->snack(noneText);
        co_return std::nullopt;
    }
    // Options are built in candidate order, so the index chooseOption returns maps straight back
    // into `candidates`.
    QStringList options;
    for (const Candidate& c : std::as_const(candidates))
        options << describe(c);
    auto choice = chooseOption(page, title, options);
    const std::optional<int> chosen = co_await std::move(choice);
    if (!guard || !chosen)
        co_return std::nullopt;
    co_return candidates[*chosen];
}

} // namespace
} // namespace database_maintenance

// Parented to the page, so this object is destroyed with it; page_ is the same page, kept as a raw
// pointer.
DatabaseMaintenance::DatabaseMaintenance(DatabaseDetailScreen* page)
    : QObject(page)
    , page_(page)
{
}

void DatabaseMaintenance::fillMenu(QMenu* menu, const DatabaseInstance& instance)
{
    // The menu is rebuilt only when the engine changed, the menu is empty or it holds at most one
    // action. A filled menu has six actions for PostgreSQL and two for other engines, so reopening
    // it for the same engine keeps it as it is.
    if (instance.engine == menuEngine_ && !menu->isEmpty() && menu->actions().size() > 1)
        return;
    menuEngine_ = instance.engine;
    menu->clear();
    // Each action carries its key in data(); runMenuAction matches that key, never the label, so
    // labels can change without breaking dispatch.
    auto add = [menu](const char* value, const char* label) {
        menu->addAction(QString::fromUtf8(label))->setData(QString::fromUtf8(value));
    };
    add("configure", "Version & resources");
    if (instance.engine == database_maintenance::postgres) {
        add("clone", "Create clone instance");
        add("refresh", "Refresh from backup");
        add("logical-backup", "Export for major migration");
        add("migrate", "Migrate from older version");
    }
    add("remove", "Remove database");
    // Labels pass through plainMenuText only after the whole list is built; the data keys are left
    // as they are.
    for (QAction* a : menu->actions())
        a->setText(plainMenuText(a->text()));
}

void DatabaseMaintenance::runMenuAction(const QString& value)
{
    // The page's current detail is read at click time; before the detail has loaded, every action
    // does nothing.
    const std::optional<DatabaseDetail>& detail = page_->detail();
    if (!detail)
        return;
    // Each flow receives its own copy, so it is not affected if the page replaces its detail while
    // the flow waits on a dialog or request. An unknown value matches no branch and is ignored.
    const DatabaseInstance instance = detail->instance;
    if (value == QLatin1String("configure"))
        runDetached(configure(instance));
    else if (value == QLatin1String("clone"))
        runDetached(createClone(*detail));
    else if (value == QLatin1String("refresh"))
        runDetached(refreshFromBackup(instance));
    else if (value == QLatin1String("logical-backup"))
        runDetached(exportForMigration(instance));
    else if (value == QLatin1String("migrate"))
        runDetached(migrateFromBackup(instance));
    else if (value == QLatin1String("remove"))
        runDetached(removeDatabase());
}

QCoro::Task<void> DatabaseMaintenance::configure(DatabaseInstance instance)
{
    QPointer<DatabaseDetailScreen> guard(page_);
    const bool withVersion = instance.engine == database_maintenance::postgres;
    // The dialog opens on the current values: memory and storage as plain integers, CPUs through
    // formatCpuCount.
    const ResourceEntries initial{instance.version, QString::number(instance.memoryMb), formatCpuCount(instance.cpus),
        QString::number(instance.storageGb)};
    auto dialog = showConfigureDialog(page_, instance.engineName, withVersion, initial);
    const std::optional<ResourceEntries> entries = co_await std::move(dialog);
    if (!guard || !entries)
        co_return;
    // All three fields must parse after trimming; CPUs are parsed as a double. "512 " is accepted
    // as 512 and "2.5" as 2.5 CPUs. Text such as "inf" can parse, so isfinite rejects it. No range
    // is checked here, so 0 or a negative number goes to the server.
    bool memoryOk = false;
    bool storageOk = false;
    bool cpusOk = false;
    const qint64 memory = entries->memoryMb.trimmed().toLongLong(&memoryOk);
    const qint64 storage = entries->storageGb.trimmed().toLongLong(&storageOk);
    const double cpus = entries->cpus.trimmed().toDouble(&cpusOk);
    if (!memoryOk || !storageOk || !cpusOk || !std::isfinite(cpus)) {
        page_->snack(QStringLiteral("Enter valid numeric resource values."));
        co_return;
    }
    // Engines without the version field keep their current version.
    const ReconfigureDatabaseRequest request{.version = withVersion ? entries->version.trimmed() : instance.version,
        .memoryMb = memory,
        .cpus = cpus,
        .storageGb = storage};
    // The client and id are copied into the lambda, so sending the request does not read page_
    // after the page may be gone.
    ApiClient* client = page_->client();
    const QString id = instance.id;
    auto task
        = runGated([client, id, request](GateOptions gate) { return client->reconfigureDatabase(id, request, gate); },
            QStringLiteral("Could not change database configuration"));
    co_await std::move(task);
}

QCoro::Task<void> DatabaseMaintenance::runGated(
    std::function<QCoro::Task<DeploymentActionOutcome>(GateOptions)> action, QString prefix)
{
    // The page is re-read after the gated action however it ended; runGatedAction's outcome is not
    // inspected, and the refresh is skipped only if the page was destroyed.
    QPointer<DatabaseDetailScreen> guard(page_);
    auto task = runGatedAction(page_, action, prefix);
    co_await std::move(task);
    if (guard)
        page_->refresh();
}

QCoro::Task<void> DatabaseMaintenance::createClone(DatabaseDetail detail)
{
    QPointer<DatabaseDetailScreen> guard(page_);
    // The clone wizard is built from the engine details, so without them no backup is looked for.
    if (!detail.engineInfo) {
        page_->snack(QStringLiteral("Engine details unavailable."));
        co_return;
    }
    std::optional<QString> backupId;
    // The first backup in the detail's order that is completed, quiesced and in the "volumes"
    // format becomes the clone's source.
    for (const Backup& b : std::as_const(detail.backups))
        if (b.status == QLatin1String("completed") && b.quiesced && b.format == QLatin1String("volumes")) {
            backupId = b.id;
            break;
        }
    if (!backupId) {
        page_->snack(QStringLiteral("Take a consistent backup first (More backup options ▸ Consistent backup), wait "
                                    "for it to complete, then create a clone."));
        co_return;
    }
    // With no navigator above the page, the flow ends without a message.
    PageNavigator* navigator = PageNavigator::of(page_);
    if (!navigator)
        co_return;
    auto* wizard = new DatabaseWizardScreen(page_->client(), *detail.engineInfo, detail.instance, backupId);
    auto task = navigator->push(wizard);
    const QVariant result = co_await std::move(task);
    // Any result other than a DatabaseInstance, such as a dismissed wizard, ends the flow quietly.
    if (!guard || result.metaType() != QMetaType::fromType<DatabaseInstance>())
        co_return;
    const DatabaseInstance created = result.value<DatabaseInstance>();
    page_->snack(QStringLiteral("Clone scheduled. It will restore after the new instance is running."));
    // The new instance's detail page is pushed by a separate detached task, so createClone
    // finishes without waiting for that page to close; the navigator is held in a QPointer and
    // checked again before the push.
    if (PageNavigator* nav = PageNavigator::of(page_))
        runDetached([](QPointer<PageNavigator> n, QWidget* page) -> QCoro::Task<void> {
            if (n)
                co_await n->push(page);
        }(nav, new DatabaseDetailScreen(page_->client(), created.id, page_->isAdmin())));
}

QCoro::Task<void> DatabaseMaintenance::exportForMigration(DatabaseInstance instance)
{
    ApiClient* client = page_->client();
    const QString id = instance.id;
    // The second argument is empty here, where refresh and remove pass a confirmation question;
    // the result's message is what the page shows once the export request has returned.
    auto task = page_->runAction(QStringLiteral("logical-backup"), {}, [client, id]() -> QCoro::Task<PageActionResult> {
        auto request = client->createPostgresLogicalBackup(id);
        co_await std::move(request);
        co_return PageActionResult{
            .message = QStringLiteral("Logical export started. Wait for it to complete before migrating.")};
    });
    co_await std::move(task);
}

QCoro::Task<void> DatabaseMaintenance::migrateFromBackup(DatabaseInstance instance)
{
    using namespace database_maintenance;
    QPointer<DatabaseDetailScreen> guard(page_);
    // Sources must be PostgreSQL with a strictly lower major and must hold a completed
    // "postgres_custom" backup. With a target of "16.2" (16), a source at "14.9" (14) qualifies
    // and one at "16.0" does not.
    const qint64 target = majorNumber(instance.version);
    auto pick = pickCandidate(
        page_, [target](const DatabaseInstance& i) { return i.engine == postgres && majorNumber(i.version) < target; },
        [](const Backup& b) {
            return b.status == QLatin1String("completed") && b.format == QLatin1String("postgres_custom");
        },
        QStringLiteral("No completed logical backup from an older PostgreSQL version is available."),
        QStringLiteral("Migrate from logical backup"),
        [](const Candidate& c) {
            // An option reads like "orders v14.9 · " followed by the backup's formatted creation
            // time.
            return c.source.name + QStringLiteral(" v") + c.source.version + QStringLiteral(" · ")
                + formatTimestamp(c.backup.createdAt);
        });
    const std::optional<Candidate> picked = co_await std::move(pick);
    if (!guard || !picked)
        co_return;
    // The overwrite is confirmed only after a backup has been chosen, so the message can name the
    // source instance.
    auto question = confirmDatabaseAction(page_, QStringLiteral("Migrate"),
        QStringLiteral("The primary database in ") + instance.name + QStringLiteral(" will be replaced with data from ")
            + picked->source.name
            + QStringLiteral(". Its database objects will be overwritten. The source remains available."),
        QStringLiteral("Migrate into ") + instance.name + QLatin1Char('?'), FootAction::Destroys);
    const bool yes = co_await std::move(question);
    if (!guard || !yes)
        co_return;
    ApiClient* client = page_->client();
    const QString id = instance.id;
    // Plain copies are captured, so the gated request does not depend on `picked` or on page_.
    const QString backupId = picked->backup.id;
    auto task = runGated(
        [client, id, backupId](GateOptions gate) { return client->migratePostgresFromBackup(id, backupId, gate); },
        QStringLiteral("Could not start migration"));
    co_await std::move(task);
}

QCoro::Task<void> DatabaseMaintenance::refreshFromBackup(DatabaseInstance instance)
{
    using namespace database_maintenance;
    QPointer<DatabaseDetailScreen> guard(page_);
    // Only the major text is compared, so "15.3" and "15.7" match. The source must also be a
    // different PostgreSQL instance with the same admin username and database name, and its backup
    // must be completed and quiesced, in any format.
    const QString major = majorText(instance.version);
    auto pick = pickCandidate(
        page_,
        [instance, major](const DatabaseInstance& i) {
            return i.id != instance.id && i.engine == postgres && majorText(i.version) == major
                && i.adminUsername == instance.adminUsername && i.databaseName == instance.databaseName;
        },
        [](const Backup& b) { return b.status == QLatin1String("completed") && b.quiesced; },
        QStringLiteral("No compatible consistent backup is available. On the source database, use More backup "
                       "options ▸ Consistent backup, wait for it to complete, then try again."),
        QStringLiteral("Refresh from backup"),
        [](const Candidate& c) { return c.source.name + QStringLiteral(" · ") + formatTimestamp(c.backup.createdAt); });
    const std::optional<Candidate> picked = co_await std::move(pick);
    if (!guard || !picked)
        co_return;
    ApiClient* client = page_->client();
    const QString id = instance.id;
    const QString backupId = picked->backup.id;
    const QString sourceName = picked->source.name;
    DatabaseDetailScreen* page = page_;
    // Here the confirmation is passed into runAction as a callback, unlike migrate, which asks
    // before starting its gated request.
    auto task = page_->runAction(
        QStringLiteral("refresh"),
        [page, sourceName, instance] {
            return confirmDatabaseAction(page, QStringLiteral("Refresh"),
                QStringLiteral("The target database will be stopped and replaced with the backup from ") + sourceName
                    + QStringLiteral(". Existing target data will be lost."),
                QStringLiteral("Replace ") + instance.name + QStringLiteral(" data?"), FootAction::Destroys);
        },
        [client, id, backupId]() -> QCoro::Task<PageActionResult> {
            auto request = client->refreshDatabaseFromBackup(id, backupId);
            co_await std::move(request);
            co_return PageActionResult{
                .message = QStringLiteral("Refresh started. Follow progress in the deployment timeline.")};
        });
    co_await std::move(task);
}

QCoro::Task<void> DatabaseMaintenance::removeDatabase()
{
    // The detail is read once, at the start; when it has not loaded, nothing is asked or removed.
    const std::optional<DatabaseDetail>& detail = page_->detail();
    if (!detail)
        co_return;
    const QString name = detail->instance.name;
    DatabaseDetailScreen* page = page_;
    ApiClient* client = page_->client();
    const QString id = page_->databaseId();
    auto task = page_->runAction(
        QStringLiteral("remove"),
        [page, name] {
            return confirmDatabaseAction(page, QStringLiteral("Remove"),
                QStringLiteral("This removes the database containers and releases its marketplace name and "
                               "port. Its vaulted credentials are deleted; named volumes and backup history "
                               "are retained."),
                QStringLiteral("Remove ") + name + QLatin1Char('?'), FootAction::Destroys);
        },
        [page = QPointer<DatabaseDetailScreen>(page), client, id]() -> QCoro::Task<PageActionResult> {
            auto removing = client->removeDatabase(id);
            co_await std::move(removing);
            // The navigator is popped only while this page is on top, so a page pushed above it in
            // the meantime stays where it is.
            if (page)
                if (PageNavigator* navigator = PageNavigator::of(page); navigator && navigator->top() == page)
                    navigator->pop();
            // An empty result carries no message; leaving the page is the only feedback.
            co_return PageActionResult{};
        },
        false);
    co_await std::move(task);
}
