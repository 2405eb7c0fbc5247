#include "features/databases/database_wizard_screen.h"

#include "api/databases_api.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/database_widgets.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/flow_layout.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/segmented_buttons.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/stepper.h"
#include "widgets/switch_row.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace database_wizard {

std::optional<QString> intRange(const QString& text, qint64 min, qint64 max, const QString& label)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (ok && value >= min && value <= max)
        return std::nullopt;
    return label + QStringLiteral(" must be ") + QString::number(min) + QStringLiteral("–") + QString::number(max);
}

std::optional<QString> instanceNameError(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9-]{1,38}[a-z0-9]$"));
    if (pattern.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return QStringLiteral("3-40 characters, starting with a letter");
}

std::optional<QString> identifierError(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (pattern.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return QStringLiteral("Letters, digits and underscores; start with a letter");
}

std::optional<QString> cpusError(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && value >= 0.25 && value <= 64)
        return std::nullopt;
    return QStringLiteral("CPUs must be 0.25–64");
}

QString fmtCpus(double cpus)
{
    if (cpus == std::floor(cpus) && std::abs(cpus) < 1e15)
        return QString::number(qint64(cpus));
    return QString::number(cpus, 'g', 15);
}

} // namespace database_wizard

namespace database_wizard_screen {
namespace {

QLabel* small(const QString& text, QWidget* parent)
{
    auto* label
        = AppText::label(text, AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant), parent);
    label->setWordWrap(true);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return AppText::label(text, AppText::titleSmall(), parent);
}

TextField* field(const QString& label, const QString& text, QWidget* parent, const QString& helper = {})
{
    auto* f = new TextField(label, parent);
    f->setObjectName(label);
    f->edit()->setText(text);
    if (!helper.isEmpty())
        static_cast<QVBoxLayout*>(f->layout())->addWidget(small(helper, f));
    return f;
}

void digitsOnly(TextField* f)
{
    f->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f->edit()));
    f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
}

// A switch row: its title and subtitle, and the switch (named after the title).
ToggleSwitch* switchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent, QVBoxLayout* into)
{
    auto* row = new SwitchRow(title, subtitle, on, parent);
    into->addWidget(row);
    return row->toggle();
}

