/*
 * The deploy-or-clone wizard for one engine. A Stepper holds Basics, Resources & access, a Backups
 * step for persistent engines only, and Review & deploy. Pickers keep the choices in member state,
 * while request() reads the typed numbers from the fields each time it builds a DatabaseRequest.
 * Continue validates the current step before moving, and entering the last step starts a preview
 * whose answer or error reaches the review step through showReview. Deploy needs a preview answer;
 * when this page is on top of the navigator, a successful deploy pops the page with the created
 * database.
 */
#include "features/databases/database_wizard_screen.h"

#include "api/databases_api.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/database_review_step.h"
#include "features/databases/database_widgets.h"
#include "features/databases/database_wizard_fields.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/field_checks.h"
#include "widgets/flow_layout.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/segmented_buttons.h"
#include "widgets/snack_bar.h"
#include "widgets/stepper.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

DatabaseWizardScreen::DatabaseWizardScreen(ApiClient* client, DatabaseEngine engine,
    std::optional<DatabaseInstance> cloneSource, std::optional<QString> cloneBackupId, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , engine_(std::move(engine))
    , cloneSource_(std::move(cloneSource))
    , cloneBackupId_(std::move(cloneBackupId))
{
    // Defaults: the engine's first version tag and first edition; a clone overrides the version
    // below.
    if (!engine_.versions.isEmpty())
        version_text_ = engine_.versions.first().tag;
    if (!engine_.editions.isEmpty())
        edition_ = engine_.editions.first();
    if (cloneSource_) {
        const DatabaseInstance& s = *cloneSource_;
        // A clone keeps its version when it is exactly one of the engine's tags; otherwise only
        // the text before the first dot is kept, e.g. "16.2" becomes "16".
        const bool isTag = std::any_of(engine_.versions.cbegin(), engine_.versions.cend(),
            [&s](const EngineVersion& v) { return v.tag == s.version; });
        version_text_ = isTag ? s.version : s.version.section(QLatin1Char('.'), 0, 0);
        // These are copied before the steps are built, so the server, profile and access pickers
        // open on the source's values.
        serverId_ = s.serverId;
        profile_ = s.profile;
        access_ = s.access;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this,
        cloneSource_ ? QStringLiteral("Create clone of ") + cloneSource_->name
                     : QStringLiteral("Deploy ") + engine_.name,
        true));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new CentredCanvas(860, scroll);
    stepper_ = new Stepper(canvas);
    canvas->column()->addWidget(stepper_);
    canvas->column()->addStretch(1);
    scroll->setWidget(canvas);
    layout->addWidget(scroll, 1);

    // Step indices follow this order: 0 Basics, 1 Resources, 2 Backups only for persistent
    // engines, then Review; validateStep relies on it.
    stepper_->addStep(
        QStringLiteral("Basics"), QStringLiteral("Version, name, server and administrator"), buildBasics());
    stepper_->addStep(QStringLiteral("Resources & access"), QStringLiteral("Port, memory, CPU, storage, availability"),
        buildResources());
    if (engine_.persistent)
        stepper_->addStep(QStringLiteral("Backups"), QStringLiteral("Schedule and retention"), buildBackups());
    review_ = new DatabaseReviewStep;
    // The deploy coroutine runs detached and guards itself against this screen being deleted while
    // it waits.
    connect(review_, &DatabaseReviewStep::deployRequested, this, [this] { runDetached(deploy()); });
    connect(review_, &DatabaseReviewStep::backRequested, this, [this] { goToStep(stepper_->current() - 1); });
    connect(review_, &DatabaseReviewStep::recheckRequested, this, &DatabaseWizardScreen::startPreview);
    stepper_->addStep(QStringLiteral("Review & deploy"), QString(), review_);
    // Tapping the stepper only moves back to earlier steps, and never while a deploy is running.
    connect(stepper_, &Stepper::stepTapped, this, [this](int index) {
        if (index < stepper_->current() && !deploying_)
            goToStep(index);
    });
    // Servers load only after every step is built, because fillServers writes into server_ and
    // serverHelper_.
    runDetached(loadServers());
}

