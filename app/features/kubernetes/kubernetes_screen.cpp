/*
 * Lists the connected Kubernetes clusters and loads them as soon as the page is constructed. A
 * successful load stores the list in clusters_, which the rows read by index when they are opened.
 * Administrators get add controls, which are disabled through setCreating while a local cluster is
 * being created. In that state a spinner shows, and addControls_ tracks the add buttons that the
 * empty view rebuilds on each load. Adding, creating and removing a cluster each reload the list
 * after success, and opening a row pushes the cluster's own page.
 */
#include "features/kubernetes/kubernetes_screen.h"

#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/kubernetes/cluster_dialogs.h"
#include "features/kubernetes/kubernetes_cluster_screen.h"
#include "features/kubernetes/kubernetes_widgets.h"
#include "models/kubernetes.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/column_scroll_area.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/list_row.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/value_label.h"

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

namespace kubernetes_screen {
namespace {

// A local kind cluster, which the control plane created and can delete; the rest are connected ones.
// A "localKindName" that is neither a text nor null throws.
bool isLocal(const Json& cluster)
{
    // For example, "localKindName":"dev" marks the cluster local. An empty string, a null value or
    // an absent key marks it connected.
    const auto it = cluster.find("localKindName");
    if (it == cluster.end() || it->is_null())
        return false;
    return !it->get<std::string>().empty();
}

// This throws when "id" is absent or is not a string. remove() catches that and shows it in a
// snack bar.
QString clusterId(const Json& cluster)
{
    return QString::fromStdString(cluster.at("id").get<std::string>());
}

} // namespace
} // namespace kubernetes_screen

KubernetesScreen::KubernetesScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton* refreshButton = nullptr;
    AppBar* bar = k8sui::appBar(this, QStringLiteral("Kubernetes"), false, &refreshButton);
    connect(refreshButton, &QToolButton::clicked, this, &KubernetesScreen::refresh);
    QHBoxLayout* barLayout = bar->row();
    // After the title: Refresh does not move while a cluster is created.
    spinner_ = bar->addBusySpinner(20);
    spinner_->setObjectName(QStringLiteral("creatingProgress"));
    spinner_->setContentsMargins(12, 12, 12, 12);
    barLayout->addSpacing(0);
    // Only administrators get the add button. A menu entry with data "local" starts createLocal,
    // and any other entry runs add().
    if (isAdmin_) {
        addButton_ = new QToolButton(bar);
        addButton_->setObjectName(QStringLiteral("addCluster"));
        addButton_->setIcon(AppIcons::icon(AppIcons::Ref("add"), AppTheme::current().colors.onSurfaceVariant));
        addButton_->setIconSize(QSize(24, 24));
        addButton_->setToolTip(QStringLiteral("Add cluster"));
        addButton_->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(addButton_);
        menu->addAction(QStringLiteral("Create local cluster"))->setData(QStringLiteral("local"));
        menu->addAction(QStringLiteral("Connect existing cluster"))->setData(QStringLiteral("connect"));
        connect(menu, &QMenu::triggered, this, [this](QAction* action) {
            if (action->data().toString() == QLatin1String("local"))
                createLocal();
            else
                add();
        });
        addButton_->setMenu(menu);
        barLayout->addWidget(addButton_);
    }
    layout->addWidget(bar);
    // The Refresh key acts only while focus is within this page, as on the cluster page.
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &KubernetesScreen::refresh);

    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bodyLayout_, 1);
    setBody(k8sui::centredText(QStringLiteral("Loading clusters…"), this));
    // Unlike the cluster page, this page starts loading in its constructor, not on its first show.
    refresh();
}

void KubernetesScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> KubernetesScreen::load()
{
    // The page keeps what it shows until this load ends.
    auto run = runLoad(
        slot_, this, client_->listKubernetesClusters(), [this](QList<Json> clusters) { showClusters(clusters); },
        [this](std::exception_ptr error) {
            // Clearing clusters_ makes the open callbacks of old rows do nothing, because their
            // index check fails. addControls_ is cleared because the buttons it tracked are about
            // to be replaced.
            clusters_.clear();
            addControls_.clear();
            setBody(k8sui::centredText(errorText(error), this));
        });
    co_await run;
}

