/*
 * Builds the deployment page's input dialogs from a few shared form helpers: captioned fields,
 * two-line text boxes, checkboxes with a note, and combo boxes whose item data holds the value to
 * send. A value goes into a combo through selectValue and comes back out through valueOf, so an
 * item added without data reads as no value. pickOption shows a short-lived list dialog and
 * resumes its coroutine with the chosen row. MetadataDialog fills its fields from a Deployment,
 * turns them back into DeploymentMetadata and saves through the ApiClient in FormDialog's request
 * step. PromoteDialog only collects a PromoteRequest and keeps Promote disabled until both a
 * server and an environment are chosen.
 */
#include "features/deployments/deployment_dialogs.h"

#include "api/api_exception.h"
#include "api/deployments_api.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/plain_text.h"
#include "widgets/show_dialog.h"
#include "widgets/status_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace deployment_dialogs {

// A labelled control: the label above it.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent, const QString& helper = {})
{
    // The box takes ownership of the caption, the control and the optional helper, because each is
    // created on it or reparented onto it; callers may pass a control that has no parent yet.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = AppText::label(label, AppText::labelMedium(), box);
    caption->setWordWrap(true);
    column->addWidget(caption);
    control->setParent(box);
    // The control is named after its caption so assistive tools announce the field by that text,
    // since the caption is a separate label widget.
    control->setAccessibleName(label);
    column->addWidget(control);
    if (!helper.isEmpty()) {
        auto* help = AppText::label(helper, AppText::bodySmall(), box);
        help->setWordWrap(true);
        column->addWidget(help);
    }
    return box;
}

QLineEdit* lineEdit(const QString& text, const QString& hint)
{
    // Created without a parent; ownership passes to the box once labelled() reparents it.
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    return edit;
}

// A text field of up to two lines.
QPlainTextEdit* twoLines(const QString& text)
{
    auto* edit = new QPlainTextEdit(text);
    // Tab moves to the next field instead of typing a tab character, so the form can be walked
    // with the keyboard.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // Two text lines plus 16 px for the frame and document margins; with a line spacing of 17 px
    // the box is 50 px high. The height is fixed, so longer text scrolls inside the box.
    edit->setFixedHeight(2 * line + 16);
    return edit;
}

// A checkbox with a small explanation under it.
QWidget* checkWithSubtitle(QCheckBox* box, const QString& subtitle, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    box->setParent(holder);
    column->addWidget(box);
    if (!subtitle.isEmpty()) {
        auto* note = AppText::label(subtitle, AppText::bodySmall(), holder);
        note->setWordWrap(true);
        // The note is indented 28 px, past the checkbox indicator, and is only added when a
        // subtitle is given.
        note->setContentsMargins(28, 0, 0, 0);
        column->addWidget(note);
    }
    return holder;
}

// Selects `value` in a combo whose items carry values; a value none of them carries is added (so it
// is shown and sent back unchanged unless another item is chosen).
void selectValue(QComboBox* combo, const std::optional<QString>& value)
{
    // Matching compares QVariants: an absent value looks for an item without data (such as an
    // environment combo's "None"), and a string matches only an item whose data holds that same
    // string.
    const QVariant data = value ? QVariant(*value) : QVariant();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i) == data) {
            combo->setCurrentIndex(i);
            return;
        }
    // The added item uses the value as both its text and its data, so valueOf returns it
    // unchanged.
    combo->addItem(*value, *value);
    combo->setCurrentIndex(combo->count() - 1);
}

std::optional<QString> valueOf(const QComboBox* combo)
{
    const QVariant data = combo->currentData();
    // Current data is invalid both when nothing is selected (index -1) and when the item was added
    // without data; both count as no value.
    if (!data.isValid() || data.isNull())
        return std::nullopt;
    return data.toString();
}

} // namespace deployment_dialogs

using namespace deployment_dialogs;

const QStringList& deploymentEnvironments()
{
    // The order is meaningful: nextEnvironment steps through it by index.
    static const QStringList order{
        QStringLiteral("development"), QStringLiteral("test"), QStringLiteral("staging"), QStringLiteral("production")};
    return order;
}