QWidget* DatabaseWizardScreen::stepButtons(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, 8, 8);
    auto* next = new QPushButton(QStringLiteral("Continue"), row);
    AppTheme::setRole(next, "filled");
    next->setAutoDefault(false);
    connect(next, &QPushButton::clicked, this, &DatabaseWizardScreen::continueStep);
    flow->addWidget(next);
    // Each page builds its buttons before its addStep call, so the Basics page (count 0) gets no
    // Back button and every later page does.
    if (stepper_->count() > 0) {
        auto* back = new QPushButton(QStringLiteral("Back"), row);
        AppTheme::setRole(back, "text");
        back->setAutoDefault(false);
        connect(back, &QPushButton::clicked, this, [this] { goToStep(stepper_->current() - 1); });
        flow->addWidget(back);
    }
    return row;
}

QWidget* DatabaseWizardScreen::buildBasics()
{
    using namespace database_wizard;
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setSpacing(12);

    auto* versionBox = new QWidget(page);
    auto* versionCol = new QVBoxLayout(versionBox);
    versionCol->setContentsMargins(0, 0, 0, 0);
    versionCol->setSpacing(4);
    versionCol->addWidget(AppText::label(QStringLiteral("Version"), AppText::bodySmall(), versionBox));
    version_ = new QComboBox(versionBox);
    version_->setObjectName(QStringLiteral("Version"));
    for (const EngineVersion& v : engine_.versions)
        version_->addItem(v.label, v.tag);
    // findData gives -1 when no item holds version_text_; an engine without versions leaves the
    // box empty with nothing selected.
    int at = version_->findData(version_text_);
    if (at < 0 && !version_text_.isEmpty()) {
        // A clone whose version is no tag of the engine keeps its own text.
        version_->addItem(version_text_, version_text_);
        at = version_->count() - 1;
    }
    version_->setCurrentIndex(at);
    // activated fires only on a user's choice, so version_text_ follows what the user picks.
    connect(version_, &QComboBox::activated, this,
        [this](int index) { version_text_ = version_->itemData(index).toString(); });
    versionCol->addWidget(version_);
    versionError_ = errorLabel(versionBox);
    versionCol->addWidget(versionError_);
    col->addWidget(versionBox);

    name_ = field(QStringLiteral("Instance name"),
        cloneSource_ ? cloneSource_->name + QStringLiteral("-clone") : QString(), page,
        QStringLiteral("Lowercase letters, digits and hyphens, e.g. orders-db"));
    // Anything but these characters is dropped as typed, capitals too.
    name_->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-z0-9-]*")), name_->edit()));
    col->addWidget(name_);

    auto* serverBox = new QWidget(page);
    auto* serverCol = new QVBoxLayout(serverBox);
    serverCol->setContentsMargins(0, 0, 0, 0);
    serverCol->setSpacing(4);
    serverCol->addWidget(AppText::label(QStringLiteral("Server"), AppText::bodySmall(), serverBox));
    server_ = new QComboBox(serverBox);
    server_->setObjectName(QStringLiteral("Server"));
    // A QStandardItemModel lets fillServers disable the servers whose architecture the engine
    // lacks.
    server_->setModel(new QStandardItemModel(server_));
    server_->setPlaceholderText(QStringLiteral("Choose a server"));
    connect(server_, &QComboBox::activated, this, [this](int index) {
        serverId_ = server_->itemData(index).toString();
        setError(serverError_, std::nullopt);
    });
    serverCol->addWidget(server_);
    serverError_ = errorLabel(serverBox);
    serverCol->addWidget(serverError_);
    serverHelper_ = small(QString(), serverBox);
    serverCol->addWidget(serverHelper_);
    col->addWidget(serverBox);

    // databaseName_ stays null when the engine takes no database name; validateStep and request()
    // check for that.
    if (engine_.databaseNameAllowed) {
        databaseName_ = field(engine_.databaseNameLabel.value_or(QStringLiteral("Database name")),
            cloneSource_ ? cloneSource_->databaseName : QStringLiteral("app"), page);
        col->addWidget(databaseName_);
    }
    if (engine_.usernameAllowed) {
        if (engine_.fixedUsername) {
            username_ = field(QStringLiteral("Administrator username"), *engine_.fixedUsername, page,
                engine_.name + QStringLiteral(" always uses \"") + *engine_.fixedUsername + QLatin1Char('"'));
            username_->edit()->setEnabled(false);
        } else {
            username_ = field(QStringLiteral("Administrator username"),
                cloneSource_ ? cloneSource_->adminUsername : engine_.defaultUsername.value_or(QString()), page);
        }
        col->addWidget(username_);
    } else {
        username_ = field(QStringLiteral("Administrator username"),
            cloneSource_ ? cloneSource_->adminUsername : engine_.defaultUsername.value_or(QString()), page);
        username_->hide();
    }

    col->addSpacing(4);
    col->addWidget(heading(QStringLiteral("Profile"), page));
    profileSwitch_ = new SegmentedButtons(
        {{QStringLiteral("development"), QStringLiteral("Development"), AppIcons::Ref("science")},
            {QStringLiteral("production"), QStringLiteral("Production"), AppIcons::Ref("verified")}},
        profile_, page);
    profileSwitch_->setObjectName(QStringLiteral("profile"));
    connect(profileSwitch_, &SegmentedButtons::valueChanged, this, &DatabaseWizardScreen::setProfile);
    col->addWidget(profileSwitch_);
    profileNote_ = small(QString(), page);
    col->addWidget(profileNote_);

    if (!engine_.editions.isEmpty()) {
        col->addWidget(AppText::label(QStringLiteral("Edition"), AppText::bodySmall(), page));
        editionBox_ = new QComboBox(page);
        editionBox_->setObjectName(QStringLiteral("Edition"));
        // This model lets setProfile disable the "Developer" edition for production.
        editionBox_->setModel(new QStandardItemModel(editionBox_));
        for (const QString& e : engine_.editions)
            editionBox_->addItem(e, e);
        connect(editionBox_, &QComboBox::activated, this,
            [this](int index) { edition_ = editionBox_->itemData(index).toString(); });
        col->addWidget(editionBox_);
    }
    col->addWidget(small(QStringLiteral("License: ") + engine_.license, page));
    if (engine_.requiresLicenseAcceptance) {
        license_
            = new QCheckBox(QStringLiteral("I accept the ") + engine_.name + QStringLiteral(" license terms"), page);
        license_->setObjectName(QStringLiteral("acceptLicense"));
        col->addWidget(license_);
    }
    for (const QString& note : engine_.notes) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* icon = new QLabel(page);
        icon->setPixmap(AppIcons::pixmap(
            AppIcons::Ref("info"), AppTheme::current().colors.onSurfaceVariant, 16, page->devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(small(note, page), 1);
        col->addLayout(row);
    }
    col->addWidget(stepButtons(page));
    // During this first call retentionDays_ is still null and the stepper has no steps, so only
    // the note and the edition are set.
    setProfile(profile_);
    return page;
}

