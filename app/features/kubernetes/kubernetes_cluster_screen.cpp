/*
 * Shows one cluster, reading its id once in the constructor and loading its overview only after
 * the page is first shown. Each refresh runs a load through the shared slot, and a successful
 * reply goes to overviewView. overviewView parses the reply, records namespaces_ and
 * gpuResources_, and builds a toolbar plus four collapsible sections. The row buttons start
 * coroutines that guard `this` with a QPointer across every await and refresh the page after a
 * successful change. chosen_ holds the namespace filter that each load sends and that the
 * toolbar's combo reflects.
 */
#include "features/kubernetes/kubernetes_cluster_screen.h"

#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/kubernetes/helm_releases_screen.h"
#include "features/kubernetes/kubernetes_widgets.h"
#include "features/kubernetes/model_server_form_dialog.h"
#include "features/kubernetes/pod_logs_dialog.h"
#include "features/kubernetes/workload_form_dialog.h"
#include "features/kubernetes/workload_revisions_dialog.h"
#include "models/json_read.h"
#include "models/kubernetes.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/column_scroll_area.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/page_navigator.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kubernetes_cluster_screen {
namespace {

// The objects under `key`; empty when the key is absent or null. A value that is not a list, or items
// that are not objects, make the overview unreadable (a type error).
QList<Json> items(const Json& overview, const char* key)
{
    QList<Json> out;
    const auto it = overview.find(key);
    // An absent or null key gives an empty list, not an error: an overview without "events" shows
    // "Events (0)" with a "None found" row.
    if (it == overview.end() || it->is_null())
        return out;
    // A non-list value throws, and overviewView then shows the error text in place of the whole
    // overview.
    if (!it->is_array())
        jr::typeError(std::string("\"") + key + "\" must be a list");
    for (const Json& item : *it) {
        // Each item must be an object before it is kept, so a single bad item rejects the whole
        // overview.
        jr::object(item);
        out << item;
    }
    return out;
}

// Makes a tool button with a 24-pixel icon in the theme's on-surface-variant colour. The caller
// sets the object name, the action and, where needed, a menu.
QToolButton* iconButton(const char* icon, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.onSurfaceVariant));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    return button;
}

} // namespace
} // namespace kubernetes_cluster_screen

KubernetesClusterScreen::KubernetesClusterScreen(ApiClient* client, Json cluster, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , cluster_(std::move(cluster))
    , isAdmin_(isAdmin)
{
    name_ = plainText(cluster_, "name");
    try {
        // at() throws when "id" is absent, and get() throws when it is not a string. Either case
        // leaves id_ empty, so refresh never starts a load.
        id_ = QString::fromStdString(cluster_.at("id").get<std::string>());
    } catch (const std::exception& e) {
        // Without a text id the cluster cannot be shown; the page says why.
        idFailure_ = errorText(e);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton* refreshButton = nullptr;
    // The app bar returns its refresh button through the out-parameter, so the button must be
    // connected after this call.
    layout->addWidget(k8sui::appBar(this, name_, true, &refreshButton));
    connect(refreshButton, &QToolButton::clicked, this, &KubernetesClusterScreen::refresh);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // The Refresh key acts only while focus is inside this page or its children, so other pages
    // stacked in the same window are not reloaded.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &KubernetesClusterScreen::refresh);
    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bodyLayout_, 1);
    // While id_ is empty, the id error is shown here and stays on screen, because refresh returns
    // before loading.
    setBody(k8sui::centredText(id_ ? QStringLiteral("Loading cluster…") : idFailure_, this));
}

// The first load waits until the page is first shown. refresh sets started_, so later shows do not
// reload, and a refresh before the first show means that show does not load again.
void KubernetesClusterScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_)
        refresh();
}

void KubernetesClusterScreen::refresh()
{
    // started_ is set even when there is no id, so a later show does not try again.
    started_ = true;
    if (!id_)
        return;
    // The task runs without being awaited here. Its results arrive only through the callbacks that
    // runLoad is given.
    runDetached(load());
}