QLabel* errorLabel(QWidget* parent)
{
    auto* label = AppText::label(QString(), AppText::bodySmall().withColor(AppTheme::current().colors.error), parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void setError(QLabel* label, const std::optional<QString>& error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

bool check(TextField* f, const std::optional<QString>& error)
{
    f->setError(error);
    return !error;
}

} // namespace
} // namespace database_wizard_screen

DatabaseWizardScreen::DatabaseWizardScreen(ApiClient* client, DatabaseEngine engine,
    std::optional<DatabaseInstance> cloneSource, std::optional<QString> cloneBackupId, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , engine_(std::move(engine))
    , cloneSource_(std::move(cloneSource))
    , cloneBackupId_(std::move(cloneBackupId))
{
    if (!engine_.versions.isEmpty())
        version_text_ = engine_.versions.first().tag;
    if (!engine_.editions.isEmpty())
        edition_ = engine_.editions.first();
    if (cloneSource_) {
        const DatabaseInstance& s = *cloneSource_;
        const bool isTag = std::any_of(engine_.versions.cbegin(), engine_.versions.cend(),
            [&s](const EngineVersion& v) { return v.tag == s.version; });
        version_text_ = isTag ? s.version : s.version.section(QLatin1Char('.'), 0, 0);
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

    stepper_->addStep(
        QStringLiteral("Basics"), QStringLiteral("Version, name, server and administrator"), buildBasics());
    stepper_->addStep(QStringLiteral("Resources & access"), QStringLiteral("Port, memory, CPU, storage, availability"),
        buildResources());
    if (engine_.persistent)
        stepper_->addStep(QStringLiteral("Backups"), QStringLiteral("Schedule and retention"), buildBackups());
    stepper_->addStep(QStringLiteral("Review & deploy"), QString(), buildReview());
    connect(stepper_, &Stepper::stepTapped, this, [this](int index) {
        if (index < stepper_->current() && !deploying_)
            goToStep(index);
    });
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
    using namespace database_wizard_screen;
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
    int at = version_->findData(version_text_);
    if (at < 0 && !version_text_.isEmpty()) {
        // A clone whose version is no tag of the engine keeps its own text.
        version_->addItem(version_text_, version_text_);
        at = version_->count() - 1;
    }
    version_->setCurrentIndex(at);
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
    setProfile(profile_);
    return page;
}

QWidget* DatabaseWizardScreen::buildResources()
{
    using namespace database_wizard_screen;
    using database_wizard::fmtCpus;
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
    if (engine_.auth == QLatin1String("none")) {
        noAuthBanner_ = new NoticeBanner(StatusTone::Failed, AppIcons::Ref("warning"),
            QStringLiteral("No authentication"),
            engine_.name
                + QStringLiteral(" runs without authentication here. Remote access lets anyone who can reach the port "
                                 "read and change its data."),
            {}, {}, page);
        col->addWidget(noAuthBanner_);
    }
    updateAccessNotes();

    col->addSpacing(4);
    auto* limits = new QHBoxLayout;
    limits->setSpacing(12);
    memory_ = field(QStringLiteral("Memory limit (MB)"), QString::number(s ? s->memoryMb : engine_.defaultMemoryMb),
        page, QStringLiteral("Minimum ") + QString::number(engine_.minMemoryMb) + QStringLiteral(" MB"));
    digitsOnly(memory_);
    cpus_ = field(QStringLiteral("CPU limit"), fmtCpus(s ? s->cpus : engine_.defaultCpus), page);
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
    using namespace database_wizard_screen;
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setSpacing(12);
    col->addWidget(AppText::label(QStringLiteral("Backup schedule"), AppText::bodySmall(), page));
    cronBox_ = new QComboBox(page);
    cronBox_->setObjectName(QStringLiteral("Backup schedule"));
    for (const auto& [cron, label] : backupSchedulePresets())
        cronBox_->addItem(label, cron);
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

QWidget* DatabaseWizardScreen::buildReview()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setSpacing(12);
    reviewTop_ = new QWidget(page);
    reviewTopLayout_ = new QVBoxLayout(reviewTop_);
    reviewTopLayout_->setContentsMargins(0, 0, 0, 0);
    reviewTopLayout_->setSpacing(0);
    col->addWidget(reviewTop_);
    changeRequestBox_ = new QWidget(page);
    auto* crCol = new QVBoxLayout(changeRequestBox_);
    crCol->setContentsMargins(0, 0, 0, 0);
    crCol->setSpacing(4);
    crCol->addWidget(
        AppText::label(QStringLiteral("Change request (if your policy requires one)"), AppText::bodySmall(), page));
    changeRequest_ = new QLineEdit(changeRequestBox_);
    changeRequest_->setObjectName(QStringLiteral("Change request (if your policy requires one)"));
    crCol->addWidget(changeRequest_);
    changeRequestBox_->hide();
    col->addWidget(changeRequestBox_);
    reviewBottom_ = new QWidget(page);
    reviewBottomLayout_ = new QVBoxLayout(reviewBottom_);
    reviewBottomLayout_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(reviewBottom_);

    auto* buttons = new QWidget(page);
    auto* flow = new FlowLayout(buttons, 8, 8);
    deploy_ = new BusyButton(QStringLiteral("Deploy database"), 16, buttons);
    deploy_->setIcon(AppIcons::icon(AppIcons::Ref("rocket_launch"), AppTheme::current().colors.onPrimary));
    deploy_->setIconSize(QSize(18, 18));
    deploy_->setEnabled(false);
    connect(deploy_, &QPushButton::clicked, this, [this] { runDetached(deploy()); });
    reviewBack_ = new QPushButton(QStringLiteral("Back"), buttons);
    AppTheme::setRole(reviewBack_, "text");
    reviewBack_->setAutoDefault(false);
    connect(reviewBack_, &QPushButton::clicked, this, [this] { goToStep(stepper_->current() - 1); });
    flow->addWidget(deploy_);
    flow->addWidget(reviewBack_);
    col->addWidget(buttons);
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
    if (profileSwitch_->value() != profile)
        profileSwitch_->setValue(profile);
    const bool production = profile == QLatin1String("production");
    profileNote_->setText(production
            ? QStringLiteral("Always restarts, reserves memory, stricter health checks, scheduled backups on by "
                             "default. Your production deployment policy (approvals, maintenance windows) applies.")
            : QStringLiteral("Restarts unless stopped; no backups unless you schedule them."));
    if (production && engine_.persistent && cron_.isEmpty() && retentionDays_) {
        cron_ = QStringLiteral("0 2 * * *");
        cronBox_->setCurrentIndex(cronBox_->findData(cron_));
        retentionDays_->edit()->setText(QStringLiteral("7"));
        retentionCount_->edit()->setText(QStringLiteral("14"));
    }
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
        editionBox_->setCurrentIndex(edition_ ? editionBox_->findData(*edition_) : -1);
    }
    if (stepper_ && stepper_->count() > 0 && stepper_->current() == lastStep())
        showReview();
}

QCoro::Task<void> DatabaseWizardScreen::loadServers()
{
    QPointer<DatabaseWizardScreen> guard(this);
    try {
        QList<Server> servers = co_await client_->listServers();
        if (!guard)
            co_return;
        servers_ = std::move(servers);
    } catch (...) {
        if (!guard)
            co_return;
        serversFailed_ = true;
    }
    fillServers();
}

void DatabaseWizardScreen::fillServers()
{
    auto* model = static_cast<QStandardItemModel*>(server_->model());
    model->clear();
    serverHelper_->setText(serversFailed_
            ? QStringLiteral("Couldn't load servers")
            : QStringLiteral("Images are published for ") + engine_.architectures.join(QStringLiteral(", ")));
    if (!servers_)
        return;
    int chosen = -1;
    for (const Server& s : std::as_const(*servers_)) {
        if (s.status == QLatin1String("removed"))
            continue;
        const bool unsupported = !s.arch.isEmpty() && !engine_.architectures.contains(s.arch);
        auto* item = new QStandardItem(s.name + QStringLiteral(" (") + s.arch + QLatin1Char(')')
            + (unsupported ? QStringLiteral(" — unsupported") : QString()));
        item->setData(s.id, Qt::UserRole);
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
    server_->setCurrentIndex(chosen);
}

bool DatabaseWizardScreen::validateStep(int step)
{
    using namespace database_wizard;
    using database_wizard_screen::check;
    using database_wizard_screen::setError;
    bool ok = true;
    if (step == 0) {
        // An engine listed without versions has nothing to choose from: the wizard says so.
        const std::optional<QString> versionError
            = version_text_.isEmpty() ? std::optional(QStringLiteral("Choose a version")) : std::nullopt;
        setError(versionError_, versionError);
        ok &= !versionError;
        ok &= check(name_, instanceNameError(name_->text()));
        const std::optional<QString> serverError
            = serverId_ ? std::nullopt : std::optional(QStringLiteral("Choose a server"));
        setError(serverError_, serverError);
        ok &= !serverError;
        if (databaseName_)
            ok &= check(databaseName_, identifierError(databaseName_->text()));
        if (engine_.usernameAllowed && !engine_.fixedUsername)
            ok &= check(username_, identifierError(username_->text()));
    } else if (step == 1) {
        ok &= check(port_, intRange(port_->text(), 1024, 65535, QStringLiteral("Port")));
        ok &= check(memory_, intRange(memory_->text(), engine_.minMemoryMb, 1048576, QStringLiteral("Memory")));
        ok &= check(cpus_, cpusError(cpus_->text()));
        if (storage_)
            ok &= check(storage_, intRange(storage_->text(), 1, 65536, QStringLiteral("Storage")));
    } else if (step == 2 && engine_.persistent) {
        ok &= check(retentionDays_, intRange(retentionDays_->text(), 0, 3650, QStringLiteral("Days")));
        ok &= check(retentionCount_, intRange(retentionCount_->text(), 0, 1000, QStringLiteral("Count")));
    }
    return ok;
}

void DatabaseWizardScreen::continueStep()
{
    const int step = stepper_->current();
    if (step >= lastStep())
        return;
    if (!validateStep(step))
        return;
    if (step == 0 && engine_.requiresLicenseAcceptance && !(license_ && license_->isChecked())) {
        SnackBar::show(this, QStringLiteral("Accept the license terms to continue."), {}, {}, 4000);
        return;
    }
    goToStep(step + 1);
    if (step + 1 == lastStep())
        startPreview();
}

void DatabaseWizardScreen::goToStep(int index)
{
    if (index < 0 || index > lastStep())
        return;
    stepper_->setCurrent(index);
    if (index == lastStep())
        showReview();
}

DatabaseRequest DatabaseWizardScreen::request() const
{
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
    r.changeRequest = changeRequest_->text().trimmed();
    r.cloneBackupId = cloneSource_ ? cloneBackupId_ : std::nullopt;
    return r;
}

void DatabaseWizardScreen::startPreview()
{
    runDetached(preview());
}

QCoro::Task<void> DatabaseWizardScreen::preview()
{
    QPointer<DatabaseWizardScreen> guard(this);
    const LoadSlot::Ticket ticket = previewSlot_.start();
    previewStarted_ = true;
    preview_.reset();
    previewError_ = nullptr;
    showReview();
    try {
        DatabasePreview answer = co_await client_->previewDatabase(request());
        if (!guard || !previewSlot_.finish(ticket))
            co_return;
        preview_ = std::move(answer);
    } catch (...) {
        if (!guard || !previewSlot_.finish(ticket))
            co_return;
        previewError_ = std::current_exception();
    }
    showReview();
}

void DatabaseWizardScreen::showReview()
{
    using database_wizard::fmtCpus;
    const ColorScheme& c = AppTheme::current().colors;
    auto clear = [](QVBoxLayout* layout) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
    };
    clear(reviewTopLayout_);
    clear(reviewBottomLayout_);
    const bool ready = preview_.has_value() && !previewSlot_.busy();
    changeRequestBox_->setVisible(ready && profile_ == QLatin1String("production"));
    deploy_->setEnabled(ready && !deploying_);
    reviewBack_->setEnabled(!deploying_);
    if (!previewStarted_)
        return;
    if (previewSlot_.busy()) {
        reviewTopLayout_->addWidget(new ProgressSpinner(36, reviewTop_), 0, Qt::AlignCenter);
        return;
    }
    if (previewError_) {
        reviewTopLayout_->addWidget(new NoticeBanner(
            StatusTone::Failed, AppIcons::Ref("error"), QStringLiteral("This configuration can't be deployed"),
            errorMessage(previewError_), QStringLiteral("Re-check"), [this] { startPreview(); }, reviewTop_));
        return;
    }
    if (!preview_)
        return;
    const DatabaseRequest r = request();
    auto add = [this](const QString& label, const QString& value, bool mono = false) {
        auto* row = new KeyValueRow(label, value, mono, nullptr, reviewTop_);
        // The label's smaller text drops by the difference of the ascents, so label and value stand on one
        // baseline whatever the value's font and however many lines it wraps to.
        QLabel* shown = row->valueLabel();
        shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (QLabel* name : row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (name != shown)
                name->setContentsMargins(0, shown->fontMetrics().ascent() - name->fontMetrics().ascent(), 0, 0);
        }
        reviewTopLayout_->addWidget(row);
    };
    add(QStringLiteral("Engine"), engine_.name + QLatin1Char(' ') + version_text_);
    add(QStringLiteral("Instance"), r.name);
    QString resources
        = QString::number(r.memoryMb) + QStringLiteral(" MB · ") + fmtCpus(r.cpus) + QStringLiteral(" CPU");
    if (engine_.persistent)
        resources += QStringLiteral(" · ") + QString::number(r.storageGb) + QStringLiteral(" GB");
    if (r.highAvailability)
        resources += QStringLiteral(" · high availability");
    add(QStringLiteral("Resources"), resources);
    add(QStringLiteral("Access"),
        r.access == QLatin1String("local")
            ? QStringLiteral("Local only (127.0.0.1:") + QString::number(r.port) + QLatin1Char(')')
            : QStringLiteral("Remote (0.0.0.0:") + QString::number(r.port) + QLatin1Char(')'));
    if (engine_.persistent)
        add(QStringLiteral("Backups"),
            describeBackupCron(r.cron) + QStringLiteral(" · ") + describeRetention(r.retentionDays, r.retentionCount));
    for (const PublishedPort& p : preview_->extraPorts)
        add(p.name,
            QStringLiteral("port ") + QString::number(p.host) + QStringLiteral(" (container ")
                + QString::number(p.container) + QLatin1Char(')'));
    add(QStringLiteral("Connect with"), withoutUriPassword(preview_->connectionString), true);
    reviewTopLayout_->addSpacing(12);
    if (!preview_->credentials.isEmpty())
        reviewTopLayout_->addWidget(new NoticeBanner(StatusTone::Healthy, AppIcons::Ref("key"),
            QStringLiteral("Credentials are generated for you"),
            preview_->credentials.join(QStringLiteral(" and "))
                + QStringLiteral(" — 32 random characters, stored encrypted in the vault and never written into the "
                                 "Compose file or logs. Reveal or download them once from the database page after "
                                 "deploying."),
            {}, {}, reviewTop_));
    else
        reviewTopLayout_->addWidget(
            new NoticeBanner(StatusTone::Warning, AppIcons::Ref("lock_open"), QStringLiteral("No credentials"),
                engine_.name + QStringLiteral(" runs without authentication in this template."), {}, {}, reviewTop_));
    for (const QString& warning : preview_->warnings) {
        reviewTopLayout_->addSpacing(8);
        reviewTopLayout_->addWidget(new NoticeBanner(
            StatusTone::Warning, AppIcons::Ref("info"), QStringLiteral("Note"), warning, {}, {}, reviewTop_));
    }

    auto* toggle = new QToolButton(reviewBottom_);
    toggle->setObjectName(QStringLiteral("Generated Compose file"));
    toggle->setText(QStringLiteral("Generated Compose file"));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setIcon(AppIcons::icon(AppIcons::Ref("expand_more"), c.onSurfaceVariant));
    reviewBottomLayout_->addWidget(toggle, 0, Qt::AlignLeft);
    auto* yaml = new QPlainTextEdit(preview_->composeYaml, reviewBottom_);
    yaml->setObjectName(QStringLiteral("composeYaml"));
    yaml->setReadOnly(true);
    yaml->setFont(AppText::mono(12).font);
    yaml->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: none; border-radius: 8px; }")
                            .arg(c.surfaceContainerLowest.name()));
    yaml->setMinimumHeight(240);
    yaml->hide();
    reviewBottomLayout_->addWidget(yaml);
    connect(toggle, &QToolButton::toggled, yaml, [toggle, yaml, c](bool open) {
        yaml->setVisible(open);
        toggle->setIcon(AppIcons::icon(AppIcons::Ref(open ? "expand_less" : "expand_more"), c.onSurfaceVariant));
    });
}

