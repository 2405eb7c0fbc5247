/*
 * Builds the wizard's review step, and the dialog shown when a deployment could not be started.
 * The constructor lays out a fixed frame: a top column, a hidden change-request field, a bottom
 * column, and the Deploy and Back buttons, which only emit signals. On every call, showPreview
 * empties both columns and works out from the Preview state and the deploying flag which buttons
 * are enabled. It then shows a spinner, a failure banner with Re-check, or the answer. showAnswer
 * fills the top with summary rows, a credentials banner and one banner per warning, and the bottom
 * with a collapsible view of the Compose file.
 */
#include "features/databases/database_review_step.h"

#include "api/api_exception.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/database_widgets.h"
#include "features/databases/database_wizard_fields.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/flow_layout.h"
#include "widgets/notice_banner.h"
#include "widgets/progress_spinner.h"
#include "widgets/selectable_text.h"
#include "widgets/show_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace database_review_step {
namespace {

// Takes items from the front until takeAt returns null. Widgets are deleted later, so a widget
// whose own signal led to this rebuild is not destroyed while that signal is still being handled.
// The layout item itself is deleted at once.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hiding takes the widget off screen now, since deleteLater only acts once control
            // returns to the event loop.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace
} // namespace database_review_step

DatabaseReviewStep::DatabaseReviewStep(QWidget* parent)
    : QWidget(parent)
{
    using namespace database_review_step;
    auto* col = new QVBoxLayout(this);
    col->setSpacing(12);
    // The top column holds the summary rows, the spinner or the failure banner, and is emptied by
    // every showPreview call.
    top_ = new QWidget(this);
    topLayout_ = flatColumn(top_, 0);
    col->addWidget(top_);
    changeRequestBox_ = new QWidget(this);
    QVBoxLayout* crCol = flatColumn(changeRequestBox_, 4);
    crCol->addWidget(
        AppText::label(QStringLiteral("Change request (if your policy requires one)"), AppText::bodySmall(), this));
    changeRequest_ = new QLineEdit(changeRequestBox_);
    changeRequest_->setObjectName(QStringLiteral("Change request (if your policy requires one)"));
    crCol->addWidget(changeRequest_);
    // Hidden until showPreview finds a ready answer for a production profile.
    changeRequestBox_->hide();
    col->addWidget(changeRequestBox_);
    // The bottom column takes the Compose toggle and its text view, and is also emptied on every
    // showPreview call.
    bottom_ = new QWidget(this);
    bottomLayout_ = new QVBoxLayout(bottom_);
    bottomLayout_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(bottom_);

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, 8, 8);
    deploy_ = new BusyButton(QStringLiteral("Deploy database"), 16, buttons);
    deploy_->setIcon(AppIcons::icon(AppIcons::Ref("rocket_launch"), AppTheme::current().colors.onPrimary));
    deploy_->setIconSize(QSize(18, 18));
    // Stays disabled until showPreview sees an answer with no preview running and no deployment in
    // progress.
    deploy_->setEnabled(false);
    connect(deploy_, &QPushButton::clicked, this, &DatabaseReviewStep::deployRequested);
    back_ = new QPushButton(QStringLiteral("Back"), buttons);
    AppTheme::setRole(back_, "text");
    back_->setAutoDefault(false);
    connect(back_, &QPushButton::clicked, this, &DatabaseReviewStep::backRequested);
    flow->addWidget(deploy_);
    flow->addWidget(back_);
    col->addWidget(buttons);
}

QString DatabaseReviewStep::changeRequest() const
{
    // Leading and trailing white space is dropped, so a field holding only spaces reads as empty.
    return changeRequest_->text().trimmed();
}

void DatabaseReviewStep::showPreview(const Preview& preview, const DatabaseEngine& engine, const QString& version,
    const DatabaseRequest& request, bool deploying)
{
    using namespace database_review_step;
    // Both columns are rebuilt from nothing on each call, so repeated previews never stack
    // widgets.
    clear(topLayout_);
    clear(bottomLayout_);
    // An answer counts only while no new preview runs. For example, with an earlier answer kept
    // and running true, Deploy is disabled, the change request is hidden and the spinner is shown.
    const bool ready = preview.answer && !preview.running;
    changeRequestBox_->setVisible(ready && request.profile == QLatin1String("production"));
    deploy_->setEnabled(ready && !deploying);
    // Back is locked only while a deployment runs, not while a preview runs.
    back_->setEnabled(!deploying);
    // Before any preview, both columns stay empty and only the button states above apply.
    if (!preview.started)
        return;
    if (preview.running) {
        topLayout_->addWidget(new ProgressSpinner(36, top_), 0, Qt::AlignCenter);
        return;
    }
    // The error is checked before the answer, so a refused preview shows the banner in place of
    // any summary. Re-check only emits recheckRequested.
    if (preview.error) {
        topLayout_->addWidget(new NoticeBanner(
            StatusTone::Failed, AppIcons::Ref("error"), QStringLiteral("This configuration can't be deployed"),
            errorMessage(preview.error), QStringLiteral("Re-check"), [this] { emit recheckRequested(); }, top_));
        return;
    }
    if (preview.answer)
        showAnswer(*preview.answer, engine, version, request);
}