void KubernetesClusterScreen::chooseNamespace(std::optional<QString> ns)
{
    // A nullopt value means all namespaces. The next load sends chosen_ to kubernetesOverview as
    // the filter.
    chosen_ = std::move(ns);
    refresh();
}

// For example, with nothing chosen, ["kube-system","default"] gives "default", ["a","b"] gives
// "a", and an empty list gives an empty QString.
QString KubernetesClusterScreen::preferredNamespace() const
{
    if (chosen_)
        return *chosen_;
    if (namespaces_.contains(QStringLiteral("default")))
        return QStringLiteral("default");
    return namespaces_.isEmpty() ? QString() : namespaces_.first();
}

// Every call starts a run in slot_, which is set to LoadWinner::NewestStarted. Only the most
// recently started load is meant to replace the body, on success with the overview and on failure
// with the error text.
QCoro::Task<void> KubernetesClusterScreen::load()
{
    // The page keeps what it shows until this load ends.
    auto run = runLoad(
        slot_, this, client_->kubernetesOverview(*id_, chosen_),
        [this](Json overview) { setBody(overviewView(overview)); },
        [this](std::exception_ptr error) { setBody(k8sui::centredText(errorText(error), this)); });
    co_await run;
}

void KubernetesClusterScreen::setBody(QWidget* body)
{
    k8sui::replaceBody(bodyLayout_, body_, body);
}

