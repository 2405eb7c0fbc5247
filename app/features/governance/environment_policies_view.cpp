/*
 * Lists each environment's deployment policy as a card and edits a policy in a dialog.
 * EnvironmentPoliciesView loads the policies through its LoadStack and rebuilds the scroll area's
 * contents with one card per policy; when manage is set, each card also gets an edit button. The
 * button opens a PolicyDialog on that card's policy. The dialog holds checkboxes plus one
 * WindowEditor per WindowDraft it owns, builds an EnvironmentPolicy from them in edited() and
 * sends it on Save. An accepted dialog makes the view reload, so the cards show the policies as
 * the server now returns them.
 */
#include "features/governance/environment_policies_view.h"

#include "api/api_exception.h"
#include "api/governance_api.h"
#include "api/run_detached.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/column_scroll_area.h"
#include "widgets/dialog_foot.h"
#include "widgets/flow_layout.h"
#include "widgets/load_stack.h"
#include "widgets/reveal.h"
#include "widgets/show_dialog.h"
#include "widgets/status_tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace environment_policies_view {
namespace {

QString capitalized(const QString& name)
{
    // Only the first character is upper-cased, so "staging" gives "Staging". An empty name is
    // returned unchanged.
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

QLabel* chip(const QString& text, QWidget* parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    QLabel* label = AppText::label(text, AppText::labelMedium().withColor(c.onSurfaceVariant), parent);
    label->setObjectName(QStringLiteral("ruleChip"));
    // The selector names the object, so the border rule applies to this chip label only.
    label->setStyleSheet(QStringLiteral("#ruleChip { border: 1px solid %1; border-radius: 6px; padding: 2px 8px; }")
                             .arg(c.outlineVariant.name()));
    return label;
}

QLabel* muted(const QString& text, const TextStyle& style, QWidget* parent)
{
    QLabel* label = AppText::label(text, style.withColor(AppTheme::current().colors.onSurfaceVariant), parent);
    label->setWordWrap(true);
    return label;
}

// A switch with its explanation under it (when there is one).
QWidget* switchRow(QCheckBox* box, const QString& explanation, int indent, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    // The indent shifts the whole row; the self-approval switch uses it to sit 28 pixels under
    // "Require approval".
    column->setContentsMargins(indent, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(box);
    if (!explanation.isEmpty()) {
        QLabel* text = muted(explanation, AppText::bodySmall(), row);
        // The explanation starts 28 pixels in from the checkbox's left edge.
        text->setContentsMargins(28, 0, 0, 0);
        column->addWidget(text);
    }
    return row;
}

} // namespace
} // namespace environment_policies_view

// ---- PolicyDialog

QString PolicyDialog::titleFor(const QString& environment)
{
    // For example, "production" gives "Production policy". The result is used for both the window
    // title and the heading.
    return environment_policies_view::capitalized(environment) + QStringLiteral(" policy");
}

PolicyDialog::PolicyDialog(ApiClient* client, EnvironmentPolicy policy, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , policy_(std::move(policy))
{
    using namespace environment_policies_view;
    setWindowTitle(titleFor(policy_.environment));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    QLabel* heading = AppText::label(titleFor(policy_.environment), AppText::headlineSmall(), this);
    layout->addWidget(heading);

    auto* scroll = columnScrollArea(this);
    // 560 wide and a scroll bar. It asks for that width in any window: the window narrows it while it
    // leaves less, and gives it back as it grows.
    const int scrollWidth = 560 + 16;
    // Created without a parent; setWidget below hands it to the scroll area.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(4);

    requireApproval_ = new QCheckBox(QStringLiteral("Require approval"), content);
    requireApproval_->setChecked(policy_.requireApproval);
    column->addWidget(switchRow(requireApproval_,
        QStringLiteral("Deploys, redeploys, rollbacks, and scaling wait for an admin to approve."), 0, content));
    allowSelfApproval_ = new QCheckBox(QStringLiteral("Requesters may approve their own changes"), content);
    allowSelfApproval_->setChecked(policy_.allowSelfApproval);
    selfApprovalRow_ = switchRow(allowSelfApproval_, QString(), 28, content);
    // Hidden while approval is off; its value is still sent.
    selfApprovalRow_->setVisible(policy_.requireApproval);
    // Toggling approval only shows or hides the self-approval row. The self-approval box keeps its
    // checked state either way.
    connect(requireApproval_, &QCheckBox::toggled, selfApprovalRow_, &QWidget::setVisible);
    column->addWidget(selfApprovalRow_);
    requireChangeRequest_ = new QCheckBox(QStringLiteral("Require a change request reference"), content);
    requireChangeRequest_->setChecked(policy_.requireChangeRequest);
    column->addWidget(switchRow(requireChangeRequest_, QString(), 0, content));
    requireRollbackPlan_ = new QCheckBox(QStringLiteral("Require a rollback plan"), content);
    requireRollbackPlan_->setChecked(policy_.requireRollbackPlan);
    column->addWidget(switchRow(requireRollbackPlan_, QString(), 0, content));
    enforceWindow_ = new QCheckBox(QStringLiteral("Only allow changes in maintenance windows"), content);
    enforceWindow_->setChecked(policy_.enforceMaintenanceWindow);
    column->addWidget(switchRow(enforceWindow_,
        QStringLiteral("Outside a window, changes can be scheduled for the next one (or run anyway by an admin "
                       "override)."),
        0, content));

    column->addSpacing(8);
    column->addWidget(AppText::label(QStringLiteral("Maintenance windows (UTC)"), AppText::titleSmall(), content));
    editors_ = new QVBoxLayout;
    editors_->setSpacing(8);
    column->addLayout(editors_);
    // windows_ owns the drafts behind unique_ptr, so each draft keeps its address as the vector
    // grows. Editors and removeWindow refer to a draft by that pointer, and edited() reads the
    // drafts.
    for (const MaintenanceWindow& w : policy_.maintenanceWindows) {
        windows_.push_back(std::make_unique<WindowDraft>(WindowDraft::from(w)));
        addEditor(windows_.back().get());
    }
    auto* add = new QPushButton(QStringLiteral("Add window"), content);
    AppTheme::setRole(add, "text");
    add->setIcon(AppIcons::icon(AppIcons::Ref("add"), AppTheme::current().colors.primary));
    // Not auto-default, so Return in the dialog does not press "Add window".
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &PolicyDialog::addWindow);
    column->addWidget(add, 0, Qt::AlignLeft);

    error_ = new QLabel(content);
    error_->setObjectName(QStringLiteral("policyError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1").arg(toneColor(StatusTone::Failed).name()));
    error_->setVisible(false);
    column->addWidget(error_);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // While saving it looks disabled and takes no press, but it keeps the focus where the user pressed.
    save_ = new BusyButton(QStringLiteral("Save"), this);
    save_->setBusyLabel(QStringLiteral("Save"));
    const DialogFoot foot = dialogFoot(this, QStringLiteral("Cancel"), save_);
    cancel_ = foot.dismiss;
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The save runs detached. A second press while it runs is dropped by the saving_ check in
    // save.
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    layout->addLayout(foot.row);
    // As tall as the content, within the window.
    const int chrome = 24 + heading->sizeHint().height() + 12 + 12 + save_->sizeHint().height() + 20;
    const int available = parent ? parent->window()->height() - 48 : 800;
    // Width is 576 plus 48. Height is content plus chrome plus 48, clamped between 320 and the
    // parent window's height less 48 (800 without a parent). For example, content 500 and chrome
    // 120 give 668, which a 600-pixel window cuts to 552.
    resize(scrollWidth + 48, std::clamp(content->sizeHint().height() + chrome + 48, 320, std::max(320, available)));
}

void PolicyDialog::addEditor(WindowDraft* draft)
{
    editors_->addWidget(new WindowEditor(
        draft, [] {}, [this, draft] { removeWindow(draft); }, this));
}

void PolicyDialog::addWindow()
{
    WindowDraft draft;
    // A new window starts with these days and times, and the user edits them in its editor.
    draft.days = {6, 0};
    draft.start = QStringLiteral("02:00");
    draft.end = QStringLiteral("04:00");
    windows_.push_back(std::make_unique<WindowDraft>(draft));
    addEditor(windows_.back().get());
}

void PolicyDialog::removeWindow(WindowDraft* draft)
{
    // Finds the editor by its draft, takes it out of the layout and hides it at once, then
    // schedules its deletion.
    for (WindowEditor* editor : findChildren<WindowEditor*>()) {
        if (editor->draft() != draft)
            continue;
        editors_->removeWidget(editor);
        editor->hide();
        // Its own button is still delivering the click.
        editor->deleteLater();
    }
    // Erasing the unique_ptr frees the draft, so the next edited() no longer includes this window.
    std::erase_if(windows_, [draft](const std::unique_ptr<WindowDraft>& d) { return d.get() == draft; });
}

EnvironmentPolicy PolicyDialog::edited() const
{
    EnvironmentPolicy p;
    // Only the environment is carried over from the loaded policy. The two live-window fields are
    // cleared below, so the sent policy carries only what the dialog edits.
    p.environment = policy_.environment;
    p.requireApproval = requireApproval_->isChecked();
    p.allowSelfApproval = allowSelfApproval_->isChecked();
    p.requireChangeRequest = requireChangeRequest_->isChecked();
    p.requireRollbackPlan = requireRollbackPlan_->isChecked();
    p.enforceMaintenanceWindow = enforceWindow_->isChecked();
    for (const auto& draft : windows_)
        p.maintenanceWindows.append(draft->toWindow());
    p.inMaintenanceWindow = false;
    p.nextWindow.reset();
    return p;
}

QString PolicyDialog::error() const
{
    // Empty while no failure is shown.
    return error_->text();
}

QCoro::Task<void> PolicyDialog::save()
{
    // Return in the dialog runs "Save" also while a save runs.
    if (saving_)
        co_return;
    // Tells after the await whether the dialog was destroyed in the meantime.
    QPointer<PolicyDialog> guard(this);
    setSaving(true);
    error_->clear();
    error_->setVisible(false);
    // Built before the request, so changes made while the save runs are not part of it.
    const EnvironmentPolicy policy = edited();
    std::optional<QString> failure;
    try {
        auto task = client_->updateEnvironmentPolicy(policy);
        co_await std::move(task);
    } catch (const std::exception& e) {
        // The message is kept for after the await, where the guard is checked before anything else
        // touches the dialog.
        failure = errorMessage(e);
    }
    // Gone with its window meanwhile: nothing more to do.
    if (!guard || !isVisible())
        co_return;
    // On success the dialog closes. On failure the message is shown and scrolled into view, and
    // the dialog stays open for another try.
    setSaving(false);
    if (!failure) {
        accept();
        co_return;
    }
    error_->setText(*failure);
    error_->setVisible(true);
    revealInScrollArea(error_);
}

void PolicyDialog::setSaving(bool saving)
{
    saving_ = saving;
    save_->setBusy(saving);
    // A "Cancel" that closed the dialog would not stop the save: the policy would change unseen.
    cancel_->setEnabled(!saving);
    // open_ holds a DialogHold on this dialog only while saving; afterwards an empty one replaces
    // it.
    open_ = saving ? DialogHold(this) : DialogHold();
}

// ---- EnvironmentPoliciesView

QString EnvironmentPoliciesView::statusLine(const EnvironmentPolicy& policy)
{
    // The status line appears only when windows are enforced. It says, in this order, that a
    // window is open now, when the next one starts, or that none is coming.
    if (!policy.enforceMaintenanceWindow)
        return QString();
    if (policy.inMaintenanceWindow)
        return QStringLiteral("Inside a maintenance window now");
    if (policy.nextWindow)
        return QStringLiteral("Next window: ") + formatTimestamp(*policy.nextWindow);
    return QStringLiteral("No upcoming window");
}

QStringList EnvironmentPoliciesView::chipsOf(const EnvironmentPolicy& policy)
{
    const QStringList rules = policy.ruleLabels();
    // A policy with no rule labels still shows one "No restrictions" chip.
    return rules.isEmpty() ? QStringList{QStringLiteral("No restrictions")} : rules;
}

EnvironmentPoliciesView::EnvironmentPoliciesView(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new LoadStack(QStringLiteral("policiesError"), this);
    layout->addWidget(stack_);
    // The scroll area is the stack's content page, and showPolicies swaps the widget inside it.
    scroll_ = columnScrollArea(stack_);
    stack_->addWidget(scroll_);
    refresh();
}

void EnvironmentPoliciesView::refresh()
{
    runDetached(load());
}

QCoro::Task<void> EnvironmentPoliciesView::load()
{
    auto run = stack_->run(
        slot_, this, client_->listEnvironmentPolicies(),
        [this](QList<EnvironmentPolicy> policies) { showPolicies(policies); },
        QStringLiteral("Failed to load policies: "));
    const LoadOutcome outcome = co_await std::move(run);
    // Counts loads that finished, whether they succeeded or failed, but not superseded ones.
    if (outcome != LoadOutcome::Superseded)
        ++loadCount_;
}

void EnvironmentPoliciesView::showPolicies(const QList<EnvironmentPolicy>& policies)
{
    using namespace environment_policies_view;
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    for (const EnvironmentPolicy& policy : policies)
        column->addWidget(card(policy, list));
    if (!manage_)
        column->addWidget(
            muted(QStringLiteral("Only admins can change environment policies."), AppText::bodyMedium(), list));
    column->addStretch(1);
    // takeWidget returns the previous list, which is deleted here together with its cards and edit
    // buttons before the new list replaces it.
    delete scroll_->takeWidget();
    scroll_->setWidget(list);
    stack_->setCurrentWidget(scroll_);
}

QWidget* EnvironmentPoliciesView::card(const EnvironmentPolicy& policy, QWidget* parent)
{
    using namespace environment_policies_view;
    auto* card = new QFrame(parent);
    AppTheme::setRole(card, "card");
    card->setObjectName(QStringLiteral("policyCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 8, 14);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(AppText::label(capitalized(policy.environment), AppText::titleMedium(), card));

    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& text : chipsOf(policy))
        flow->addWidget(chip(text, chips));
    column->addWidget(chips);

    for (const MaintenanceWindow& w : policy.maintenanceWindows)
        column->addWidget(muted(QStringLiteral("Window: ") + w.describe(), AppText::bodyMedium(), card));
    const QString status = statusLine(policy);
    if (!status.isEmpty()) {
        // A window that is open now is shown in the healthy colour; the other states are muted.
        QLabel* line = policy.inMaintenanceWindow
            ? AppText::label(status, AppText::bodyMedium().withColor(toneColor(StatusTone::Healthy)), card)
            : muted(status, AppText::bodyMedium(), card);
        line->setObjectName(QStringLiteral("windowStatus"));
        column->addWidget(line);
    }
    row->addLayout(column, 1);
    if (manage_) {
        QToolButton* edit = AppBar::iconButton(AppIcons::Ref("edit"), QStringLiteral("Edit policy"), card);
        // The policy is captured by value, so the button edits the policy as this load returned
        // it. The call uses this-> because the local edit button shadows the method.
        connect(edit, &QToolButton::clicked, this, [this, policy] { runDetached(this->edit(policy)); });
        row->addWidget(edit, 0, Qt::AlignTop);
    }
    return card;
}

QCoro::Task<void> EnvironmentPoliciesView::edit(EnvironmentPolicy policy)
{
    QPointer<EnvironmentPoliciesView> guard(this);
    // Parented to the view. The QPointer becomes null if the dialog is destroyed while it is
    // shown, so the delete below is skipped when nothing is left.
    QPointer<PolicyDialog> dialog = new PolicyDialog(client_, policy, this);
    auto shown = showDialog(dialog);
    const int result = co_await std::move(shown);
    delete dialog.data();
    // Reloads only if the view still exists and the dialog was accepted, which save does only
    // after the update succeeded.
    if (guard && result == QDialog::Accepted)
        refresh();
}
