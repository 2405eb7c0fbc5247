/*
 * Shows the groups in a stacked widget with three pages: a spinner, an error message and the list.
 * load fetches every group into groups_, and showGroups filters them by the checked environment
 * chip into shown_ and the row model, so list row indexes address shown_. Create, edit and delete
 * each run as a detached coroutine behind a dialog and reload the list when they succeed. The
 * floating button is not in any layout; resizeEvent keeps it in the bottom-right corner.
 */
#include "features/compose/env_var_groups_screen.h"

#include "api/api_exception.h"
#include "api/compose_api.h"
#include "api/run_detached.h"
#include "features/compose/dense_row_list.h"
#include "features/compose/deploy_environments.h"
#include "features/compose/env_var_group_dialog.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/page_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

EnvVarGroupsScreen::EnvVarGroupsScreen(ApiClient* client, QWidget* parent)
    : QWidget(parent)
    , client_(client)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    body_ = new QStackedWidget(this);
    layout->addWidget(body_);

    spinnerPage_ = new QWidget(body_);
    auto* sl = new QVBoxLayout(spinnerPage_);
    sl->addWidget(new ProgressSpinner(36, spinnerPage_), 0, Qt::AlignCenter);
    body_->addWidget(spinnerPage_);

    message_ = AppText::label(QString(), AppText::bodyMedium().withColor(c.onSurfaceVariant), body_);
    message_->setObjectName(QStringLiteral("groupsError"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body_->addWidget(message_);

    listPage_ = new QWidget(body_);
    auto* ll = new QVBoxLayout(listPage_);
    // Room under the last row for the floating button.
    ll->setContentsMargins(0, 12, 0, 72);
    ll->setSpacing(8);
    auto* chipBox = new QWidget(listPage_);
    auto* flow = new FlowLayout(chipBox, 8, 8);
    flow->setContentsMargins(16, 0, 16, 0);
    chips_ = new QButtonGroup(this);
    chips_->setExclusive(true);
    // The "All" entry carries no value, which means no filter; the environment chips follow in the
    // order deployEnvironments gives.
    QList<std::pair<std::optional<QString>, QString>> entries{{std::nullopt, QStringLiteral("All")}};
    for (const auto& [value, label] : deployEnvironments())
        entries.append({value, label});
    for (const auto& [value, label] : entries) {
        auto* chip = new QPushButton(label, chipBox);
        AppTheme::setRole(chip, "chip");
        chip->setCheckable(true);
        // Only "All" starts checked, matching filter_, which starts empty.
        chip->setChecked(!value);
        chip->setCursor(Qt::PointingHandCursor);
        chips_->addButton(chip);
        flow->addWidget(chip);
        // A plain local copy is taken so the lambda captures its own value.
        const std::optional<QString> v = value;
        connect(chip, &QPushButton::clicked, this, [this, v, chip] {
            chip->setChecked(true);
            setFilter(v);
        });
    }
    ll->addWidget(chipBox);
    none_ = AppText::label(QStringLiteral("No environment variable groups yet."),
        AppText::bodyMedium().withColor(c.onSurfaceVariant), listPage_);
    none_->setAlignment(Qt::AlignCenter);
    ll->addWidget(none_, 1);
    model_ = new DenseRowModel(this);
    list_ = new DenseRowList(model_, listPage_);
    list_->setObjectName(QStringLiteral("groupList"));
    list_->setAccessibleName(QStringLiteral("Environment variable groups"));
    ll->addWidget(list_, 1);
    body_->addWidget(listPage_);
    connect(list_, &DenseRowList::rowActivated, this, [this](int row) {
        // Row numbers refer to the filtered shown_, not groups_, and rows past its end are
        // ignored.
        if (row < shown_.size())
            openEdit(shown_.at(row));
    });
    connect(list_, &DenseRowList::actionTriggered, this, [this](int row, const QString& key, const QPoint&) {
        // Delete is the only row action; any other key does nothing.
        if (row < shown_.size() && key == QLatin1String("delete"))
            deleteGroup(shown_.at(row));
    });

    // The extended floating action button.
    fab_ = new QPushButton(
        AppIcons::icon(AppIcons::Ref("add"), c.onPrimary), QStringLiteral("New variable group"), this);
    AppTheme::setRole(fab_, "filled");
    fab_->setIconSize({20, 20});
    fab_->setMinimumHeight(48);
    fab_->setCursor(Qt::PointingHandCursor);
    fab_->adjustSize();
    connect(fab_, &QPushButton::clicked, this, &EnvVarGroupsScreen::openCreate);
    // The button is a direct child of the screen, outside the stacked pages, so it is raised to
    // draw over them.
    fab_->raise();

    // Loading starts as soon as the screen is built, behind the spinner page.
    refresh();
}

QColor EnvVarGroupsScreen::environmentColor(const QString& environment)
{
    const ColorScheme& c = AppTheme::current().colors;
    // Matching is exact and case-sensitive, so "Production" falls through to the outline colour.
    if (environment == QLatin1String("production"))
        return c.error;
    if (environment == QLatin1String("staging"))
        return QColor::fromRgba(0xFFE0A93B);
    if (environment == QLatin1String("test"))
        return QColor::fromRgba(0xFF5A9BE6);
    return c.outline;
}

QAbstractButton* EnvVarGroupsScreen::chip(const QString& label) const
{
    // Returns the first chip whose text equals the label, or null when none does.
    for (QAbstractButton* b : chips_->buttons())
        if (b->text() == label)
            return b;
    return nullptr;
}

void EnvVarGroupsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fab_->adjustSize();
    // The button keeps a 16 px margin from the right and bottom edges; for example, an 800 px wide
    // screen and a 200 px button give x = 584.
    fab_->move(width() - fab_->width() - 16, height() - fab_->height() - 16);
    fab_->raise();
}

void EnvVarGroupsScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> EnvVarGroupsScreen::load()
{
    // The spinner covers the page on every reload, including those after an edit or delete.
    body_->setCurrentWidget(spinnerPage_);
    auto run = runLoad(
        slot_, this, client_->listEnvVarGroups(),
        [this](QList<EnvVarGroup> groups) {
            groups_ = std::move(groups);
            showGroups();
            body_->setCurrentWidget(listPage_);
        },
        [this](std::exception_ptr failure) {
            // On failure groups_ keeps its previous contents; only the message page is shown.
            message_->setText(QStringLiteral("Failed to load: ") + errorText(failure));
            body_->setCurrentWidget(message_);
        });
    co_await std::move(run);
}

void EnvVarGroupsScreen::setFilter(const std::optional<QString>& environment)
{
    filter_ = environment;
    // Changing the filter re-filters the groups already loaded and sends no request.
    showGroups();
}

void EnvVarGroupsScreen::showGroups()
{
    shown_.clear();
    QList<DenseRow> rows;
    const QColor deleteTint = AppTheme::current().colors.onSurfaceVariant;
    for (const EnvVarGroup& g : groups_) {
        // Example: with filter "staging", a "production" group is skipped and gets no row or entry
        // in shown_.
        if (filter_ && g.environment != *filter_)
            continue;
        shown_.append(g);
        rows.append(DenseRow{.icon = {},
            .leadingColor = environmentColor(g.environment),
            .title = g.name,
            .subtitle = deployEnvironmentLabel(g.environment) + QStringLiteral(" • ")
                + QString::number(g.variables.size()) + QStringLiteral(" variable(s)"),
            .actions
            = {TableAction{QStringLiteral("delete"), AppIcons::Ref("delete"), QStringLiteral("Delete"), deleteTint}}});
    }
    model_->setRows(rows);
    // The "No environment variable groups yet." label also shows when groups exist but none match
    // the filter.
    none_->setVisible(shown_.isEmpty());
    list_->setVisible(!shown_.isEmpty());
}

void EnvVarGroupsScreen::openCreate()
{
    runDetached(runEdit(std::nullopt));
}

void EnvVarGroupsScreen::openEdit(const EnvVarGroup& group)
{
    runDetached(runEdit(group));
}

void EnvVarGroupsScreen::deleteGroup(const EnvVarGroup& group)
{
    runDetached(runDelete(group));
}

QCoro::Task<void> EnvVarGroupsScreen::runEdit(std::optional<EnvVarGroup> group)
{
    // The screen can be destroyed while the dialog is open, so the guard is checked after the
    // await.
    QPointer<EnvVarGroupsScreen> guard(this);
    auto* dialog = new EnvVarGroupDialog(client_, std::move(group), this);
    // The dialog deletes itself when closed, so nothing here frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto task = showDialog(dialog);
    const int result = co_await std::move(task);
    // A cancelled dialog leaves the list as it is, and only an accepted one reloads.
    if (guard && result == QDialog::Accepted)
        refresh();
}

QCoro::Task<void> EnvVarGroupsScreen::runDelete(EnvVarGroup group)
{
    auto* confirm = new ConfirmDialog(QStringLiteral("Delete \"") + group.name + QStringLiteral("\"?"),
        QStringLiteral("This cannot be undone."), QStringLiteral("Delete"), FootAction::Destroys, this);
    // The client and id are copied so the lambda depends on neither this nor the group argument.
    ApiClient* client = client_;
    const QString id = group.id;
    auto change = runConfirmedPageChange(
        this, confirm, [client, id] { return client->deleteEnvVarGroup(id); }, QStringLiteral("Failed to delete: "));
    // Only a true result from the confirmed change triggers a reload.
    if (co_await std::move(change))
        refresh();
}