QCoro::Task<void> DatabaseWizardScreen::deploy()
{
    QPointer<DatabaseWizardScreen> guard(this);
    if (deploying_ || !preview_)
        co_return;
    deploying_ = true;
    deploy_->setBusy(true);
    deploy_->setEnabled(false);
    reviewBack_->setEnabled(false);
    std::exception_ptr failure;
    try {
        const DatabaseCreateResult result = co_await client_->createDatabase(request());
        if (!guard)
            co_return;
        const QString name = result.database.name;
        const QString status = result.status.value_or(QString());
        SnackBar::show(this,
            status == QLatin1String("pending_approval") ? name + QStringLiteral(" is waiting for deployment approval.")
                : status == QLatin1String("scheduled")
                ? name + QStringLiteral(" will deploy in the next maintenance window.")
                : QStringLiteral("Deploying ") + name + QStringLiteral("…"));
        if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this) {
            navigator->pop(QVariant::fromValue(result.database));
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    deploying_ = false;
    deploy_->setBusy(false);
    showReview();
    if (!failure)
        co_return;
    QVBoxLayout* content = nullptr;
    QHBoxLayout* buttons = nullptr;
    QPointer<QDialog> dialog = databaseDialog(this, QStringLiteral("Deployment not started"), 440, &content, &buttons);
    dialog->setObjectName(QStringLiteral("deploymentNotStarted"));
    auto* text = AppText::label(errorMessage(failure), AppText::bodyMedium(), dialog);
    text->setWordWrap(true);
    content->addWidget(text);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    AppTheme::setRole(ok, "filled");
    ok->setAutoDefault(false);
    buttons->addWidget(ok);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}