QWidget* DatabaseWizardScreen::buildResources()
{
    using namespace database_wizard;
    const DatabaseInstance* s = cloneSource_ ? &*cloneSource_ : nullptr;
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setSpacing(12);
    QString portHelp = engine_.port.name + QStringLiteral(" listens on ") + QString::number(engine_.port.container)
        + QStringLiteral(" in the container");
    if (!engine_.extraPorts.isEmpty()) {
        QStringList names;
        for (const EnginePort& p : engine_.extraPorts)
            names << p.name;
        portHelp += QStringLiteral("; other ports (") + names.join(QStringLiteral(", "))
            + QStringLiteral(") shift by the same offset");
    }
    // A clone suggests the source's port plus one, e.g. 5432 becomes 5433; a new instance starts
    // at the container port.
    port_
        = field(QStringLiteral("Host port"), QString::number(s ? s->port + 1 : engine_.port.container), page, portHelp);
    digitsOnly(port_);
    col->addWidget(port_);

    col->addSpacing(4);
    col->addWidget(heading(QStringLiteral("Access"), page));
    accessSwitch_
        = new SegmentedButtons({{QStringLiteral("local"), QStringLiteral("Local only"), AppIcons::Ref("lock")},
                                   {QStringLiteral("remote"), QStringLiteral("Remote"), AppIcons::Ref("public")}},
            access_, page);
    accessSwitch_->setObjectName(QStringLiteral("access"));
    connect(accessSwitch_, &SegmentedButtons::valueChanged, this, [this](const QString& value) {
        access_ = value;
        updateAccessNotes();
    });
    col->addWidget(accessSwitch_);
    accessNote_ = small(QString(), page);
    col->addWidget(accessNote_);
    // The warning exists only for engines whose auth is "none"; updateAccessNotes shows it only
    // for remote access.
    if (engine_.auth == QLatin1String("none")) {
        noAuthBanner_ = new NoticeBanner(StatusTone::Failed, AppIcons::Ref("warning"),
            QStringLiteral("No authentication"),
            engine_.name
                + QStringLiteral(" runs without authentication here. Remote access lets anyone who can reach the port "
                                 "read and change its data."),
            {}, {}, page);
        col->addWidget(noAuthBanner_);
    }
    // Called after the banner exists, so its first visibility already matches access_.
    updateAccessNotes();

    col->addSpacing(4);
    auto* limits = new QHBoxLayout;
    limits->setSpacing(12);
    memory_ = field(QStringLiteral("Memory limit (MB)"), QString::number(s ? s->memoryMb : engine_.defaultMemoryMb),
        page, QStringLiteral("Minimum ") + QString::number(engine_.minMemoryMb) + QStringLiteral(" MB"));
    digitsOnly(memory_);
    cpus_ = field(QStringLiteral("CPU limit"), fmtCpus(s ? s->cpus : engine_.defaultCpus), page);
    // Digits and dots only; a text such as "1.2.3" still gets through here and is caught by
    // cpusError.
    cpus_->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), cpus_->edit()));
    cpus_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    limits->addWidget(memory_, 1, Qt::AlignTop);
    limits->addWidget(cpus_, 1, Qt::AlignTop);
    col->addLayout(limits);
    if (engine_.persistent) {
        storage_ = field(QStringLiteral("Storage allocation (GB)"),
            QString::number(s ? s->storageGb : engine_.defaultStorageGb), page,
            QStringLiteral(
                "Checked against the server's free disk. Docker's local volume driver doesn't enforce a hard "
                "limit."));
        digitsOnly(storage_);
        col->addWidget(storage_);
    }
    if (engine_.highAvailability)
        highAvailability_ = switchRow(
            QStringLiteral("High availability"), *engine_.highAvailability, s && s->highAvailability, page, col);
    col->addWidget(stepButtons(page));
    return page;
}

