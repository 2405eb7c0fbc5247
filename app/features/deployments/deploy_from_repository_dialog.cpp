/*
 * Runs a dialog that deploys a Git repository to a server through a generated compose file. The
 * constructor builds a stack of spinner, load-failure label and scrolled form, an error label
 * above the buttons, and starts loadOptions(), which fills the branch and server choices or shows
 * the failure. Deploy runs deploy(): it checks the fields and parses the environment text with
 * parseEnv(), then previews the Dockerfile path, generates a compose file and creates the
 * deployment, accepting with deploymentId_ set. While requests run, setDeploying() disables the
 * buttons and choices; setError() shows a refusal above the buttons.
 */
#include "features/deployments/deploy_from_repository_dialog.h"
#include "features/deployments/deployment_page_parts.h"

#include "api/api_exception.h"
#include "api/deployments_api.h"
#include "api/git_api.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/field_checks.h"
#include "widgets/message_room.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/server_picker.h"
#include "widgets/show_dialog.h"
#include "widgets/status_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>

EnvFormatError::EnvFormatError(QString m)
    : message(std::move(m))
    , what_(message.toStdString())
{
}

// Parses lines trimmed; blank lines and lines starting with '#' are skipped; a line splits at its
// first '='. The first bad line throws. Example: "A=1", "B = x=y", "A=2" gives [(A, "2"), (B, "
// x=y")].
QList<std::pair<QString, QString>> DeployFromRepositoryDialog::parseEnv(const QString& text)
{
    static const QRegularExpression namePattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QList<std::pair<QString, QString>> out;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq below 0 means no '='; eq of 0 means an empty name; both are refused.
        if (eq <= 0)
            throw EnvFormatError(QStringLiteral("Environment entries must use KEY=value."));
        const QString name = line.left(eq).trimmed();
        if (!namePattern.match(name).hasMatch())
            throw EnvFormatError(QStringLiteral("Invalid environment variable name: ") + name);
        // The value keeps everything after the first '=', spaces after it included; trailing
        // spaces were removed with the line.
        const QString value = line.mid(eq + 1);
        // A repeated name keeps its first position and takes the latest value.
        auto it = std::find_if(out.begin(), out.end(), [&name](const auto& e) { return e.first == name; });
        if (it != out.end())
            it->second = value;
        else
            out.append({name, value});
    }
    return out;
}