void DatabaseReviewStep::showAnswer(
    const DatabasePreview& answer, const DatabaseEngine& engine, const QString& version, const DatabaseRequest& r)
{
    using database_wizard::fmtCpus;
    const ColorScheme& c = AppTheme::current().colors;
    auto add = [this](const QString& label, const QString& value, bool mono = false) {
        auto* row = new KeyValueRow(label, value, mono, nullptr, top_);
        // The label's smaller text drops by the difference of the ascents, so label and value stand on one
        // baseline whatever the value's font and however many lines it wraps to.
        const QWidget* shown = row->valueText();
        // Only the row's direct child labels are visited, and the value text is skipped. For
        // example, a value ascent of 14 and a label ascent of 11 give the label a top margin of 3.
        for (QLabel* name : row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (name != shown)
                name->setContentsMargins(0, shown->fontMetrics().ascent() - name->fontMetrics().ascent(), 0, 0);
        }
        topLayout_->addWidget(row);
    };
    add(QStringLiteral("Engine"), engine.name + QLatin1Char(' ') + version);
    add(QStringLiteral("Instance"), r.name);
    // For example, memoryMb 512 with high availability on a persistent engine with storageGb 10
    // reads "512 MB · <cpus> CPU · 10 GB · high availability", with the CPU figure from fmtCpus.
    QString resources
        = QString::number(r.memoryMb) + QStringLiteral(" MB · ") + fmtCpus(r.cpus) + QStringLiteral(" CPU");
    if (engine.persistent)
        resources += QStringLiteral(" · ") + QString::number(r.storageGb) + QStringLiteral(" GB");
    if (r.highAvailability)
        resources += QStringLiteral(" · high availability");
    add(QStringLiteral("Resources"), resources);
    // Only the value "local" maps to the loopback address; any other access value is shown as
    // bound to all interfaces.
    add(QStringLiteral("Access"),
        r.access == QLatin1String("local")
            ? QStringLiteral("Local only (127.0.0.1:") + QString::number(r.port) + QLatin1Char(')')
            : QStringLiteral("Remote (0.0.0.0:") + QString::number(r.port) + QLatin1Char(')'));
    if (engine.persistent)
        add(QStringLiteral("Backups"),
            describeBackupCron(r.cron) + QStringLiteral(" · ") + describeRetention(r.retentionDays, r.retentionCount));
    // Each extra published port gets a row labelled by its own name, showing both its host and
    // container port.
    for (const PublishedPort& p : answer.extraPorts)
        add(p.name,
            QStringLiteral("port ") + QString::number(p.host) + QStringLiteral(" (container ")
                + QString::number(p.container) + QLatin1Char(')'));
    // The password is removed from the connection string before it is shown, and the string is set
    // in monospace.
    add(QStringLiteral("Connect with"), withoutUriPassword(answer.connectionString), true);
    topLayout_->addSpacing(12);
    if (!answer.credentials.isEmpty())
        topLayout_->addWidget(new NoticeBanner(StatusTone::Healthy, AppIcons::Ref("key"),
            QStringLiteral("Credentials are generated for you"),
            answer.credentials.join(QStringLiteral(" and "))
                + QStringLiteral(" — 32 random characters, stored encrypted in the vault and never written into the "
                                 "Compose file or logs. Reveal or download them once from the database page after "
                                 "deploying."),
            {}, {}, top_));
    else
        topLayout_->addWidget(
            new NoticeBanner(StatusTone::Warning, AppIcons::Ref("lock_open"), QStringLiteral("No credentials"),
                engine.name + QStringLiteral(" runs without authentication in this template."), {}, {}, top_));
    for (const QString& warning : answer.warnings) {
        topLayout_->addSpacing(8);
        topLayout_->addWidget(new NoticeBanner(
            StatusTone::Warning, AppIcons::Ref("info"), QStringLiteral("Note"), warning, {}, {}, top_));
    }

    // The toggle starts unchecked and the YAML view hidden, so the Compose file is collapsed on
    // every rebuild.
    auto* toggle = new QToolButton(bottom_);
    toggle->setObjectName(QStringLiteral("Generated Compose file"));
    toggle->setText(QStringLiteral("Generated Compose file"));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setIcon(AppIcons::icon(AppIcons::Ref("expand_more"), c.onSurfaceVariant));
    bottomLayout_->addWidget(toggle, 0, Qt::AlignLeft);
    auto* yaml = new QPlainTextEdit(answer.composeYaml, bottom_);
    yaml->setObjectName(QStringLiteral("composeYaml"));
    yaml->setReadOnly(true);
    yaml->setFont(AppText::mono(12).font);
    yaml->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: none; border-radius: 8px; }")
                            .arg(c.surfaceContainerLowest.name()));
    yaml->setMinimumHeight(240);
    yaml->hide();
    bottomLayout_->addWidget(yaml);
    // The lambda copies the colour scheme and has the YAML view as its context, so the connection
    // ends when the view is deleted at the next rebuild.
    connect(toggle, &QToolButton::toggled, yaml, [toggle, yaml, c](bool open) {
        yaml->setVisible(open);
        toggle->setIcon(AppIcons::icon(AppIcons::Ref(open ? "expand_less" : "expand_more"), c.onSurfaceVariant));
    });
}

QCoro::Task<void> showDeploymentNotStarted(QWidget* context, std::exception_ptr failure)
{
    QVBoxLayout* content = nullptr;
    QHBoxLayout* buttons = nullptr;
    // A guarded pointer, because the dialog may already be gone by the time the await returns.
    QPointer<QDialog> dialog
        = databaseDialog(context, QStringLiteral("Deployment not started"), 440, &content, &buttons);
    dialog->setObjectName(QStringLiteral("deploymentNotStarted"));
    auto* text = AppText::label(errorMessage(failure), AppText::bodyMedium(), dialog);
    text->setWordWrap(true);
    content->addWidget(text);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    AppTheme::setRole(ok, "filled");
    ok->setAutoDefault(false);
    buttons->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    co_await showDialog(dialog);
    // The dialog is deleted only if it still exists; a dialog that was already destroyed leaves
    // the pointer null.
    if (dialog)
        dialog->deleteLater();
}