QWidget* DatabaseWizardScreen::buildBackups()
{
    using namespace database_wizard;
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setSpacing(12);
    col->addWidget(AppText::label(QStringLiteral("Backup schedule"), AppText::bodySmall(), page));
    cronBox_ = new QComboBox(page);
    cronBox_->setObjectName(QStringLiteral("Backup schedule"));
    for (const auto& [cron, label] : backupSchedulePresets())
        cronBox_->addItem(label, cron);
    // Opens on the preset whose cron text equals cron_; with no match, findData gives -1 and the
    // box shows nothing.
    cronBox_->setCurrentIndex(cronBox_->findData(cron_));
    connect(cronBox_, &QComboBox::activated, this, [this](int index) { cron_ = cronBox_->itemData(index).toString(); });
    col->addWidget(cronBox_);
    consistent_ = switchRow(QStringLiteral("Consistent backups"),
        QStringLiteral("Stop the database for the few seconds a snapshot takes, so files are copied at rest. Off: "
                       "snapshot while running (no downtime, but may need crash recovery on restore)."),
        true, page, col);
    col->addSpacing(4);
    col->addWidget(heading(QStringLiteral("Retention"), page));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Both retention values start at 0, which means no limit by age or count.
    retentionDays_
        = field(QStringLiteral("Delete after (days)"), QStringLiteral("0"), page, QStringLiteral("0 = never by age"));
    retentionCount_
        = field(QStringLiteral("Keep newest"), QStringLiteral("0"), page, QStringLiteral("0 = no count limit"));
    digitsOnly(retentionDays_);
    digitsOnly(retentionCount_);
    row->addWidget(retentionDays_, 1, Qt::AlignTop);
    row->addWidget(retentionCount_, 1, Qt::AlignTop);
    col->addLayout(row);
    col->addWidget(stepButtons(page));
    return page;
}

