/*
 * Gathers optional settings for deploying a Compose file: environment, change request, notes,
 * rollback plan, update strategy and auto-rollback, plus a Git ref and an auto-deploy box for
 * files tied to a repository, and the env variables in an editor. Saved variable groups load in
 * the background; when any exist, a picker appears, and choosing one replaces the editor with one
 * filled from that group. Both buttons accept the dialog: Skip stores a default DeploySetup in
 * result_, and Continue stores currentSetup's snapshot of the fields.
 */
#include "features/compose/env_var_setup_dialog.h"

#include "api/compose_api.h"
#include "api/run_detached.h"
#include "features/compose/deploy_environments.h"
#include "features/compose/env_variable_editor.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/column_scroll_area.h"
#include "widgets/dialog_foot.h"
#include "widgets/plain_text.h"
#include "widgets/server_picker.h"
#include "widgets/show_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace env_var_setup_dialog {
namespace {

// Width of the field column; the scroll area adds 16 px to it.
constexpr int columnWidth = 460;

// A plain text field of about `lines` lines whose Tab moves on.
QPlainTextEdit* shortText(int lines, const QString& hint, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setTabChangesFocus(true);
    edit->setPlaceholderText(hint);
    const QFontMetrics fm(edit->font());
    // The height is lines times the line spacing plus 18 px; for example, a 17 px spacing and 2
    // lines give 52 px.
    edit->setFixedHeight(fm.lineSpacing() * lines + 18);
    return edit;
}

} // namespace
} // namespace env_var_setup_dialog

