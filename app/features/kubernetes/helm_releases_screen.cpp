/*
 * Shows the Helm releases of one cluster namespace and, for admins, the actions on them. The body
 * is a QStackedWidget whose page 0 is a message label and page 1 a scrolled column of release
 * rows; showMessage and showReleases switch between these pages and rebuild the rows. load fetches
 * the releases of the current namespace_, and releaseNames_ holds their names only while rows for
 * that namespace are shown. Uninstall, history with rollback, and install run as coroutines that
 * recheck the page through QPointer after each wait and refresh the list on success.
 */
#include "features/kubernetes/helm_releases_screen.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "features/kubernetes/helm_history_dialog.h"
#include "features/kubernetes/helm_review_dialog.h"
#include "models/json_read.h"
#include "models/kubernetes.h"
#include "platform/plugin_registry.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/column_scroll_area.h"
#include "widgets/confirm_dialog.h"
#include "widgets/list_row.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace helm_releases_screen {
namespace {

// The host's open panel; fails when the host registered none.
std::shared_ptr<FilePanels> openPanel()
{
    std::shared_ptr<FilePanels> panels = PluginRegistry::instance().filePanels();
    if (!panels)
        throw std::runtime_error("No open panel is available.");
    return panels;
}

QStringList chartExtensions()
{
    return {QStringLiteral("tgz")};
}

} // namespace
} // namespace helm_releases_screen