void DatabaseWizardScreen::updateAccessNotes()
{
    accessNote_->setText(access_ == QLatin1String("local")
            ? QStringLiteral("Bound to 127.0.0.1 on the server: reachable from the server itself or through an SSH "
                             "tunnel.")
            : QStringLiteral("Bound to every interface: reachable from any network that can reach the server. Put a "
                             "firewall in front of it."));
    if (noAuthBanner_)
        noAuthBanner_->setVisible(access_ == QLatin1String("remote"));
}

void DatabaseWizardScreen::setProfile(const QString& profile)
{
    profile_ = profile;
    // The value is pushed only when it differs, so a call that came from the switch's own
    // valueChanged doesn't set it again.
    if (profileSwitch_->value() != profile)
        profileSwitch_->setValue(profile);
    const bool production = profile == QLatin1String("production");
    profileNote_->setText(production
            ? QStringLiteral("Always restarts, reserves memory, stricter health checks, scheduled backups on by "
                             "default. Your production deployment policy (approvals, maintenance windows) applies.")
            : QStringLiteral("Restarts unless stopped; no backups unless you schedule them."));
    // For production, when a Backups step exists and no schedule is chosen yet, it presets cron "0
    // 2 * * *" with retention of 7 days and the newest 14. A schedule the user chose is kept, and
    // switching back to development doesn't undo the preset.
    if (production && engine_.persistent && cron_.isEmpty() && retentionDays_) {
        cron_ = QStringLiteral("0 2 * * *");
        cronBox_->setCurrentIndex(cronBox_->findData(cron_));
        retentionDays_->edit()->setText(QStringLiteral("7"));
        retentionCount_->edit()->setText(QStringLiteral("14"));
    }
    // Production swaps "Developer" for the first other edition in the engine's order; when every
    // edition is "Developer", edition_ stays.
    if (production && edition_ == QStringLiteral("Developer")) {
        for (const QString& e : engine_.editions)
            if (e != QLatin1String("Developer")) {
                edition_ = e;
                break;
            }
    }
    if (editionBox_) {
        auto* model = static_cast<QStandardItemModel*>(editionBox_->model());
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->item(i)->text() == QLatin1String("Developer"))
                model->item(i)->setEnabled(!production);
        // The box follows edition_, or shows nothing (-1) when the engine has no edition.
        editionBox_->setCurrentIndex(edition_ ? editionBox_->findData(*edition_) : -1);
    }
    // Only when the review is the current step is it refreshed with the new profile; during
    // construction count() is 0, so this is skipped.
    if (stepper_ && stepper_->count() > 0 && stepper_->current() == lastStep())
        showReview();
}

QCoro::Task<void> DatabaseWizardScreen::loadServers()
{
    auto listing = client_->listServers();
    // Both outcomes fill the picker: success stores the list, while failure sets serversFailed_ so
    // the helper text reports it.
    auto run = runLoad(
        serversSlot_, this, std::move(listing),
        [this](QList<Server> servers) {
            servers_ = std::move(servers);
            fillServers();
        },
        [this](std::exception_ptr) {
            serversFailed_ = true;
            fillServers();
        });
    co_await std::move(run);
}

void DatabaseWizardScreen::fillServers()
{
    auto* model = static_cast<QStandardItemModel*>(server_->model());
    model->clear();
    serverHelper_->setText(serversFailed_
            ? QStringLiteral("Couldn't load servers")
            : QStringLiteral("Images are published for ") + engine_.architectures.join(QStringLiteral(", ")));
    // With no list (still loading or failed), the picker stays empty after its helper text is set.
    if (!servers_)
        return;
    int chosen = -1;
    for (const Server& s : std::as_const(*servers_)) {
        // Removed servers are skipped; a server with an empty arch counts as supported.
        if (s.status == QLatin1String("removed"))
            continue;
        const bool unsupported = !s.arch.isEmpty() && !engine_.architectures.contains(s.arch);
        auto* item = new QStandardItem(s.name + QStringLiteral(" (") + s.arch + QLatin1Char(')')
            + (unsupported ? QStringLiteral(" — unsupported") : QString()));
        item->setData(s.id, Qt::UserRole);
        // Unsupported servers are listed but cannot be chosen.
        item->setEnabled(!unsupported);
        model->appendRow(item);
        if (serverId_ && *serverId_ == s.id)
            chosen = model->rowCount() - 1;
    }
    if (serverId_ && chosen < 0 && cloneSource_ && *serverId_ == cloneSource_->serverId) {
        // The clone source's server is no longer listed; the request still carries its id.
        auto* item = new QStandardItem(cloneSource_->serverName + QStringLiteral(" (not listed)"));
        item->setData(*serverId_, Qt::UserRole);
        model->appendRow(item);
        chosen = model->rowCount() - 1;
    }
    // -1 leaves the placeholder "Choose a server" showing.
    server_->setCurrentIndex(chosen);
}