EnvVarSetupDialog::EnvVarSetupDialog(ApiClient* client, ComposeFile file, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , file_(std::move(file))
{
    using namespace env_var_setup_dialog;
    setWindowTitle(QStringLiteral("Deployment setup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(AppText::label(QStringLiteral("Deployment setup"), AppText::headlineSmall(), this));

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    environment_ = new QComboBox(content);
    environment_->setPlaceholderText(QStringLiteral("None"));
    for (const auto& [value, label] : deployEnvironments())
        environment_->addItem(label, value);
    // No item is selected, so the placeholder "None" shows and currentSetup leaves the environment
    // unset.
    environment_->setCurrentIndex(-1);
    col->addWidget(ServerPicker::labelled(QStringLiteral("Environment (optional)"), environment_, content));

    changeRequest_ = new QLineEdit(content);
    changeRequest_->setPlaceholderText(QStringLiteral("e.g. JIRA-1234"));
    col->addWidget(
        ServerPicker::labelled(QStringLiteral("Change request reference (optional)"), changeRequest_, content));

    notes_ = shortText(2, QString(), content);
    col->addWidget(ServerPicker::labelled(QStringLiteral("Deployment notes (optional)"), notes_, content));

    rollbackPlan_ = shortText(2, QStringLiteral("Required by some environments"), content);
    col->addWidget(ServerPicker::labelled(QStringLiteral("Rollback plan (optional)"), rollbackPlan_, content));

    strategy_ = new QComboBox(content);
    strategy_->addItem(QStringLiteral("Recreate — replace everything at once"), QStringLiteral("recreate"));
    strategy_->addItem(QStringLiteral("Rolling — one container at a time, auto-rollback"), QStringLiteral("rolling"));
    col->addWidget(ServerPicker::labelled(QStringLiteral("Update strategy for redeploys"), strategy_, content));

    autoRollback_ = new QCheckBox(QStringLiteral("Roll back automatically if unhealthy"), content);
    col->addWidget(autoRollback_);

    // Only files with a Git repository get these two fields; currentSetup checks both pointers
    // before reading them.
    if (file_.gitRepositoryId) {
        gitRef_ = new QLineEdit(content);
        // The placeholder shows the file's own ref, so the user sees which ref an empty field
        // stands for.
        gitRef_->setPlaceholderText(QStringLiteral("Empty = ") + file_.gitRef);
        col->addWidget(
            ServerPicker::labelled(QStringLiteral("Git branch or tag to deploy (optional)"), gitRef_, content));
        autoDeploy_ = new QCheckBox(QStringLiteral("Redeploy automatically on Git push"), content);
        col->addWidget(autoDeploy_);
    }

    groupRow_ = new QWidget(content);
    groupLayout_ = new QVBoxLayout(groupRow_);
    groupLayout_->setContentsMargins(0, 0, 0, 0);
    // The group row stays hidden until offerGroups receives at least one group.
    groupRow_->hide();
    col->addWidget(groupRow_);

    // The editor gets its own layout so that loadGroup can swap it in place.
    editorSlot_ = new QVBoxLayout;
    editorSlot_->setContentsMargins(0, 0, 0, 0);
    editor_ = new EnvVariableEditor({}, content);
    editorSlot_->addWidget(editor_);
    col->addLayout(editorSlot_);
    col->addStretch(1);

    auto* scroll = columnScrollArea(this, content);
    // The column fills the area: the fields end where the buttons do, and a scroll bar, when one
    // shows, takes their last 16 px.
    scroll->setFixedWidth(columnWidth + 16);
    // The minimum height is the content's hint plus 120, capped at 480; a 300 px hint gives 420,
    // and a 400 px hint gives 480.
    scroll->setMinimumHeight(std::min(content->sizeHint().height() + 120, 480));
    layout->addWidget(scroll, 1);

    const DialogFoot foot = dialogFoot(this, QStringLiteral("Skip"), QStringLiteral("Continue"));
    layout->addLayout(foot.row);
    connect(foot.dismiss, &QPushButton::clicked, this, [this] {
        // Skip also accepts, so an accepted dialog does not by itself mean the fields were used.
        result_ = DeploySetup{};
        accept();
    });
    connect(foot.confirm, &QPushButton::clicked, this, [this] {
        result_ = currentSetup();
        accept();
    });

    runDetached(loadGroups());
}

QCoro::Task<void> EnvVarSetupDialog::loadGroups()
{
    // Without groups the loader is simply not offered.
    auto run = runLoad(
        groupsLoad_, this, client_->listEnvVarGroups(), [this](QList<EnvVarGroup> groups) { offerGroups(groups); },
        [](std::exception_ptr) {});
    co_await std::move(run);
}

void EnvVarSetupDialog::offerGroups(const QList<EnvVarGroup>& groups)
{
    // An empty list leaves the group row hidden.
    if (groups.isEmpty())
        return;
    groups_ = groups;
    groupBox_ = new QComboBox(groupRow_);
    groupBox_->setPlaceholderText(QStringLiteral("Choose a group"));
    for (const EnvVarGroup& g : groups_)
        groupBox_->addItem(plainMenuText(g.name + QStringLiteral(" (") + g.environment + QLatin1Char(')')));
    groupBox_->setCurrentIndex(-1);
    connect(groupBox_, &QComboBox::activated, this, [this](int i) {
        // Indexes are checked against groups_ before use; -1 and any index past the end are
        // ignored.
        if (i >= 0 && i < groups_.size())
            loadGroup(groups_.at(i));
    });
    groupLayout_->addWidget(
        ServerPicker::labelled(QStringLiteral("Load env vars from a saved group (optional)"), groupBox_, groupRow_));
    groupRow_->show();
    // The list arrives after the dialog opened at its first content's height.
    growDialogToContent(this);
}

void EnvVarSetupDialog::loadGroup(const EnvVarGroup& group)
{
    // Loading a group builds a new editor, so any variables typed into the old one are discarded.
    auto* fresh = new EnvVariableEditor(group.variables, editor_->parentWidget());
    // replaceWidget keeps the editor's position in its slot, above the stretch.
    editorSlot_->replaceWidget(editor_, fresh);
    editor_->hide();
    // The old editor is hidden at once and deleted later from the event loop.
    editor_->deleteLater();
    editor_ = fresh;
    growDialogToContent(this);
}

DeploySetup EnvVarSetupDialog::currentSetup() const
{
    DeploySetup setup;
    for (const EnvVariable& v : editor_->currentVariables())
        setup.env.insert(v.key, v.defaultValue);
    DeploymentMetadata& m = setup.metadata;
    if (environment_->currentIndex() >= 0)
        m.environment = environment_->currentData().toString();
    m.changeRequest = changeRequest_->text().trimmed();
    m.notes = notes_->toPlainText().trimmed();
    m.rollbackPlan = rollbackPlan_->toPlainText().trimmed();
    m.autoRollback = autoRollback_->isChecked();
    // The strategy box always has a selection, which starts at "recreate", the first item.
    m.updateStrategy = strategy_->currentData().toString();
    m.gitRef = gitRef_ ? gitRef_->text().trimmed() : QString();
    // This is false whenever the file has no Git repository and the box was never made.
    m.autoDeploy = autoDeploy_ && autoDeploy_->isChecked();
    return setup;
}
