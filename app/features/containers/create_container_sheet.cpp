/*
 * Builds the dialog that creates or recreates a container, and the two coroutines that open it.
 * Both constructors build a header widget and hand it, with the initial configuration and ids, to
 * build, which embeds a ContainerConfigForm and wires its cancel and submit callbacks. In create
 * mode without a given server, a combo box is filled by loadServers, and each choice updates
 * serverId_ and the form. submit sends the create or recreate request while setBusy holds the
 * dialog open; success stores the id and accepts, failure puts the error on the form. showSheet
 * deletes the dialog on close and turns its result into the returned optional id.
 */
#include "features/containers/create_container_sheet.h"

#include "api/containers_api.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/containers/container_config_form.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/field_checks.h"
#include "widgets/notice_banner.h"
#include "widgets/show_dialog.h"
#include "widgets/value_label.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

// Example: label "a" with value "b" gives "a=b"; a mount without a name from /data to /srv, not
// read-write, gives "/data → /srv (read-only)". Named mounts are volumes and are left out.
RecreateLosses RecreateLosses::of(const ContainerDetail& detail, const QList<ContainerMountInfo>& mounts)
{
    RecreateLosses losses;
    for (const QString& key : detail.labels.keys())
        losses.labels << key + QLatin1Char('=') + detail.labels.value(key);
    for (const ContainerMountInfo& mount : mounts)
        if (mount.name.isEmpty())
            losses.bindMounts << mount.source + QStringLiteral(" → ") + mount.destination
                    + (mount.readWrite ? QString() : QStringLiteral(" (read-only)"));
    return losses;
}

ContainerSheet::ContainerSheet(ApiClient* client, Create create, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , recreating_(false)
    , serverId_(create.serverId)
{
    setWindowTitle(QStringLiteral("Create container"));
    QWidget* header = nullptr;
    // A given server id fixes the server, so the header is plain text; an absent serverName leaves
    // just "Server: ".
    if (create.serverId) {
        header = AppText::label(QStringLiteral("Server: ") + create.serverName.value_or(QString()),
            AppText::bodyLarge().withColor(AppTheme::current().colors.onSurfaceVariant));
        header->setObjectName(QStringLiteral("serverName"));
    } else {
        header = new QWidget;
        auto* layout = new QVBoxLayout(header);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* label = AppText::label(QStringLiteral("Server"), AppText::bodySmall(), header);
        // servers_ is set only in this branch; later code tests it to tell the
        // create-without-server mode apart.
        servers_ = new QComboBox(header);
        servers_->setObjectName(QStringLiteral("serverSelector"));
        servers_->setAccessibleName(QStringLiteral("Server"));
        servers_->setPlaceholderText(QStringLiteral("Choose a server"));
        label->setBuddy(servers_);
        layout->addWidget(label);
        layout->addWidget(servers_);
        // The FieldMessage under the selector is where checkHeader reports a missing server.
        layout->addWidget(new FieldMessage(servers_, header));
    }
    std::optional<ContainerConfig> initial;
    // A given image pre-fills the form with restart policy "no"; without one, build receives
    // std::nullopt.
    if (create.initialImage) {
        initial = ContainerConfig{};
        initial->image = *create.initialImage;
        initial->restartPolicyName = QStringLiteral("no");
    }
    // serverId_ may still be empty here; the selector's handler passes the choice to the form
    // later through setServerId.
    build(initial, header, QStringLiteral("Create container"), QStringLiteral("Create"), serverId_, std::nullopt);
    if (servers_) {
        // Checked with the form's own fields: the message shows at the selector, which comes into view.
        form_->checkHeader = [this](FieldChecks& checks) {
            checks.check(FieldMessage::of(servers_),
                serverId_ && !serverId_->isEmpty() ? std::nullopt : std::optional(QStringLiteral("Select a server")));
        };
        connect(servers_, &QComboBox::activated, this, [this](int index) {
            // The item data is the server id stored by loadServers; the visible text is the server
            // name.
            serverId_ = servers_->itemData(index).toString();
            form_->setServerId(serverId_);
        });
        // Not awaited: the sheet opens at once and the selector fills when the list arrives.
        runDetached(loadServers());
    }
}

// The server is fixed when recreating, so servers_ stays null and the form gets no checkHeader.
ContainerSheet::ContainerSheet(ApiClient* client, Recreate recreate, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , recreating_(true)
    , serverId_(recreate.serverId)
    , recreateId_(recreate.containerId)
{
    setWindowTitle(QStringLiteral("Recreate container"));
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* notice = AppText::label(
        QStringLiteral("The existing container is stopped and removed, then a new one is created from the "
                       "configuration below."),
        AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), header);
    QFont italic = notice->font();
    italic.setItalic(true);
    notice->setFont(italic);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    // The warning banner appears only when something would be lost.
    if (!recreate.losses.isEmpty()) {
        auto* banner = new NoticeBanner(StatusTone::Warning, AppIcons::Ref("warning"),
            QStringLiteral("Not kept by the new container"),
            QStringLiteral("These settings of the existing container cannot be carried over by this form, so the "
                           "new container is created without them:"),
            {}, {}, header);
        banner->setObjectName(QStringLiteral("recreateLosses"));
        // A label's value or a path may be one long word (a hash): it wraps anywhere.
        auto addLine = [banner](const QString& heading, const QStringList& values) {
            // An empty list adds no line, so the banner may show only labels or only bind mounts.
            if (!values.isEmpty())
                banner->addDetail(new ValueLabel(heading + values.join(QStringLiteral(", ")), AppText::bodySmall()));
        };
        addLine(QStringLiteral("Labels: "), recreate.losses.labels);
        addLine(QStringLiteral("Bind mounts: "), recreate.losses.bindMounts);
        layout->addWidget(banner);
    }
    build(recreate.initial, header, QStringLiteral("Recreate container"), QStringLiteral("Recreate"), serverId_,
        recreate.containerId);
}

void ContainerSheet::build(std::optional<ContainerConfig> initial, QWidget* header, const QString& title,
    const QString& submitLabel, std::optional<QString> serverId, std::optional<QString> currentContainerId)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form_ = new ContainerConfigForm(client_,
        ContainerConfigForm::Options{.title = title,
            .submitLabel = submitLabel,
            .initial = std::move(initial),
            .header = header,
            .serverId = std::move(serverId),
            .currentContainerId = std::move(currentContainerId)},
        this);
    layout->addWidget(form_);
    // Closing goes through reject, which the DialogHold set by setBusy can hold back while a
    // request runs.
    form_->onCancel = [this] { reject(); };
    // Each submission starts a detached task; submit itself ignores one that comes while busy.
    form_->onSubmit = [this](const ContainerConfig& config) { runDetached(submit(config)); };
    resize(900, 860);
}