bool DatabaseWizardScreen::validateStep(int step)
{
    using namespace database_wizard;
    // The first field whose check failed takes the focus and comes into view with its message.
    FieldChecks checks;
    const auto checked = [&checks](TextField* f, const std::optional<QString>& error) { checks.check(f, error); };
    if (step == 0) {
        // An engine listed without versions has nothing to choose from: the wizard says so.
        const std::optional<QString> versionError
            = version_text_.isEmpty() ? std::optional(QStringLiteral("Choose a version")) : std::nullopt;
        setError(versionError_, versionError);
        // The version and server pickers are not TextFields, so their errors are set here and
        // passed to checks through note.
        checks.note(!versionError, versionError_->parentWidget(), version_);
        checked(name_, instanceNameError(name_->text()));
        const std::optional<QString> serverError
            = serverId_ ? std::nullopt : std::optional(QStringLiteral("Choose a server"));
        setError(serverError_, serverError);
        checks.note(!serverError, serverError_->parentWidget(), server_);
        if (databaseName_)
            checked(databaseName_, identifierError(databaseName_->text()));
        if (engine_.usernameAllowed && !engine_.fixedUsername)
            checked(username_, identifierError(username_->text()));
    } else if (step == 1) {
        checked(port_, intRange(port_->text(), 1024, 65535, QStringLiteral("Port")));
        checked(memory_, intRange(memory_->text(), engine_.minMemoryMb, 1048576, QStringLiteral("Memory")));
        checked(cpus_, cpusError(cpus_->text()));
        if (storage_)
            checked(storage_, intRange(storage_->text(), 1, 65536, QStringLiteral("Storage")));
    } else if (step == 2 && engine_.persistent) {
        checked(retentionDays_, intRange(retentionDays_->text(), 0, 3650, QStringLiteral("Days")));
        checked(retentionCount_, intRange(retentionCount_->text(), 0, 1000, QStringLiteral("Count")));
    }
    return checks.done();
}

void DatabaseWizardScreen::continueStep()
{
    const int step = stepper_->current();
    // Continue does nothing on the review step; deploying happens from the review's own button.
    if (step >= lastStep())
        return;
    if (!validateStep(step))
        return;
    // The license is checked only after the fields pass; the snack bar explains why Continue did
    // nothing.
    if (step == 0 && engine_.requiresLicenseAcceptance && !(license_ && license_->isChecked())) {
        if (license_)
            FieldChecks::goTo(license_, license_);
        SnackBar::show(this, QStringLiteral("Accept the license terms to continue."), {}, {}, 4000);
        return;
    }
    goToStep(step + 1);
    // Entering the review from Continue always starts a fresh preview of the current request.
    if (step + 1 == lastStep())
        startPreview();
}

void DatabaseWizardScreen::goToStep(int index)
{
    // Out-of-range indices are ignored, e.g. Back from step 0 asks for -1.
    if (index < 0 || index > lastStep())
        return;
    stepper_->setCurrent(index);
    if (index == lastStep())
        showReview();
}

