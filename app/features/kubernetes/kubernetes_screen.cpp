#include "features/kubernetes/kubernetes_screen.h"

#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/kubernetes/kubernetes_cluster_screen.h"
#include "features/kubernetes/kubernetes_widgets.h"
#include "models/kubernetes.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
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
    const auto it = cluster.find("localKindName");
    if (it == cluster.end() || it->is_null())
        return false;
    return !it->get<std::string>().empty();
}

QString clusterId(const Json& cluster)
{
    return QString::fromStdString(cluster.at("id").get<std::string>());
}

QLineEdit* labelledLine(const QString& label, const QString& text, QWidget* parent, QVBoxLayout* into)
{
    into->addWidget(AppText::label(label, AppText::labelLarge(), parent));
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(label);
    into->addWidget(edit);
    return edit;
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
    spinner_ = new ProgressSpinner(20, bar);
    spinner_->setObjectName(QStringLiteral("creatingProgress"));
    spinner_->setContentsMargins(12, 12, 12, 12);
    spinner_->hide();
    barLayout->addWidget(spinner_);
    barLayout->addSpacing(0);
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
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &KubernetesScreen::refresh);

    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bodyLayout_, 1);
    setBody(k8sui::centredText(QStringLiteral("Loading clusters…"), this));
    refresh();
}

void KubernetesScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> KubernetesScreen::load()
{
    QPointer<KubernetesScreen> guard(this);
    const LoadSlot::Ticket ticket = slot_.start();
    // The page keeps what it shows until this load ends; a newer load's answer wins over an older one.
    try {
        const QList<Json> clusters = co_await client_->listKubernetesClusters();
        if (!guard || !slot_.finish(ticket))
            co_return;
        showClusters(clusters);
    } catch (const std::exception& e) {
        if (!guard || !slot_.finish(ticket))
            co_return;
        clusters_.clear();
        addControls_.clear();
        setBody(k8sui::centredText(errorText(e), this));
    }
}

void KubernetesScreen::setBody(QWidget* body)
{
    k8sui::replaceBody(bodyLayout_, body_, body);
}

void KubernetesScreen::showClusters(const QList<Json>& clusters)
{
    clusters_ = clusters;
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
        setCreating(creating_);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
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
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("clusterRow"));
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(72);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->setSpacing(16);
    auto* icon = new QLabel(row);
    icon->setPixmap(AppIcons::pixmap(AppIcons::Ref("hub"), c.onSurfaceVariant, 24, devicePixelRatioF()));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    layout->addLayout(texts, 1);
    try {
        const bool local = kubernetes_screen::isLocal(cluster);
        texts->addWidget(AppText::label(plainText(cluster, "name"), AppText::bodyLarge(), row));
        const QString api = plainText(cluster, "apiServer");
        texts->addWidget(AppText::label(local ? QStringLiteral("Local kind • ") + api : api,
            AppText::bodyMedium().withColor(c.onSurfaceVariant), row));
        if (isAdmin_) {
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("removeCluster"));
            remove->setIcon(AppIcons::icon(AppIcons::Ref("delete"), c.onSurfaceVariant));
            remove->setIconSize(QSize(24, 24));
            remove->setToolTip(local ? QStringLiteral("Delete local cluster") : QStringLiteral("Disconnect"));
            connect(remove, &QToolButton::clicked, this, [this, cluster] { this->remove(cluster); });
            layout->addWidget(remove);
        }
    } catch (const std::exception& e) {
        // A row that cannot be read shows why instead of ending the program.
        auto* failure = AppText::label(errorText(e), AppText::bodyMedium().withColor(c.error), row);
        failure->setWordWrap(true);
        texts->addWidget(failure);
        row->setCursor(Qt::ArrowCursor);
        return row;
    }
    row->setProperty("cluster", index);
    row->installEventFilter(this);
    return row;
}