std::optional<QString> nextEnvironment(const std::optional<QString>& environment)
{
    if (!environment)
        return std::nullopt;
    // For "staging", at is 2 and 3 < 4, so "production" is returned; for "production", at is 3 and
    // 4 >= 4, so nothing is; an unknown name gives -1.
    const qsizetype at = deploymentEnvironments().indexOf(*environment);
    if (at < 0 || at + 1 >= deploymentEnvironments().size())
        return std::nullopt;
    return deploymentEnvironments().at(at + 1);
}

// ---- pick list

QCoro::Task<std::optional<int>> pickOption(QWidget* context, QString title, QList<PickOption> options)
{
    // Held by QPointer because the dialog can be destroyed while the coroutine waits; the pointer
    // is checked again after the await.
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("pickDialog"));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(AppText::label(title, AppText::headlineSmall(), dialog));
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("pickList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setIconSize(QSize(24, 24));
    list->setMinimumWidth(420);
    list->setWordWrap(true);
    // The sum of the row heights plus 2 px per row: three rows with subtitles give 3 × 58 = 174,
    // then 178 with the 4 px margin. Capped at 420 so a long list scrolls.
    int tallest = 0;
    for (const PickOption& o : options) {
        // The subtitle becomes the item's second text line; the tooltip shows the same combined
        // text.
        const QString text = o.subtitle.isEmpty() ? o.title : o.title + QLatin1Char('\n') + o.subtitle;
        auto* item = new QListWidgetItem(text, list);
        if (!o.icon.isEmpty())
            item->setIcon(AppIcons::icon(o.icon, dialog->palette().color(QPalette::Text)));
        if (o.monospaceLead) {
            QFont mono(QStringLiteral("monospace"));
            mono.setStyleHint(QFont::Monospace);
            item->setFont(mono);
        }
        item->setToolTip(plainToolTip(text));
        item->setSizeHint(QSize(0, o.subtitle.isEmpty() ? 40 : 56));
        tallest += item->sizeHint().height() + 2;
    }
    list->setMinimumHeight(std::min(tallest + 4, 420));
    layout->addWidget(list, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    AppTheme::setRole(cancel, "text");
    QObject::connect(cancel, &QPushButton::clicked, dialog.data(), &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    // Stays -1 unless a row is clicked or activated; it lives in the coroutine frame, which
    // outlives the await the lambdas below write through.
    int chosen = -1;
    QObject::connect(list, &QListWidget::itemActivated, dialog.data(), [&chosen, list, dialog](QListWidgetItem* item) {
        chosen = list->row(item);
        dialog->accept();
    });
    // A single click accepts as well as activation, so one click picks an option.
    QObject::connect(list, &QListWidget::itemClicked, dialog.data(), [&chosen, list, dialog](QListWidgetItem* item) {
        chosen = list->row(item);
        dialog->accept();
    });
    // The first row is preselected so Enter picks it at once.
    if (list->count() > 0)
        list->setCurrentRow(0);
    list->setFocus();
    auto shown = showDialog(dialog.data());
    const int answer = co_await std::move(shown);
    // The dialog is deleted later only if it still exists.
    if (dialog)
        dialog->deleteLater();
    // Cancel, Esc or closing the window reject, and a row that was never chosen leaves -1; both
    // complete with nothing.
    if (answer != QDialog::Accepted || chosen < 0)
        co_return std::nullopt;
    co_return chosen;
}

// ---- settings

MetadataDialog::MetadataDialog(ApiClient* client, Deployment deployment, bool gitFields, QWidget* parent)
    : FormDialog(
        QStringLiteral("Deployment settings"), QStringLiteral("Save"), QStringLiteral("Failed to save: "), 460, parent)
    , client_(client)
    , deployment_(std::move(deployment))
{
    setObjectName(QStringLiteral("metadataDialog"));
    const Deployment& d = deployment_;
    environment_ = new QComboBox;
    // "None" is added without data, so valueOf reads it as no environment.
    environment_->addItem(QStringLiteral("None"));
    for (const QString& e : deploymentEnvironments())
        environment_->addItem(e, e);
    // A known environment is selected; one outside the list is appended as its own item, so saving
    // keeps it.
    if (d.deployEnvironment)
        selectValue(environment_, d.deployEnvironment);
    else
        environment_->setCurrentIndex(0);
    addField(labelled(QStringLiteral("Environment"), environment_, this));
    changeRequest_ = lineEdit(d.changeRequest, QStringLiteral("e.g. JIRA-1234"));
    addField(labelled(QStringLiteral("Change request reference"), changeRequest_, this));
    notes_ = twoLines(d.notes);
    addField(labelled(QStringLiteral("Deployment notes"), notes_, this));
    rollbackPlan_ = twoLines(d.rollbackPlan);
    addField(labelled(QStringLiteral("Rollback plan"), rollbackPlan_, this));
    strategy_ = new QComboBox;
    strategy_->addItem(QStringLiteral("Recreate — replace everything at once"), QStringLiteral("recreate"));
    strategy_->addItem(QStringLiteral("Rolling — one container at a time, auto-rollback"), QStringLiteral("rolling"));
    // An empty strategy shows as Recreate; a strategy other than the two listed is appended and
    // kept.
    selectValue(strategy_, d.updateStrategy.isEmpty() ? QStringLiteral("recreate") : d.updateStrategy);
    addField(labelled(QStringLiteral("Update strategy"), strategy_, this));
    autoRollback_ = new QCheckBox(QStringLiteral("Roll back automatically if unhealthy"));
    autoRollback_->setChecked(d.autoRollback);
    addField(checkWithSubtitle(autoRollback_,
        QStringLiteral("Redeploys the last healthy revision when post-deployment health verification fails."), this));
    // Without Git fields the two pointers stay null, and metadata() then sends the deployment's
    // stored values.
    if (gitFields) {
        gitRef_ = lineEdit(d.gitRef, QStringLiteral("Empty = the Compose file's own branch"));
        addField(labelled(QStringLiteral("Git branch or tag to track (optional)"), gitRef_, this));
        autoDeploy_ = new QCheckBox(QStringLiteral("Redeploy automatically on Git push"));
        autoDeploy_->setChecked(d.autoDeploy);
        addField(checkWithSubtitle(autoDeploy_, {}, this));
    }
}

DeploymentMetadata MetadataDialog::metadata() const
{
    DeploymentMetadata m;
    m.environment = valueOf(environment_);
    // Tags are not edited here; they are passed through so saving does not drop them.
    m.tags = deployment_.tags;
    m.changeRequest = changeRequest_->text().trimmed();
    m.notes = notes_->toPlainText().trimmed();
    m.rollbackPlan = rollbackPlan_->toPlainText().trimmed();
    m.autoRollback = autoRollback_->isChecked();
    // Falls back to "recreate" when the combo reads as no value.
    m.updateStrategy = valueOf(strategy_).value_or(QStringLiteral("recreate"));
    // Hidden Git fields send the deployment's own values.
    m.gitRef = gitRef_ ? gitRef_->text().trimmed() : deployment_.gitRef;
    m.autoDeploy = autoDeploy_ ? autoDeploy_->isChecked() : deployment_.autoDeploy;
    return m;
}

QCoro::Task<FormDialog::Reply> MetadataDialog::request()
{
    const DeploymentMetadata m = metadata();
    const QString id = deployment_.id;
    // The edited copy is built from the same metadata before the request, so what
    // savedDeployment() returns matches what was sent.
    const Deployment saved = deployment_.copyWithMetadata(m);
    try {
        auto task = client_->updateDeploymentMetadata(id, m);
        co_await task;
    } catch (const std::exception& e) {
        // A failure becomes a refused reply with the error text and carries no saved copy.
        co_return Reply::refused(QStringLiteral("Failed to save: ") + errorMessage(e));
    }
    co_return Reply{QVariant::fromValue(saved), std::nullopt};
}

std::optional<Deployment> MetadataDialog::savedDeployment() const
{
    // The answer stays invalid until a save succeeds, so this is empty before then.
    return answer().isValid() ? std::optional(answer().value<Deployment>()) : std::nullopt;
}

// ---- promotion

PromoteDialog::PromoteDialog(const QList<Server>& servers, const QString& sourceServerId,
    const std::optional<QString>& sourceEnvironment, qint64 sourceRevision, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("promoteDialog"));
    // The title, with the revision number, is reused below as the dialog's headline through
    // windowTitle().
    setWindowTitle(QStringLiteral("Promote revision %1").arg(sourceRevision));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    // The column has a fixed width and the horizontal scroll bar is off, so the scroll area
    // handles only vertical overflow.
    column->setFixedWidth(460);
    auto* fields = new QVBoxLayout(column);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    auto* intro
        = AppText::label(QStringLiteral("Creates a new deployment that runs exactly what revision %1 runs (same "
                                        "Compose content, commit, and replica counts), through the target "
                                        "environment's policy.")
                             .arg(sourceRevision),
            AppText::bodySmall(), column);
    intro->setWordWrap(true);
    fields->addWidget(intro);
    environment_ = new QComboBox;
    for (const QString& e : deploymentEnvironments())
        environment_->addItem(e, e);
    const std::optional<QString> next = nextEnvironment(sourceEnvironment);
    // The next environment is preselected: a "test" source preselects "staging" at index 2. After
    // "production", for an unknown one or for none, index -1 leaves the combo empty, which keeps
    // Promote disabled until one is chosen.
    environment_->setCurrentIndex(next ? int(deploymentEnvironments().indexOf(*next)) : -1);
    fields->addWidget(labelled(QStringLiteral("Target environment"), environment_, column));
    server_ = new QComboBox;
    // The source server is preselected; when it is not in the list the combo stays at -1.
    int serverIndex = -1;
    for (const Server& s : servers) {
        if (s.id == sourceServerId)
            serverIndex = server_->count();
        server_->addItem(serverChoiceLabel(s), s.id);
    }
    server_->setCurrentIndex(serverIndex);
    fields->addWidget(labelled(QStringLiteral("Target server"), server_, column));
    changeRequest_ = lineEdit({}, QStringLiteral("e.g. CHG-2001"));
    fields->addWidget(labelled(QStringLiteral("Change request reference"), changeRequest_, column));
    rollbackPlan_ = twoLines({});
    fields->addWidget(labelled(QStringLiteral("Rollback plan"), rollbackPlan_, column));
    notes_ = twoLines({});
    fields->addWidget(labelled(QStringLiteral("Notes"), notes_, column));
    autoRollback_ = new QCheckBox(QStringLiteral("Roll back automatically if unhealthy"));
    autoRollback_->setChecked(true);
    fields->addWidget(checkWithSubtitle(autoRollback_, {}, column));
    scroll->setWidget(column);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    AppTheme::setRole(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "text");
    promote_ = buttons->addButton(QStringLiteral("Promote"), QDialogButtonBox::AcceptRole);
    AppTheme::setRole(promote_, "filled");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Accepting is checked again here, so the dialog never closes accepted without both a
        // server and an environment.
        if (serverId() && environment())
            accept();
    });
    layout->addWidget(buttons);
    connect(environment_, &QComboBox::currentIndexChanged, this, &PromoteDialog::updateButton);
    connect(server_, &QComboBox::currentIndexChanged, this, &PromoteDialog::updateButton);
    // Sets the button's state for the initial selections, before any index change fires.
    updateButton();
}

std::optional<QString> PromoteDialog::serverId() const
{
    return valueOf(server_);
}

std::optional<QString> PromoteDialog::environment() const
{
    return valueOf(environment_);
}

void PromoteDialog::updateButton()
{
    promote_->setEnabled(serverId() && environment());
}

PromoteRequest PromoteDialog::result() const
{
    PromoteRequest r;
    // The empty fallbacks apply only when result() is read without both choices made.
    r.serverId = serverId().value_or(QString());
    r.environment = environment().value_or(QString());
    // The metadata carries the same environment as the request itself.
    r.metadata.environment = r.environment;
    r.metadata.changeRequest = changeRequest_->text().trimmed();
    r.metadata.notes = notes_->toPlainText().trimmed();
    r.metadata.rollbackPlan = rollbackPlan_->toPlainText().trimmed();
    r.metadata.autoRollback = autoRollback_->isChecked();
    // The strategy is always "recreate"; this dialog does not offer a choice of strategy.
    r.metadata.updateStrategy = QStringLiteral("recreate");
    return r;
}