DatabaseRequest DatabaseWizardScreen::request() const
{
    // Unparsable text falls back to a default; for example, an empty port field sends the
    // container port.
    auto number = [](const QString& text, qint64 fallback) {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        return ok ? v : fallback;
    };
    DatabaseRequest r;
    r.engine = engine_.id;
    r.version = version_text_;
    r.name = name_->text().trimmed();
    r.serverId = serverId_.value_or(QString());
    r.databaseName = engine_.databaseNameAllowed && databaseName_ ? databaseName_->text().trimmed() : QString();
    // A fixed username always wins over the field's text.
    r.username = engine_.fixedUsername ? *engine_.fixedUsername : username_->text().trimmed();
    r.port = number(port_->text(), engine_.port.container);
    r.access = access_;
    r.storageGb = engine_.persistent && storage_ ? number(storage_->text(), 0) : 0;
    r.memoryMb = number(memory_->text(), engine_.defaultMemoryMb);
    bool ok = false;
    const double cpus = cpus_->text().trimmed().toDouble(&ok);
    r.cpus = ok ? cpus : engine_.defaultCpus;
    r.highAvailability = highAvailability_ && highAvailability_->isChecked();
    r.profile = profile_;
    r.edition = edition_;
    r.acceptLicense = license_ && license_->isChecked();
    // Only persistent engines send backup settings; the others send an empty cron, consistent
    // backups and zero retention.
    if (engine_.persistent) {
        r.cron = cron_;
        r.consistent = consistent_->isChecked();
        r.retentionDays = number(retentionDays_->text(), 0);
        r.retentionCount = number(retentionCount_->text(), 0);
    } else {
        r.cron = QString();
        r.consistent = true;
        r.retentionDays = 0;
        r.retentionCount = 0;
    }
    r.changeRequest = review_->changeRequest();
    // A backup id is sent only for a clone.
    r.cloneBackupId = cloneSource_ ? cloneBackupId_ : std::nullopt;
    return r;
}

void DatabaseWizardScreen::startPreview()
{
    runDetached(preview());
}

QCoro::Task<void> DatabaseWizardScreen::preview()
{
    previewStarted_ = true;
    // The previous answer and error are cleared first, so the review no longer shows results for
    // an older request.
    preview_.reset();
    previewError_ = nullptr;
    auto asking = client_->previewDatabase(request());
    auto run = runLoad(
        previewSlot_, this, std::move(asking),
        [this](DatabasePreview answer) {
            preview_ = std::move(answer);
            showReview();
        },
        [this](std::exception_ptr error) {
            previewError_ = error;
            showReview();
        });
    // This call happens while the new request runs, so the review can show previewSlot_ as busy
    // until a callback calls showReview again.
    showReview();
    co_await std::move(run);
}

void DatabaseWizardScreen::showReview()
{
    // answer points into preview_ and is null until a preview succeeds.
    const DatabaseReviewStep::Preview state{.started = previewStarted_,
        .running = previewSlot_.busy(),
        .error = previewError_,
        .answer = preview_ ? &*preview_ : nullptr};
    review_->showPreview(state, engine_, version_text_, request(), deploying_);
}

QCoro::Task<void> DatabaseWizardScreen::deploy()
{
    QPointer<DatabaseWizardScreen> guard(this);
    // A second press while deploying, or a press before any preview answer, is ignored.
    if (deploying_ || !preview_)
        co_return;
    deploying_ = true;
    review_->deployButton()->setBusy(true);
    review_->deployButton()->setEnabled(false);
    review_->backButton()->setEnabled(false);
    std::exception_ptr failure;
    try {
        const DatabaseCreateResult result = co_await client_->createDatabase(request());
        // The screen may be deleted during the await; the QPointer guard stops any use of it
        // afterwards.
        if (!guard)
            co_return;
        const QString name = result.database.name;
        const QString status = result.status.value_or(QString());
        // The message depends on the returned status: "pending_approval", "scheduled" or anything
        // else, which reads as deploying now.
        SnackBar::show(this,
            status == QLatin1String("pending_approval") ? name + QStringLiteral(" is waiting for deployment approval.")
                : status == QLatin1String("scheduled")
                ? name + QStringLiteral(" will deploy in the next maintenance window.")
                : QStringLiteral("Deploying ") + name + QStringLiteral("…"));
        // The page pops with the created database only when this screen is on top of its
        // navigator; otherwise it stays and resets below.
        if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this) {
            navigator->pop(QVariant::fromValue(result.database));
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    // Reached after a failure or when no pop happened; deploying_ is cleared so showReview redraws
    // the review as idle.
    deploying_ = false;
    review_->deployButton()->setBusy(false);
    showReview();
    if (!failure)
        co_return;
    // Only a failed create opens the deployment-not-started dialog, with the caught exception.
    auto dialog = showDeploymentNotStarted(this, failure);
    co_await std::move(dialog);
}

BusyButton* DatabaseWizardScreen::deployButton() const
{
    return review_->deployButton();
}