QCoro::Task<void> ContainerSheet::loadServers()
{
    // The sheet is deleted on close, so after each await the QPointer tells whether it still
    // exists.
    QPointer<ContainerSheet> guard(this);
    try {
        const QList<Server> servers = co_await client_->listServers();
        if (!guard)
            co_return;
        for (const Server& server : servers)
            servers_->addItem(server.name, server.id);
        // No entry is preselected: the placeholder shows and serverId_ stays empty until the user
        // activates one.
        servers_->setCurrentIndex(-1);
    } catch (...) {
        // The selector stays empty; "Create" then asks for a server.
    }
}

void ContainerSheet::setBusy(bool busy)
{
    busy_ = busy;
    // Holding a DialogHold keeps the dialog open during a request; assigning an empty one releases
    // it.
    open_ = busy ? DialogHold(this) : DialogHold();
    form_->setBusy(busy);
}

QCoro::Task<void> ContainerSheet::submit(ContainerConfig config)
{
    // The form checked the server with its fields.
    if (busy_ || !serverId_)
        co_return;
    setBusy(true);
    form_->setError(std::nullopt);
    const QString verb = recreating_ ? QStringLiteral("recreate") : QStringLiteral("create");
    QPointer<ContainerSheet> guard(this);
    try {
        // GCC 12 miscompiles co_await inside a conditional expression.
        ContainerOpResult result;
        if (recreating_)
            result = co_await client_->recreateContainer(*serverId_, recreateId_, config);
        else
            result = co_await client_->createContainer(*serverId_, config);
        if (!guard)
            co_return;
        // The hold is released before accept, so the dialog can close.
        if (result.success) {
            containerId_ = result.containerId;
            setBusy(false);
            accept();
            co_return;
        }
        // An answer without an error text gets a generic message, e.g. "Failed to create
        // container".
        form_->setError(result.error.value_or(QStringLiteral("Failed to %1 container").arg(verb)));
    } catch (...) {
        // The sheet may have been deleted while the request was pending, and then the form is gone
        // too.
        if (!guard)
            co_return;
        form_->setError(QStringLiteral("Failed to %1 container: ").arg(verb) + errorText(std::current_exception()));
    }
    // Reached after any failure; success returned above after clearing busy itself.
    if (guard)
        setBusy(false);
}

namespace create_container_sheet {
namespace {

QCoro::Task<std::optional<QString>> showSheet(ContainerSheet* sheet)
{
    // The dialog deletes itself on close, so alive is checked before reading its container id.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ContainerSheet> alive(sheet);
    const int result = co_await showBottomSheet(sheet);
    if (result != QDialog::Accepted || !alive)
        co_return std::nullopt;
    // A success whose answer named no container still changed the list.
    co_return alive->containerId().value_or(QString());
}

} // namespace
} // namespace create_container_sheet

QCoro::Task<std::optional<QString>> showCreateContainerDialog(QWidget* context, ApiClient* client,
    std::optional<QString> serverId, std::optional<QString> serverName, std::optional<QString> initialImage)
{
    // The sheet is parented to context and owned by showSheet's delete-on-close.
    auto* sheet = new ContainerSheet(client,
        ContainerSheet::Create{.serverId = std::move(serverId),
            .serverName = std::move(serverName),
            .initialImage = std::move(initialImage)},
        context);
    co_return co_await create_container_sheet::showSheet(sheet);
}

QCoro::Task<std::optional<QString>> showRecreateContainerDialog(QWidget* context, ApiClient* client,
    QString containerId, ContainerConfig initial, QString serverId, RecreateLosses losses)
{
    auto* sheet = new ContainerSheet(client,
        ContainerSheet::Recreate{.serverId = std::move(serverId),
            .containerId = std::move(containerId),
            .initial = std::move(initial),
            .losses = std::move(losses)},
        context);
    co_return co_await create_container_sheet::showSheet(sheet);
}