void KubernetesScreen::setBody(QWidget* body)
{
    k8sui::replaceBody(bodyLayout_, body_, body);
}

void KubernetesScreen::showClusters(const QList<Json>& clusters)
{
    // clusters_ must be set before the rows are built, because clusterRow reads each cluster by
    // index from it.
    clusters_ = clusters;
    // Only the empty view for an administrator refills addControls_. With clusters present, the
    // app bar button is the only add control.
    addControls_.clear();
    if (clusters.isEmpty()) {
        auto* empty = new QWidget(this);
        auto* column = new QVBoxLayout(empty);
        column->addStretch(1);
        auto* text = AppText::label(QStringLiteral("No Kubernetes clusters connected."), AppText::bodyMedium(), empty);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        if (isAdmin_) {
            column->addSpacing(16);
            auto* buttons = new QWidget(empty);
            auto* flow = new FlowLayout(buttons, 12, 8);
            const ColorScheme& c = AppTheme::current().colors;
            auto* create = new QPushButton(
                AppIcons::icon(AppIcons::Ref("add"), c.onPrimary), QStringLiteral("Create local cluster"), buttons);
            AppTheme::setRole(create, "filled");
            connect(create, &QPushButton::clicked, this, [this] { createLocal(); });
            auto* connectButton = new QPushButton(
                AppIcons::icon(AppIcons::Ref("link"), c.primary), QStringLiteral("Connect existing cluster"), buttons);
            AppTheme::setRole(connectButton, "outlined");
            connect(connectButton, &QPushButton::clicked, this, [this] { add(); });
            flow->addWidget(create);
            flow->addWidget(connectButton);
            addControls_ << create << connectButton;
            auto* centre = new QHBoxLayout;
            centre->addStretch(1);
            centre->addWidget(buttons);
            centre->addStretch(1);
            column->addLayout(centre);
        }
        column->addStretch(1);
        setBody(empty);
        // Reapplying the current state disables the new buttons if a creation is still running
        // when the list reloads.
        setCreating(creating_);
        return;
    }
    QScrollArea* scroll = columnScrollArea(this);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("clusterList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(0);
    for (int i = 0; i < clusters.size(); ++i)
        rows->addWidget(clusterRow(i, list));
    rows->addStretch(1);
    scroll->setWidget(list);
    setBody(scroll);
    setCreating(creating_);
}

QWidget* KubernetesScreen::clusterRow(int index, QWidget* parent)
{
    const Json& cluster = clusters_.at(index);
    const ColorScheme& c = AppTheme::current().colors;
    // The icon is made before the try, so both a normal row and an error row get it as their
    // leading widget.
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcons::Ref("hub"), c.onSurfaceVariant, 24, devicePixelRatioF()));
    ListRow* row = nullptr;
    try {
        // isLocal or plainText may throw on a malformed cluster. The partly built row is then
        // deleted and replaced by an error row.
        const bool local = kubernetes_screen::isLocal(cluster);
        row = new ListRow(plainText(cluster, "name"), parent);
        const QString api = plainText(cluster, "apiServer");
        // An address keeps its host and port in a narrow window: elided in the middle.
        row->addLine(local ? QStringLiteral("Local kind • ") + api : api, ValueLabel::Fit::ElideMiddle);
        if (isAdmin_) {
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("removeCluster"));
            remove->setIcon(AppIcons::icon(AppIcons::Ref("delete"), c.onSurfaceVariant));
            remove->setIconSize(QSize(24, 24));
            remove->setToolTip(local ? QStringLiteral("Delete local cluster") : QStringLiteral("Disconnect"));
            // The remove button holds a copy of the cluster Json, so it acts on this cluster even
            // after clusters_ is replaced.
            connect(remove, &QToolButton::clicked, this, [this, cluster] { this->remove(cluster); });
            row->addTrailing(remove);
        }
        // The open callback captures only the index and re-reads clusters_ when clicked, after a
        // bounds check. For example, once a failed load clears the list, index 0 is not below 0
        // and nothing opens.
        row->setOnOpen([this, index] {
            if (index < clusters_.size())
                openCluster(clusters_.at(index));
        });
    } catch (const std::exception& e) {
        // A row that cannot be read shows why instead of ending the program.
        delete row;
        row = new ListRow(errorText(e), AppText::bodyMedium().withColor(c.error), parent);
    }
    row->setObjectName(QStringLiteral("clusterRow"));
    row->setMinimumHeight(72);
    row->setLeading(icon);
    return row;
}