HelmReleasesScreen::HelmReleasesScreen(ApiClient* client, QString clusterId, QString clusterName,
    QStringList namespaces, QString startingNamespace, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , clusterId_(std::move(clusterId))
    , clusterName_(std::move(clusterName))
    , namespace_(std::move(startingNamespace))
    , isAdmin_(isAdmin)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* appBar = new AppBar(this, clusterName_ + QStringLiteral(" · Helm"), true);
    QToolButton* refreshButton = appBar->addIconAction(AppIcons::Ref("refresh"), QStringLiteral("Refresh"));
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    connect(refreshButton, &QToolButton::clicked, this, &HelmReleasesScreen::refresh);
    if (isAdmin_) {
        QToolButton* installButton = appBar->addIconAction(AppIcons::Ref("add"), QStringLiteral("Install or upgrade"));
        installButton->setObjectName(QStringLiteral("installButton"));
        connect(installButton, &QToolButton::clicked, this, [this] { install(); });
    }
    layout->addWidget(appBar);
    // WidgetWithChildrenShortcut makes the refresh key fire only while focus is inside this
    // screen.
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &HelmReleasesScreen::refresh);

    // A starting namespace the cluster did not list is still offered, so the choice always shows it.
    if (!namespace_.isEmpty() && !namespaces.contains(namespace_))
        namespaces.append(namespace_);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setContentsMargins(16, 12, 16, 4);
    namespaceChoice_ = new QComboBox(this);
    namespaceChoice_->setObjectName(QStringLiteral("namespaceChoice"));
    namespaceChoice_->setToolTip(QStringLiteral("Namespace"));
    namespaceChoice_->setMinimumWidth(220);
    namespaceChoice_->addItems(namespaces);
    // A non-empty namespace_ is now in the list, so indexOf finds it; an empty starting namespace
    // that is not listed gives -1, and then no item is current.
    namespaceChoice_->setCurrentIndex(int(namespaces.indexOf(namespace_)));
    // activated is emitted only on a user's choice, not by the setCurrentIndex above, so building
    // the choice triggers no extra load.
    connect(namespaceChoice_, &QComboBox::activated, this, &HelmReleasesScreen::chooseNamespace);
    choiceRow->addWidget(namespaceChoice_);
    choiceRow->addStretch(1);
    layout->addLayout(choiceRow);

    body_ = new QStackedWidget(this);
    message_ = AppText::label(QString(), AppText::bodyMedium().withColor(c.onSurfaceVariant), body_);
    message_->setObjectName(QStringLiteral("releasesMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setContentsMargins(24, 24, 24, 24);
    QScrollArea* scroll = columnScrollArea(body_);
    list_ = new QWidget(scroll);
    list_->setObjectName(QStringLiteral("releaseList"));
    rowsLayout_ = new QVBoxLayout(list_);
    rowsLayout_->setContentsMargins(0, 8, 0, 24);
    rowsLayout_->setSpacing(0);
    // The stretch stays last: rows are inserted before it by index, which keeps them at the top
    // and in order.
    rowsLayout_->addStretch(1);
    scroll->setWidget(list_);
    // message_ is added first and the scroll area second, so index 1, which showReleases selects,
    // is the list.
    body_->addWidget(message_);
    body_->addWidget(scroll);
    layout->addWidget(body_, 1);

    // The message page stays up until the first answer replaces it, either with rows or with the
    // error's text.
    showMessage(QStringLiteral("Loading releases…"));
    refresh();
}

QList<QWidget*> HelmReleasesScreen::rows() const
{
    QList<QWidget*> out;
    // Only direct children named releaseRow count, so widgets inside a row, such as its menu
    // button, are not returned.
    for (QWidget* w : list_->findChildren<QWidget*>(QStringLiteral("releaseRow"), Qt::FindDirectChildrenOnly))
        out.append(w);
    return out;
}

QString HelmReleasesScreen::message() const
{
    return body_->currentWidget() == message_ ? message_->text() : QString();
}

void HelmReleasesScreen::refresh()
{
    load();
}

QCoro::Task<void> HelmReleasesScreen::load()
{
    // On success the rows are rebuilt from the answer; on failure the error's text replaces them
    // on the message page.
    auto run = runLoad(
        slot_, this, client_->kubernetesHelmReleases(clusterId_, namespace_),
        [this](QList<Json> releases) { showReleases(releases); },
        [this](std::exception_ptr error) { showMessage(errorText(error)); });
    co_await run;
}

void HelmReleasesScreen::chooseNamespace(int index)
{
    const QString chosen = namespaceChoice_->itemText(index);
    // Index -1 gives an empty chosen and is ignored, and choosing the current namespace again
    // reloads nothing.
    if (index < 0 || chosen == namespace_)
        return;
    // namespace_ changes before refresh because load reads it when building the request.
    namespace_ = chosen;
    // The rows of the namespace left behind would act on the new one: don't keep them on screen.
    showMessage(QStringLiteral("Loading releases…"));
    refresh();
}

void HelmReleasesScreen::showMessage(const QString& text)
{
    // Resetting releaseNames_ marks the names as unknown, which apply then treats as a possible
    // upgrade.
    releaseNames_.reset();
    for (QWidget* row : rows())
        delete row;
    message_->setText(text);
    body_->setCurrentWidget(message_);
}

void HelmReleasesScreen::showReleases(const QList<Json>& releases)
{
    if (releases.isEmpty()) {
        showMessage(QStringLiteral("No Helm releases in this namespace."));
        // showMessage has just reset releaseNames_, so the empty list is set after it: an empty
        // namespace is known to hold no releases.
        releaseNames_ = QStringList();
        return;
    }
    // Old rows are deleted before new ones are inserted, and deleting a widget also takes it out
    // of rowsLayout_.
    for (QWidget* row : rows())
        delete row;
    releaseNames_ = QStringList();
    for (const Json& release : releases)
        releaseNames_->append(plainText(release, "name"));
    const ColorScheme& c = AppTheme::current().colors;
    int at = 0;
    for (const Json& release : releases) {
        auto* row = new ListRow(plainText(release, "name"), list_);
        row->setObjectName(QStringLiteral("releaseRow"));
        row->setMinimumHeight(64);
        row->addLine(plainText(release, "chart") + QLatin1Char(' ') + plainText(release, "chartVersion")
            + QStringLiteral(" · ") + plainText(release, "status") + QStringLiteral(" · revision ")
            + plainText(release, "revision"));
        if (isAdmin_) {
            auto* menuButton = new QToolButton(row);
            menuButton->setObjectName(QStringLiteral("releaseMenu"));
            menuButton->setIcon(AppIcons::icon(AppIcons::Ref("more_vert"), c.onSurfaceVariant));
            menuButton->setIconSize(QSize(AppBar::iconSize, AppBar::iconSize));
            menuButton->setToolTip(QStringLiteral("Release actions"));
            menuButton->setAccessibleName(QStringLiteral("Release actions"));
            menuButton->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(menuButton);
            connect(menu->addAction(QStringLiteral("History and rollback")), &QAction::triggered, this,
                [this, release] { history(release); });
            connect(menu->addAction(QStringLiteral("Uninstall")), &QAction::triggered, this,
                [this, release] { uninstall(release); });
            menuButton->setMenu(menu);
            row->addTrailing(menuButton);
        }
        // at counts up from 0, so rows land in the answer's order above the trailing stretch.
        rowsLayout_->insertWidget(at++, row);
    }
    body_->setCurrentIndex(1);
}

QCoro::Task<void> HelmReleasesScreen::uninstall(Json release)
{
    QPointer<HelmReleasesScreen> guard(this);
    const QString name = plainText(release, "name");
    // name and ns are taken before any wait, so a namespace change while the confirm is open still
    // uninstalls from the namespace that was shown.
    const QString ns = namespace_;
    try {
        auto* confirm = new ConfirmDialog(QStringLiteral("Uninstall Helm release?"),
            QStringLiteral("Uninstall ") + name + QStringLiteral(" from ") + ns
                + QStringLiteral("? Chart resources may be removed."),
            QStringLiteral("Uninstall"), FootAction::Irreversible, this);
        confirm->setAttribute(Qt::WA_DeleteOnClose);
        const int answer = co_await showDialog(confirm);
        // guard becomes null if the page was deleted while the dialog was open; then nothing is
        // sent and this is not touched again.
        if (!guard || answer != QDialog::Accepted)
            co_return;
        co_await client_->uninstallKubernetesHelm(clusterId_, ns, name);
        if (guard)
            refresh();
    } catch (...) {
        if (guard)
            SnackBar::show(this, errorText(std::current_exception()));
    }
}

QCoro::Task<void> HelmReleasesScreen::history(Json release)
{
    QPointer<HelmReleasesScreen> guard(this);
    const QString name = plainText(release, "name");
    const QString ns = namespace_;
    // The raw value is passed so that the dialog compares it, as Json and whatever its type, with
    // each entry's raw "revision".
    const Json currentRevision = jr::raw(release, "revision");
    try {
        const QList<Json> entries = co_await client_->kubernetesHelmHistory(clusterId_, ns, name);
        if (!guard)
            co_return;
        // The dialog is held by QPointer and not deleted on close, so chosen() can still be read
        // after showDialog returns; deleteLater follows once it has been read.
        QPointer<HelmHistoryDialog> dialog = new HelmHistoryDialog(name, entries, currentRevision, this);
        const int answer = co_await showDialog(dialog);
        // The dialog is a child of the page, so a page deleted meanwhile takes the dialog with it
        // and the coroutine ends here.
        if (!guard || !dialog)
            co_return;
        const std::optional<Json> chosen = dialog->chosen();
        dialog->deleteLater();
        if (answer != QDialog::Accepted || !chosen)
            co_return;
        // The revision goes back as an integer; an entry holding anything else can't be rolled back to.
        const qint64 revision = jr::reqStrictInt(*chosen, "revision");
        auto* confirm = new ConfirmDialog(QStringLiteral("Roll back Helm release?"),
            QStringLiteral("Restore ") + name + QStringLiteral(" to revision ") + QString::number(revision)
                + QStringLiteral(" in ") + ns + QStringLiteral("?"),
            QStringLiteral("Roll back"), FootAction::Irreversible, this);
        confirm->setAttribute(Qt::WA_DeleteOnClose);
        const int confirmed = co_await showDialog(confirm);
        if (!guard || confirmed != QDialog::Accepted)
            co_return;
        co_await client_->rollbackKubernetesHelm(clusterId_, ns, name, revision);
        if (guard)
            refresh();
    } catch (...) {
        // Failures from the history fetch, from reqStrictInt and from the rollback all end here.
        if (guard)
            SnackBar::show(this, errorText(std::current_exception()));
    }
}

QCoro::Task<void> HelmReleasesScreen::install()
{
    // The dialog is parented to the window, not the page, and the install callback holds the page
    // only through a QPointer, so apply can find out when the page is gone.
    auto* dialog = new HelmInstallDialog(
        [page = QPointer<HelmReleasesScreen>(this)](QPointer<HelmInstallDialog> form,
            HelmInstallDialog::Inputs inputs) { return apply(page, std::move(form), std::move(inputs)); },
        window());
    const QPointer<HelmInstallDialog> handle(dialog);
    // The page is the connection's context, so once the page is deleted the chart button no longer
    // opens the picker.
    connect(dialog->chartButton(), &QPushButton::clicked, this, [this, handle] { chooseChart(handle); });
    // The dialog closes after a successful install, which reloads the list itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await showDialog(dialog);
}

QCoro::Task<void> HelmReleasesScreen::chooseChart(QPointer<HelmInstallDialog> dialog)
{
    QPointer<HelmReleasesScreen> guard(this);
    try {
        const std::shared_ptr<FilePanels> panels = helm_releases_screen::openPanel();
        auto open = openFileNearLast(panels, helm_releases_screen::chartExtensions());
        std::optional<PickedFile> picked = co_await std::move(open);
        // A cancelled pick, a closed dialog or a deleted page leaves the chosen chart as it was.
        if (guard && dialog && picked)
            dialog->setChart(std::move(*picked));
    } catch (...) {
        // This is also reached when no open panel is registered: openPanel's runtime_error shows
        // in a snack bar.
        if (guard)
            SnackBar::show(this, errorText(std::current_exception()));
    }
}

QCoro::Task<FormDialog::Reply> HelmReleasesScreen::apply(
    QPointer<HelmReleasesScreen> page, QPointer<HelmInstallDialog> dialog, HelmInstallDialog::Inputs inputs)
{
    // The page may be gone after any wait: what it holds is copied first.
    if (!page)
        co_return FormDialog::Reply::keepOpen();
    ApiClient* client = page->client_;
    const QString clusterId = page->clusterId_;
    const QString ns = page->namespace_;
    // The release name is trimmed here and in the upgrade test, so " web " and "web" name the same
    // release; the same request object is sent for the dry run and for the install.
    const Json request = k8s::chartRequest(ns, inputs.releaseName.trimmed(), inputs.chart.bytes, inputs.values);
    auto dryRun = client->applyKubernetesHelmChart(clusterId, request, true);
    const Json answer = co_await dryRun;
    if (!page || !dialog || !dialog->isVisible())
        co_return FormDialog::Reply::keepOpen();
    const QString text = plainText(answer, "name") + QStringLiteral(" · ") + plainText(answer, "chart")
        + QLatin1Char(' ') + plainText(answer, "chartVersion") + QStringLiteral("\nNamespace: ") + ns
        + QStringLiteral("\nChart: ") + inputs.chart.name + QStringLiteral("\n\nHelm server dry-run passed.");
    // A release of that name upgrades; without a list of the namespace's releases it may.
    const bool upgrade
        = !page->releaseNames_ || page->namespace_ != ns || page->releaseNames_->contains(inputs.releaseName.trimmed());
    // e.g. with releaseNames_ {"web", "db"}, "web" reviews as an upgrade and "cache" as a new
    // install; if the page has moved to another namespace since ns was read, or its names are
    // unknown, the review says upgrade.
    auto* confirm = new HelmReviewDialog(text, upgrade, dialog);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    auto reviewed = showDialog(confirm);
    const int applied = co_await std::move(reviewed);
    // A rejected review returns keepOpen, so the form stays with its inputs and can be reviewed
    // again.
    if (!page || !dialog || applied != QDialog::Accepted)
        co_return FormDialog::Reply::keepOpen();
    // The install is not left to land unseen behind a closed dialog.
    const DialogHold installing(dialog);
    auto install = client->applyKubernetesHelmChart(clusterId, request, false);
    co_await install;
    // This refreshes the namespace the page shows now, which may differ from ns.
    if (page)
        page->refresh();
    co_return FormDialog::Reply{};
}