bool KubernetesScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant index = watched->property("cluster");
        if (index.isValid() && index.toInt() >= 0 && index.toInt() < clusters_.size()) {
            openCluster(clusters_.at(index.toInt()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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
    creating_ = creating;
    spinner_->setVisible(creating);
    if (addButton_)
        addButton_->setEnabled(!creating);
    for (const QPointer<QWidget>& control : std::as_const(addControls_))
        if (control)
            control->setEnabled(!creating);
}

QCoro::Task<void> KubernetesScreen::add()
{
    QPointer<KubernetesScreen> guard(this);
    try {
        QVBoxLayout* content = nullptr;
        QDialog* dialog = k8sui::titledDialog(window(), QStringLiteral("Connect Kubernetes cluster"), 520, &content);
        QLineEdit* name = kubernetes_screen::labelledLine(QStringLiteral("Cluster name"), QString(), dialog, content);
        content->addWidget(AppText::label(QStringLiteral("Kubeconfig YAML"), AppText::labelLarge(), dialog));
        auto* kubeconfig = new QPlainTextEdit(dialog);
        kubeconfig->setObjectName(QStringLiteral("Kubeconfig YAML"));
        kubeconfig->setFont(AppText::mono().font);
        // Grows to eight lines, then scrolls.
        const int line = kubeconfig->fontMetrics().lineSpacing();
        kubeconfig->setFixedHeight(line * 8 + 16);
        content->addWidget(kubeconfig);
        auto* helper = AppText::label(
            QStringLiteral("Use inline token or certificate credentials; no file paths or exec plugins."),
            AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant), dialog);
        helper->setWordWrap(true);
        content->addWidget(helper);
        k8sui::addDialogButtons(dialog, QStringLiteral("Cancel"), QStringLiteral("Connect"));
        // Deleted once the fields are read below.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const int result = co_await showDialog(dialog);
        if (!guard || result != QDialog::Accepted)
            co_return;
        const QString nameText = name->text().trimmed();
        const QString config = kubeconfig->toPlainText();
        co_await client_->addKubernetesCluster(nameText, config);
        if (!guard)
            co_return;
        refresh();
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, errorText(e));
    }
}

QCoro::Task<void> KubernetesScreen::createLocal()
{
    QPointer<KubernetesScreen> guard(this);
    if (creating_)
        co_return;
    QVBoxLayout* content = nullptr;
    QDialog* dialog = k8sui::titledDialog(window(), QStringLiteral("Create local Kubernetes cluster"), 480, &content);
    auto* text = AppText::label(
        QStringLiteral(
            "Creates a kind cluster on the control plane machine. That machine needs kind, Docker CLI, and a "
            "running Docker Engine. Creation can take several minutes."),
        AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), dialog);
    text->setWordWrap(true);
    content->addWidget(text);
    QLineEdit* name = kubernetes_screen::labelledLine(
        QStringLiteral("Cluster name"), QStringLiteral("Local Kubernetes"), dialog, content);
    k8sui::addDialogButtons(dialog, QStringLiteral("Cancel"), QStringLiteral("Create"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await showDialog(dialog);
    if (result != QDialog::Accepted || !guard)
        co_return;
    const QString nameText = name->text().trimmed();
    if (nameText.isEmpty() || creating_)
        co_return;
    setCreating(true);
    try {
        co_await client_->createLocalKubernetesCluster(nameText);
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
        auto* dialog = local ? new ConfirmDialog(QStringLiteral("Delete local cluster?"),
                           QStringLiteral("Delete ") + name + QStringLiteral(" and all workloads inside it? ")
                               + QStringLiteral("This removes its kind containers and data."),
                           QStringLiteral("Delete cluster"), false, this)
                             : new ConfirmDialog(QStringLiteral("Disconnect cluster?"),
                                 QStringLiteral("Remove ") + name
                                     + QStringLiteral(" from Vornick? Kubernetes workloads will keep running."),
                                 QStringLiteral("Disconnect"), false, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const int answer = co_await showDialog(dialog);
        if (!guard || answer != QDialog::Accepted)
            co_return;
        const QString id = kubernetes_screen::clusterId(cluster);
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