// Every list is read before any widget is built. namespaces_ and gpuResources_ are assigned only
// after that parsing succeeds, so a malformed reply leaves the previous overview's values in place
// for the deploy forms and the Helm page.
QWidget* KubernetesClusterScreen::overviewView(const Json& overview)
{
    QStringList namespaces;
    QStringList gpu;
    QList<Json> nodes, deployments, pods, events;
    try {
        jr::object(overview);
        namespaces = jr::texts(overview, "namespaces");
        nodes = kubernetes_cluster_screen::items(overview, "nodes");
        deployments = kubernetes_cluster_screen::items(overview, "deployments");
        pods = kubernetes_cluster_screen::items(overview, "pods");
        events = kubernetes_cluster_screen::items(overview, "events");
    } catch (const std::exception& e) {
        // A failed parse leaves no combo in this view, so namespaceChoice() returns null for it.
        namespaceChoice_ = nullptr;
        return k8sui::centredText(errorText(e), this);
    }
    // GPU resource names are the keys of each node's "gpu" object, merged without duplicates. For
    // example, nodes with {"x":1} and {"w":2,"x":4} give ["w","x"]. A node whose "gpu" is absent
    // or is not an object adds nothing.
    for (const Json& node : nodes) {
        const auto it = node.find("gpu");
        if (it == node.end() || !it->is_object())
            continue;
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            const QString name = QString::fromStdString(entry.key());
            if (!gpu.contains(name))
                gpu << name;
        }
    }
    // compare() is case-sensitive, so "Z" sorts before "a".
    std::sort(gpu.begin(), gpu.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    namespaces_ = namespaces;
    gpuResources_ = gpu;

    QScrollArea* scroll = columnScrollArea(this);
    auto* column = new QWidget(scroll);
    column->setObjectName(QStringLiteral("overview"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(column);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    auto* flow = new FlowLayout(toolbar, 12, 8);
    flow->setContentsMargins(16, 16, 16, 16);
    auto* choice = new QComboBox(toolbar);
    choice->setObjectName(QStringLiteral("namespaceChoice"));
    // Index 0 ("All namespaces") carries no item data. Every later item stores its namespace name
    // as data, which the activated handler reads back.
    choice->addItem(QStringLiteral("All namespaces"));
    QStringList options = namespaces;
    // A chosen namespace that is missing from the reply is still appended. For example, chosen
    // "team" with ["default"] gives options ["default","team"] and current index 2, so the combo
    // never shows a choice other than the one that was loaded.
    if (chosen_ && !options.contains(*chosen_))
        options << *chosen_;
    for (const QString& ns : options)
        choice->addItem(ns, ns);
    // The +1 skips the "All namespaces" entry at index 0.
    choice->setCurrentIndex(chosen_ ? int(options.indexOf(*chosen_)) + 1 : 0);
    // activated fires only when the user picks an item, not on the setCurrentIndex above, so
    // building the combo does not start a reload.
    connect(choice, &QComboBox::activated, this, [this, choice](int index) {
        chooseNamespace(index == 0 ? std::nullopt : std::optional<QString>(choice->itemData(index).toString()));
    });
    namespaceChoice_ = choice;
    flow->addWidget(choice);
    const ColorScheme& c = AppTheme::current().colors;
    // With no namespaces in the reply, none of the three action buttons appear. Deploy workload
    // and Deploy Ollama also require isAdmin_.
    if (!namespaces.isEmpty()) {
        if (isAdmin_) {
            auto* deployButton = new QPushButton(
                AppIcons::icon(AppIcons::Ref("add"), c.onPrimary), QStringLiteral("Deploy workload"), toolbar);
            AppTheme::setRole(deployButton, "filled");
            connect(deployButton, &QPushButton::clicked, this, [this] { deploy(std::nullopt); });
            flow->addWidget(deployButton);
            auto* ollama = new QPushButton(
                AppIcons::icon(AppIcons::Ref("psychology"), c.primary), QStringLiteral("Deploy Ollama"), toolbar);
            AppTheme::setRole(ollama, "outlined");
            connect(ollama, &QPushButton::clicked, this, [this] { deployOllama(); });
            flow->addWidget(ollama);
        }
        auto* helm = new QPushButton(
            AppIcons::icon(AppIcons::Ref("layers"), c.primary), QStringLiteral("Helm releases"), toolbar);
        AppTheme::setRole(helm, "outlined");
        connect(helm, &QPushButton::clicked, this, &KubernetesClusterScreen::openHelm);
        flow->addWidget(helm);
    }
    // When the reply sets "truncated", a notice is added to the toolbar. The notice text states
    // the per-kind limit itself.
    if (k8sui::isTrue(overview, "truncated")) {
        auto* notice = AppText::label(QStringLiteral("Showing the first 500 objects per kind."),
            AppText::bodyMedium().withColor(c.onSurfaceVariant), toolbar);
        flow->addWidget(notice);
    }
    layout->addWidget(toolbar);

    // The rows list is reused for each section and cleared between them. Nodes and Events start
    // collapsed, while Deployments and Pods start open.
    QList<QWidget*> rows;
    for (const Json& node : nodes)
        rows << nodeRow(node, column);
    layout->addWidget(section(QStringLiteral("Nodes"), rows, false, column));
    rows.clear();
    for (const Json& deployment : deployments)
        rows << deploymentRow(deployment, column);
    layout->addWidget(section(QStringLiteral("Deployments"), rows, true, column));
    rows.clear();
    for (const Json& pod : pods)
        rows << podRow(pod, column);
    layout->addWidget(section(QStringLiteral("Pods"), rows, true, column));
    rows.clear();
    for (const Json& event : events)
        rows << eventRow(event, column);
    layout->addWidget(section(QStringLiteral("Events"), rows, false, column));
    layout->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

// The box's object name is the title, so a section can be found as "Nodes" or "Pods". The header
// reads like "Pods (3)", and with no rows it reads "(0)" above a "None found" row.
QWidget* KubernetesClusterScreen::section(const QString& title, const QList<QWidget*>& rows, bool open, QWidget* parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* box = new QWidget(parent);
    box->setObjectName(title);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QToolButton(box);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setText(title + QStringLiteral(" (") + QString::number(rows.size()) + QLatin1Char(')'));
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setCheckable(true);
    header->setChecked(open);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setMinimumHeight(48);
    AppText::apply(header, AppText::titleMedium());
    header->setStyleSheet(QStringLiteral("QToolButton { border: none; text-align: left; padding: 0 16px; }"));
    layout->addWidget(header);
    auto* content = new QWidget(box);
    content->setObjectName(QStringLiteral("sectionContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 8);
    contentLayout->setSpacing(0);
    if (rows.isEmpty())
        contentLayout->addWidget(k8sui::listRow(QStringLiteral("None found"), QString(), nullptr, nullptr, content));
    for (QWidget* row : rows) {
        // Moves each row from the column it was built under into this section's content.
        row->setParent(content);
        contentLayout->addWidget(row);
    }
    layout->addWidget(content);
    // Capturing c by value copies the colour scheme, so the icon colour stays as it was when the
    // section was built.
    auto update = [header, content, c](bool expanded) {
        header->setIcon(AppIcons::icon(AppIcons::Ref(expanded ? "expand_less" : "expand_more"), c.onSurfaceVariant));
        content->setVisible(expanded);
    };
    // Called once here so the icon and visibility match `open` before any toggle. The connection
    // below uses box as its context, so it ends when the section is destroyed.
    update(open);
    connect(header, &QToolButton::toggled, box, update);
    return box;
}

QWidget* KubernetesClusterScreen::nodeRow(const Json& node, QWidget* parent)
{
    // A ready node shows a check icon in the theme colour. Any other node shows a warning icon in
    // a fixed colour, and its object name ("ready" or "notReady") records which case applied.
    const bool ready = k8sui::isTrue(node, "ready");
    auto* icon = new QLabel;
    icon->setObjectName(ready ? QStringLiteral("ready") : QStringLiteral("notReady"));
    icon->setPixmap(AppIcons::pixmap(AppIcons::Ref(ready ? "check_circle" : "warning"),
        ready ? AppTheme::current().colors.onSurfaceVariant : QColor::fromRgba(0xFFE0A93B), 24, devicePixelRatioF()));
    QString subtitle = QStringLiteral("Capacity: CPU ") + plainText(node, "cpu") + QStringLiteral(" · Memory ")
        + plainText(node, "memory") + QStringLiteral(" · GPU ") + plainText(node, "gpu");
    // The usage line is added only when "usage" is present and not null. Otherwise the subtitle is
    // the capacity line alone.
    const auto usage = node.find("usage");
    if (usage != node.end() && !usage->is_null())
        subtitle += QStringLiteral("\nUsage: ") + plainText(*usage);
    return k8sui::listRow(plainText(node, "name"), subtitle, icon, nullptr, parent);
}

QWidget* KubernetesClusterScreen::deploymentRow(const Json& deployment, QWidget* parent)
{
    QToolButton* actions = nullptr;
    // The actions menu appears only for administrators and only on Deployments that the reply
    // marks "managed". Otherwise the row has no trailing widget.
    if (isAdmin_ && k8sui::isTrue(deployment, "managed")) {
        actions = kubernetes_cluster_screen::iconButton("more_vert", QStringLiteral("Deployment actions"));
        actions->setObjectName(QStringLiteral("deploymentActions"));
        actions->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(actions);
        menu->addAction(QStringLiteral("Update"))->setData(QStringLiteral("edit"));
        menu->addAction(QStringLiteral("History and rollback"))->setData(QStringLiteral("history"));
        menu->addAction(QStringLiteral("Delete"))->setData(QStringLiteral("delete"));
        // The lambda holds its own copy of the Deployment. Any action data other than "edit" or
        // "history" deletes the Deployment.
        connect(menu, &QMenu::triggered, this, [this, deployment](QAction* action) {
            const QString value = action->data().toString();
            if (value == QLatin1String("edit"))
                deploy(deployment);
            else if (value == QLatin1String("history"))
                history(deployment);
            else
                deleteWorkload(deployment);
        });
        actions->setMenu(menu);
    }
    // The title is "namespace/name". The subtitle reads like "image · 2/3 ready · status", with
    // ready before replicas.
    return k8sui::listRow(plainText(deployment, "namespace") + QLatin1Char('/') + plainText(deployment, "name"),
        plainText(deployment, "image") + QStringLiteral(" · ") + plainText(deployment, "ready") + QLatin1Char('/')
            + plainText(deployment, "replicas") + QStringLiteral(" ready · ") + plainText(deployment, "status"),
        nullptr, actions, parent);
}

QWidget* KubernetesClusterScreen::podRow(const Json& pod, QWidget* parent)
{
    QString subtitle = plainText(pod, "phase");
    const auto reason = pod.find("reason");
    // The reason segment is skipped only when "reason" is present as an empty string. For example,
    // phase "Running", reason "" and node "n1" give "Running · n1". An absent or non-text reason
    // still adds a segment with whatever plainText gives.
    if (!(reason != pod.end() && reason->is_string() && reason->get<std::string>().empty()))
        subtitle += QStringLiteral(" · ") + plainText(pod, "reason");
    subtitle += QStringLiteral(" · ") + plainText(pod, "node");
    QToolButton* logsButton = kubernetes_cluster_screen::iconButton("article", QStringLiteral("View logs"));
    logsButton->setObjectName(QStringLiteral("viewLogs"));
    const QString ns = plainText(pod, "namespace");
    const QString name = plainText(pod, "name");
    // Namespace and name are captured as copies, so the button does not depend on the overview
    // Json after the row is built.
    connect(logsButton, &QToolButton::clicked, this, [this, ns, name] { logs(ns, name); });
    return k8sui::listRow(ns + QLatin1Char('/') + name, subtitle, nullptr, logsButton, parent);
}

QWidget* KubernetesClusterScreen::eventRow(const Json& event, QWidget* parent)
{
    return k8sui::listRow(plainText(event, "reason") + QStringLiteral(" · ") + plainText(event, "object"),
        plainText(event, "namespace") + QStringLiteral(": ") + plainText(event, "message"), nullptr, nullptr, parent);
}

// An `existing` of nullopt opens the form for a new workload, and a Deployment opens it for an
// update. *id_ always holds here, because the buttons that call this exist only in an overview,
// and overviews load only when id_ is set.
QCoro::Task<void> KubernetesClusterScreen::deploy(std::optional<Json> existing)
{
    QPointer<KubernetesClusterScreen> guard(this);
    WorkloadFormDialog* form = nullptr;
    try {
        form = new WorkloadFormDialog(
            client_, *id_, namespaces_, gpuResources_, preferredNamespace(), existing,
            [guard] {
                // The form can outlive this page, since it is parented to the window, so its
                // success callback refreshes only while the guard still points at the page.
                if (guard)
                    guard->refresh();
            },
            window());
    } catch (const std::exception& e) {
        // A Deployment whose values are not texts cannot be edited; say why instead.
        SnackBar::show(this, errorText(e));
        co_return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = showDialog(form);
    // The dialog's result is ignored, because the form reports success through the refresh
    // callback instead.
    co_await shown;
}

QCoro::Task<void> KubernetesClusterScreen::deployOllama()
{
    QPointer<KubernetesClusterScreen> guard(this);
    // This follows the same pattern as deploy(), except that construction is not wrapped in a try.
    auto* form = new ModelServerFormDialog(
        client_, *id_, namespaces_, gpuResources_, preferredNamespace(),
        [guard] {
            if (guard)
                guard->refresh();
        },
        window());
    form->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = showDialog(form);
    co_await shown;
}

QCoro::Task<void> KubernetesClusterScreen::history(Json deployment)
{
    QPointer<KubernetesClusterScreen> guard(this);
    // The cluster id and client are copied before the first await, so the requests after a
    // suspension do not read members of `this`.
    const QString clusterId = *id_;
    ApiClient* client = client_;
    try {
        const QString ns = plainText(deployment, "namespace");
        const QString name = plainText(deployment, "name");
        const QList<Json> revisions = co_await client->kubernetesRevisions(clusterId, ns, name);
        if (!guard)
            co_return;
        auto* dialog = new WorkloadRevisionsDialog(name, revisions, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const int answer = co_await showDialog(dialog);
        if (!guard || answer != QDialog::Accepted || !dialog->chosen())
            co_return;
        // reqStrictInt throws when the chosen revision lacks a strict integer "revision". The
        // catch below turns that into a snack bar.
        const qint64 revision = jr::reqStrictInt(*dialog->chosen(), "revision");

        // The extra `true` makes this first call the validation step that the confirmation text
        // reports as passed. The rollback itself runs only after the user confirms.
        co_await client->rollbackKubernetesWorkload(clusterId, ns, name, revision, true);
        if (!guard)
            co_return;
        auto* confirm = new ConfirmDialog(QStringLiteral("Roll back deployment?"),
            QStringLiteral("Restore ") + ns + QLatin1Char('/') + name + QStringLiteral(" to revision ")
                + QString::number(revision) + QStringLiteral("? Kubernetes dry-run validation passed."),
            QStringLiteral("Roll back"), FootAction::Irreversible, this);
        confirm->setAttribute(Qt::WA_DeleteOnClose);
        const int yes = co_await showDialog(confirm);
        if (!guard || yes != QDialog::Accepted)
            co_return;
        // The same request runs without the flag, after confirmation, and a successful rollback
        // reloads the overview.
        co_await client->rollbackKubernetesWorkload(clusterId, ns, name, revision);
        if (guard)
            refresh();
    } catch (const std::exception& e) {
        // Errors from any step, from the revision fetch to the rollback, end here. They are shown
        // only while the page exists.
        if (guard)
            SnackBar::show(this, errorText(e));
    }
}

QCoro::Task<void> KubernetesClusterScreen::logs(QString ns, QString pod)
{
    QPointer<KubernetesClusterScreen> guard(this);
    try {
        // The whole log text is fetched before the dialog opens, so a failed fetch shows a snack
        // bar and no dialog.
        const QString text = co_await client_->kubernetesPodLogs(*id_, ns, pod);
        if (!guard)
            co_return;
        auto* dialog = new PodLogsDialog(pod, text, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        co_await showDialog(dialog);
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, errorText(e));
    }
}

QCoro::Task<void> KubernetesClusterScreen::deleteWorkload(Json deployment)
{
    QPointer<KubernetesClusterScreen> guard(this);
    try {
        const QString ns = plainText(deployment, "namespace");
        const QString name = plainText(deployment, "name");
        auto* confirm = new ConfirmDialog(QStringLiteral("Delete deployment?"),
            QStringLiteral("Delete ") + ns + QLatin1Char('/') + name
                + QStringLiteral(" and its Pods? Persistent volumes will be retained."),
            QStringLiteral("Delete"), FootAction::Irreversible, this);
        confirm->setAttribute(Qt::WA_DeleteOnClose);
        // Nothing is deleted unless the confirmation is accepted and the page still exists when it
        // closes.
        const int yes = co_await showDialog(confirm);
        if (!guard || yes != QDialog::Accepted)
            co_return;
        co_await client_->deleteKubernetesWorkload(*id_, ns, name);
        if (guard)
            refresh();
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, errorText(e));
    }
}

void KubernetesClusterScreen::openHelm()
{
    PageNavigator* navigator = PageNavigator::of(this);
    // Without a navigator above this page or a readable cluster id, the button does nothing.
    if (!navigator || !id_)
        return;
    // What the Helm page returns is not used.
    [](QPointer<PageNavigator> nav, QWidget* page) -> QCoro::Task<void> {
        // The navigator and page are coroutine parameters rather than lambda captures. Parameters
        // are copied into the coroutine frame, so they outlive the temporary lambda, which is
        // destroyed at the end of this statement.
        co_await nav->push(page);
    }(navigator, new HelmReleasesScreen(client_, *id_, name_, namespaces_, preferredNamespace(), isAdmin_));
}