DeployFromRepositoryDialog::DeployFromRepositoryDialog(ApiClient* client, GitRepository repository, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , repository_(std::move(repository))
{
    setObjectName(QStringLiteral("deployFromRepositoryDialog"));
    setWindowTitle(QStringLiteral("Deploy from ") + repository_.name);
    auto* outer = titledDialogColumn(this);
    outer->setSpacing(12);

    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(36, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    loadFailure_ = AppText::label(QString(), AppText::bodyMedium(), stack_);
    loadFailure_->setTextFormat(Qt::PlainText);
    loadFailure_->setWordWrap(true);
    loadFailure_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    stack_->addWidget(loadFailure_);

    auto* scroll = new QScrollArea(stack_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    // Beside the dialog's margins and the scroll bar; it takes the scroll bar's place while none shows.
    const int formWidth = dialogColumnWidth(parent, 520, 2 * 24 + 16);
    form->setMinimumWidth(formWidth);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    name_ = new QLineEdit(repository_.name);
    column->addWidget(ServerPicker::labelled(QStringLiteral("Deployment name"), name_, form));
    ref_ = new QComboBox;
    column->addWidget(ServerPicker::labelled(QStringLiteral("Branch or tag"), ref_, form));
    context_ = new QLineEdit(QStringLiteral("."));
    column->addWidget(ServerPicker::labelled(QStringLiteral("Build context in repository"), context_, form));
    dockerfile_ = new QLineEdit(QStringLiteral("Dockerfile"));
    column->addWidget(ServerPicker::labelled(QStringLiteral("Dockerfile path within context"), dockerfile_, form));
    port_ = new QLineEdit(QStringLiteral("8080"));
    // The hint only steers input methods; deploy() still checks the number and its range.
    port_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(ServerPicker::labelled(QStringLiteral("Container and host port"), port_, form));
    server_ = new QComboBox;
    column->addWidget(ServerPicker::labelled(QStringLiteral("Server"), server_, form));
    env_ = new QPlainTextEdit;
    env_->setPlaceholderText(QStringLiteral("KEY=value, one per line"));
    env_->setTabChangesFocus(true);
    env_->setFixedHeight(env_->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(ServerPicker::labelled(QStringLiteral("Environment variables"), env_, form));
    onPush_ = new QCheckBox(QStringLiteral("Deploy on Git push"), form);
    column->addWidget(onPush_);
    column->addWidget(
        AppText::label(QStringLiteral("The selected server must have builds enabled."), AppText::bodySmall(), form));
    column->addStretch(1);
    scroll->setWidget(form);
    stack_->addWidget(scroll);
    stack_->setMinimumWidth(formWidth + 16);
    outer->addWidget(stack_, 1);
    // Above the buttons, outside the scrolled form: a validation or failure text is always in view.
    error_ = AppText::label(QString(), AppText::bodyMedium().withColor(AppTheme::current().colors.error), this);
    error_->setObjectName(QStringLiteral("dialogError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->hide();
    outer->addWidget(error_);
    // A refusal, or a message at a field, takes this room: the buttons stay where "Deploy" was pressed.
    outer->addWidget(new MessageRoom(error_, outer->spacing(), 0, this));

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    AppTheme::setRole(cancel_, "text");
    deploy_ = buttons->addButton(QStringLiteral("Deploy"), QDialogButtonBox::AcceptRole);
    AppTheme::setRole(deploy_, "filled");
    deploy_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The Accept role would otherwise close the dialog at once; accept() is called only by
    // deploy() after the deployment is created.
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(deploy_, &QPushButton::clicked, this, [this] { runDetached(deploy()); });
    outer->addWidget(buttons);
    runDetached(loadOptions());
}

QCoro::Task<void> DeployFromRepositoryDialog::loadOptions()
{
    QPointer<DeployFromRepositoryDialog> guard(this);
    const QString id = repository_.id;
    // Both requests run at once; each is awaited so that neither outlives the other unseen.
    auto refsTask = client_->listGitRefs(id);
    auto serversTask = client_->listServers();
    std::exception_ptr failure;
    GitRefs refs;
    QList<Server> servers;
    // The first failure is kept, the refs request's before the servers'; the guard is checked only
    // after both awaits.
    try {
        refs = co_await std::move(refsTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        servers = co_await std::move(serversTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (!guard)
        co_return;
    // On failure page 1 shows the text; the choices stay empty, so Deploy can only report missing
    // fields.
    if (failure) {
        loadFailure_->setText(QStringLiteral("Could not load branches and servers: ") + errorText(failure));
        stack_->setCurrentIndex(1);
        co_return;
    }
    // Branches come before tags; the item text is prepared for the menu while the data keeps the
    // raw name, which deploy() sends.
    for (const GitRef& r : refs.branches)
        ref_->addItem(plainMenuText(r.name), r.name);
    for (const GitRef& r : refs.tags)
        ref_->addItem(plainMenuText(r.name), r.name);
    // Nothing is preselected: the user must pick a ref and a server, and deploy() treats index -1
    // as missing.
    ref_->setCurrentIndex(-1);
    for (const Server& s : servers)
        server_->addItem(plainMenuText(serverChoiceLabel(s)), s.id);
    server_->setCurrentIndex(-1);
    stack_->setCurrentIndex(2);
}

// Empty text hides the label; the dialog grows only for a shown message while it is visible.
void DeployFromRepositoryDialog::setError(const QString& text)
{
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
    if (!text.isEmpty() && isVisible())
        growDialogToContent(this);
}

// Name, context, Dockerfile, port and environment stay editable, but deploy() reads them once
// before its first request, so edits cannot reach a running deployment.
void DeployFromRepositoryDialog::setDeploying(bool deploying)
{
    deploying_ = deploying;
    open_ = deploying ? DialogHold(this) : DialogHold();
    cancel_->setEnabled(!deploying);
    deploy_->setEnabled(!deploying);
    deploy_->setText(deploying ? QStringLiteral("Deploying…") : QStringLiteral("Deploy"));
    ref_->setEnabled(!deploying);
    server_->setEnabled(!deploying);
    onPush_->setEnabled(!deploying);
}

QCoro::Task<void> DeployFromRepositoryDialog::deploy()
{
    // A second press while a deployment runs is ignored.
    if (deploying_)
        co_return;
    const QString name = name_->text().trimmed();
    const QString context = context_->text().trimmed();
    const QString dockerfile = dockerfile_->text().trimmed();
    bool portOk = false;
    const int port = port_->text().trimmed().toInt(&portOk);
    const QString ref = ref_->currentIndex() >= 0 ? ref_->currentData().toString() : QString();
    const QString serverId = server_->currentIndex() >= 0 ? server_->currentData().toString() : QString();
    // One message for the four, at the first field that wants it.
    const QString required = QStringLiteral("Name, branch, server, and a valid port are required.");
    // A field that passes gets no message, and once one check fails the later ones get none
    // either: with an empty name and port "0", only the name field shows the text. The port must
    // parse as 1 to 65535.
    const std::array<std::pair<QWidget*, bool>, 4> wanted{{{name_, !name.isEmpty()}, {ref_, ref_->currentIndex() >= 0},
        {port_, portOk && port >= 1 && port <= 65535}, {server_, server_->currentIndex() >= 0}}};
    FieldChecks checks;
    for (const auto& [field, given] : wanted)
        checks.check(FieldMessage::of(field), given || !checks.passed() ? std::nullopt : std::optional(required));
    QList<std::pair<QString, QString>> env;
    std::optional<QString> envError;
    try {
        env = parseEnv(env_->toPlainText());
    } catch (const EnvFormatError& e) {
        envError = e.message;
    }
    // An environment format error is checked apart from the required fields, so it can show
    // together with them.
    checks.check(FieldMessage::of(env_), envError);
    if (!checks.done()) {
        setError(QString());
        growDialogToContent(this);
        co_return;
    }
    setDeploying(true);
    setError(QString());
    QPointer<DeployFromRepositoryDialog> guard(this);
    const QString repositoryId = repository_.id;
    // "." or an empty context gives the Dockerfile path alone; "web" and "Dockerfile" give
    // "web/Dockerfile".
    const QString path
        = context == QLatin1String(".") || context.isEmpty() ? dockerfile : context + QLatin1Char('/') + dockerfile;
    // keys keeps parseEnv's order for the compose generation; values carries the texts for the
    // deployment.
    QStringList keys;
    QMap<QString, QString> values;
    for (const auto& [k, v] : env) {
        keys << k;
        values.insert(k, v);
    }
    const bool deployOnPush = onPush_->isChecked();
    std::optional<QString> created;
    try {
        // The preview's result is not used; a missing file throws here, before any compose file is
        // created.
        auto preview = client_->previewGitFile(repositoryId, path, ref);
        co_await std::move(preview);
        auto generate = client_->generateGitComposeFile(repositoryId, context, dockerfile, keys, name, port, ref);
        const ComposeFile file = co_await std::move(generate);
        // Recorded right after generation, so a later failure can name the compose file left
        // behind.
        created = file.name;
        DeploymentMetadata metadata;
        metadata.gitRef = ref;
        metadata.autoDeploy = deployOnPush;
        const QString fileId = file.id;
        auto create = client_->createComposeDeployment(fileId, values, metadata, serverId);
        const DeploymentActionOutcome outcome = co_await std::move(create);
        // On success the flags are cleared directly and the dialog accepted; setDeploying(false)
        // is not called, so the buttons stay disabled until it closes.
        if (!guard)
            co_return;
        deploymentId_ = outcome.deploymentId;
        deploying_ = false;
        open_.reset();
        accept();
        co_return;
    } catch (...) {
        if (!guard)
            co_return;
        QString text = QStringLiteral("Deployment failed: ") + errorText(std::current_exception());
        // Example: "Deployment failed: <error>. Compose file "app" was created and can be deployed
        // from the Compose tab."
        if (created)
            text += QStringLiteral(". Compose file \"") + *created
                + QStringLiteral("\" was created and can be deployed from the Compose tab.");
        setError(text);
    }
    // Reached only after a failure, unlocking the buttons so the user can correct and retry.
    setDeploying(false);
}