void KubernetesScreen::openCluster(const Json& cluster)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    // What the cluster page returns is not used: the list is not reloaded when it closes.
    [](QPointer<PageNavigator> nav, QWidget* page) -> QCoro::Task<void> { co_await nav->push(page); }(navigator,
                                                       new KubernetesClusterScreen(client_, cluster, isAdmin_));
}

void KubernetesScreen::setCreating(bool creating)
{
    // The spinner shows and every add control is disabled for as long as creating_ is true.
    creating_ = creating;
    spinner_->setVisible(creating);
    if (addButton_)
        addButton_->setEnabled(!creating);
    // addControls_ holds QPointers, so buttons that have already been destroyed are skipped.
    for (const QPointer<QWidget>& control : std::as_const(addControls_))
        if (control)
            control->setEnabled(!creating);
}

QCoro::Task<void> KubernetesScreen::add()
{
    QPointer<KubernetesScreen> guard(this);
    // The form connects the cluster itself and closes only once the control plane took it.
    auto* dialog = new ConnectClusterDialog(client_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog performs the connection itself. This method only reloads the list on Accepted and
    // only while the page still exists.
    const int result = co_await showDialog(dialog);
    if (guard && result == QDialog::Accepted)
        refresh();
}

QCoro::Task<void> KubernetesScreen::createLocal()
{
    QPointer<KubernetesScreen> guard(this);
    // A creation already running blocks a second one before the dialog even opens.
    if (creating_)
        co_return;
    auto* dialog = new CreateLocalClusterDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await showDialog(dialog);
    if (result != QDialog::Accepted || !guard)
        co_return;
    const QString name = dialog->clusterName();
    // creating_ is checked again after the dialog closes, because it may have become true while
    // the dialog was open. An empty name also ends the request without starting anything.
    if (name.isEmpty() || creating_)
        co_return;
    // The busy state covers only the create request. It is cleared below after both success and
    // failure, provided the page still exists.
    setCreating(true);
    try {
        co_await client_->createLocalKubernetesCluster(name);
        if (guard)
            refresh();
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, errorText(e));
    }
    if (guard)
        setCreating(false);
}

QCoro::Task<void> KubernetesScreen::remove(Json cluster)
{
    QPointer<KubernetesScreen> guard(this);
    try {
        const bool local = kubernetes_screen::isLocal(cluster);
        const QString name = plainText(cluster, "name");
        // A local cluster gets the delete wording and a connected cluster gets the disconnect
        // wording. Both confirmations use the irreversible footer action.
        auto* dialog = local ? new ConfirmDialog(QStringLiteral("Delete local cluster?"),
                           QStringLiteral("Delete ") + name + QStringLiteral(" and all workloads inside it? ")
                               + QStringLiteral("This removes its kind containers and data."),
                           QStringLiteral("Delete cluster"), FootAction::Irreversible, this)
                             : new ConfirmDialog(QStringLiteral("Disconnect cluster?"),
                                 QStringLiteral("Remove ") + name
                                     + QStringLiteral(" from Vornick? Kubernetes workloads will keep running."),
                                 QStringLiteral("Disconnect"), FootAction::Irreversible, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const int answer = co_await showDialog(dialog);
        if (!guard || answer != QDialog::Accepted)
            co_return;
        // The id is read only after the user confirms, so a cluster without a text id fails at
        // this point and shows a snack bar.
        const QString id = kubernetes_screen::clusterId(cluster);
        // A local cluster is deleted entirely, while a connected one is only removed from the
        // list.
        if (local)
            co_await client_->deleteLocalKubernetesCluster(id);
        else
            co_await client_->removeKubernetesCluster(id);
        if (guard)
            refresh();
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, errorText(e));
    }
}
