/*
 * Builds the read-only top of a deployment status page, plus its action buttons and
 * pending-request banners. DeploymentHeaderCard lays out a phase row and then a wrapping row of
 * chips drawn from the deployment, its current revision and its policy. Below the chips it adds
 * lines for an unhealthy message, the rollback plan, the rollback target and notes.
 * DeploymentActionRow and DeploymentRequestBanner only hold buttons that forward clicks as
 * signals, and their setBusy methods mark those buttons busy as a group through BusyMark. All
 * content comes from the values given to the constructors; after construction the shown code
 * changes these widgets only through setBusy.
 */
#include "features/deployments/deployment_header_card.h"

#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/button_row.h"
#include "widgets/deployment_widgets.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_spinner.h"
#include "widgets/status_tone.h"
#include "widgets/value_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace deployment_header_card {

// Computed once and used to colour the unhealthy health message red.
const QColor failedColor = toneColor(StatusTone::Failed);

// A chip of a fixed word, or of a value from the deployment (an environment, a ref, a tag): a
// value too long for the row is elided in the middle, whole in its tooltip and copy action.
QWidget* chip(const AppIcons::Ref& icon, const QString& text, QWidget* parent, bool value = false)
{
    // Value chips use a ValueLabel that elides in the middle, so both ends of a long ref or tag
    // stay visible; fixed words use a plain label.
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("chip"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(6);
    // An empty icon name, as on tag chips, leaves the chip with text only.
    if (!icon.name.isEmpty()) {
        auto* glyph = new QLabel(frame);
        glyph->setPixmap(AppIcons::pixmap(icon, AppText::bodySmall().color, 14, frame->devicePixelRatioF()));
        row->addWidget(glyph);
    }
    if (value)
        row->addWidget(new ValueLabel(text, AppText::labelMedium(), ValueLabel::Fit::ElideMiddle, frame));
    else
        row->addWidget(AppText::label(text, AppText::labelMedium(), frame));
    return frame;
}

} // namespace deployment_header_card

using namespace deployment_header_card;

QLabel* phaseDot(const QString& phase, QWidget* parent)
{
    auto* dot = new QLabel(parent);
    // 24 × 24 pixels at device pixel ratio 2 make a 12 × 12 logical dot that stays sharp on
    // high-density screens; the ellipse is drawn in logical coordinates.
    QPixmap pix(12 * 2, 12 * 2);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(phaseColor(phase));
        p.drawEllipse(QRectF(0, 0, 12, 12));
    }
    dot->setPixmap(pix);
    return dot;
}

DeploymentHeaderCard::DeploymentHeaderCard(const DeploymentDetail& detail, bool rolling, QWidget* parent)
    : QWidget(parent)
{
    const Deployment& d = detail.deployment;
    QWidget* header = this;
    header->setObjectName(QStringLiteral("header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* phaseRow = new QHBoxLayout;
    phaseRow->addWidget(phaseDot(d.phase, header));
    auto* phase = AppText::label(humanizePhase(d.phase).toUpper(), AppText::titleMedium(), header);
    phase->setObjectName(QStringLiteral("phase"));
    phaseRow->addWidget(phase);
    // The spinner appears only while a rolling update runs.
    if (rolling)
        phaseRow->addWidget(new ProgressSpinner(14, header));
    phaseRow->addStretch(1);
    column->addLayout(phaseRow);

    auto* chips = new QWidget(header);
    chips->setObjectName(QStringLiteral("chips"));
    auto* flow = new FlowLayout(chips, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new HealthBadge(d.healthStatus, d.healthMessage, chips));
    // A revision of 0 or below shows no revision chip.
    if (d.currentRevision > 0)
        flow->addWidget(chip("history", QStringLiteral("Revision %1").arg(d.currentRevision), chips));
    // The commit chip needs a commit; when the revision has a ref the chip reads "<ref> @ <short
    // commit>", otherwise just the short commit.
    if (detail.currentRevisionDetail && !detail.currentRevisionDetail->gitCommit.isEmpty()) {
        const QString commit = shortCommit(detail.currentRevisionDetail->gitCommit);
        const QString ref = detail.currentRevisionDetail->gitRef;
        flow->addWidget(chip("merge", ref.isEmpty() ? commit : ref + QStringLiteral(" @ ") + commit, chips, true));
    }
    // An empty environment string is treated like none.
    if (d.deployEnvironment && !d.deployEnvironment->isEmpty())
        flow->addWidget(chip("hub", *d.deployEnvironment, chips, true));
    // Any strategy other than "rolling", including an empty one, shows as Recreate.
    flow->addWidget(d.updateStrategy == QLatin1String("rolling")
            ? chip("sync", QStringLiteral("Rolling updates"), chips)
            : chip("refresh", QStringLiteral("Recreate"), chips));
    if (d.autoRollback)
        flow->addWidget(chip("restore", QStringLiteral("Auto-rollback"), chips));
    if (d.autoDeploy)
        flow->addWidget(chip("rocket_launch", QStringLiteral("Auto-deploy on push"), chips));
    if (!d.changeRequest.isEmpty())
        flow->addWidget(chip("link", d.changeRequest, chips, true));
    for (const QString& tag : d.tags)
        flow->addWidget(chip({}, tag, chips, true));
    // One lock chip per policy rule label.
    if (detail.policy)
        for (const QString& rule : detail.policy->ruleLabels())
            flow->addWidget(chip("lock", rule, chips));
    column->addWidget(chips);

    // The message is repeated in red under the chips only when the status is "unhealthy" and there
    // is text to show.
    if (d.healthStatus == QLatin1String("unhealthy") && !d.healthMessage.isEmpty()) {
        auto* message = AppText::label(d.healthMessage, AppText::bodySmall(), header);
        message->setStyleSheet(QStringLiteral("color: %1").arg(failedColor.name()));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    if (!d.rollbackPlan.isEmpty())
        column->addWidget(new InfoLine("restore", QStringLiteral("Rollback plan"), d.rollbackPlan, header));
    // Reads, for example, "revision 4 (<phase>, <time>)" from the rollback target's number, status
    // and creation time.
    if (detail.rollbackTarget) {
        const DeploymentRevision& t = *detail.rollbackTarget;
        column->addWidget(new InfoLine("history", QStringLiteral("Rollback target"),
            QStringLiteral("revision %1 (%2, %3)")
                .arg(t.revision)
                .arg(humanizePhase(t.status), formatTimestamp(t.createdAt)),
            header));
    }
    if (!d.notes.isEmpty())
        column->addWidget(new InfoLine("article", QStringLiteral("Notes"), d.notes, header));
}

DeploymentActionRow::DeploymentActionRow(const Deployment& d, bool enabled, QWidget* parent)
    : QWidget(parent)
{
    QWidget* row = this;
    row->setObjectName(QStringLiteral("actionRow"));
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The button's label names the rolling strategy when the deployment uses it.
    auto* redeployButton = new QPushButton(AppIcons::icon("sync", palette().color(QPalette::ButtonText)),
        d.updateStrategy == QLatin1String("rolling") ? QStringLiteral("Redeploy (rolling)")
                                                     : QStringLiteral("Redeploy"),
        row);
    AppTheme::setRole(redeployButton, "tonal");
    connect(redeployButton, &QPushButton::clicked, this, &DeploymentActionRow::redeployClicked);
    flow->addWidget(redeployButton);
    auto* rollBack = new QPushButton(
        AppIcons::icon("restore", palette().color(QPalette::ButtonText)), QStringLiteral("Roll back"), row);
    connect(rollBack, &QPushButton::clicked, this, &DeploymentActionRow::rollBackClicked);
    flow->addWidget(rollBack);
    auto* promoteButton = new QPushButton(
        AppIcons::icon("upload", palette().color(QPalette::ButtonText)), QStringLiteral("Promote"), row);
    connect(promoteButton, &QPushButton::clicked, this, &DeploymentActionRow::promoteClicked);
    flow->addWidget(promoteButton);
    auto* stack = new QPushButton(
        AppIcons::icon("layers", palette().color(QPalette::ButtonText)), QStringLiteral("Stack"), row);
    auto* menu = new QMenu(stack);
    // Parallel arrays of four entries each, paired by index: the first string is the menu text,
    // and the second is the word the signal carries.
    const std::pair<const char*, const char*> entries[]
        = {{"Start stack", "start"}, {"Stop stack", "stop"}, {"Restart stack", "restart"}, {"Remove stack", "remove"}};
    const char* icons[] = {"play_arrow", "stop", "restart_alt", "delete"};
    for (int i = 0; i < 4; ++i) {
        const QString word = QString::fromLatin1(entries[i].second);
        menu->addAction(AppIcons::icon(icons[i], palette().color(QPalette::Text)),
            QString::fromLatin1(entries[i].first), this, [this, word] { emit stackActionChosen(word); });
    }
    stack->setMenu(menu);
    // The chevron sits inside the outline, clear of the label, not on the border's corner.
    stack->setStyleSheet(QStringLiteral("QPushButton { padding-right: 36px; }"
                                        " QPushButton::menu-indicator { subcontrol-origin: padding;"
                                        " subcontrol-position: right center; right: 14px; }"));
    flow->addWidget(stack);
    // All four buttons share the one enabled state.
    for (QPushButton* b : {redeployButton, rollBack, promoteButton, stack})
        b->setEnabled(enabled);
}

void DeploymentActionRow::setBusy(bool busy, bool enabled)
{
    // Direct children only: the four buttons are created directly on the row, and the menu's
    // entries are actions, not buttons.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    BusyMark::setGroupBusy({buttons.begin(), buttons.end()}, busy, enabled);
}

void DeploymentRequestBanner::setBusy(bool busy)
{
    // Searched recursively, because the banner's buttons sit inside a ButtonRow rather than
    // directly on the banner.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    BusyMark::setGroupBusy({buttons.begin(), buttons.end()}, busy);
}

DeploymentRequestBanner::DeploymentRequestBanner(
    const DeploymentRequest& request, bool manage, bool busy, QWidget* parent)
    : QFrame(parent)
{
    QFrame* banner = this;
    banner->setObjectName(QStringLiteral("requestBanner"));
    banner->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);
    // Any status other than "pending_approval" is shown as scheduled.
    const bool pending = request.status == QLatin1String("pending_approval");
    auto* icon = new QLabel(banner);
    icon->setPixmap(AppIcons::pixmap(
        pending ? "verified" : "schedule", phaseColor(request.status), 24, banner->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QString summary;
    bool summaryOk = true;
    // summary() can throw on parameters it can't read; the banner then shows a fallback headline
    // and no actions.
    try {
        summary = request.summary();
    } catch (const std::exception&) {
        // A request whose parameters can't be read breaks only its own banner.
        summaryOk = false;
    }
    QString first;
    if (!summaryOk)
        first = QStringLiteral("Couldn't read this request");
    else if (pending)
        first = QStringLiteral("Waiting for approval: ") + summary;
    else {
        first = QStringLiteral("Scheduled: ") + summary;
        // The time is added only when the request has one.
        if (request.scheduledFor)
            first += QStringLiteral(" at ") + formatTimestamp(*request.scheduledFor);
    }
    auto* headline = AppText::label(first, AppText::bodyMedium(), banner);
    headline->setObjectName(QStringLiteral("requestTitle"));
    headline->setWordWrap(true);
    texts->addWidget(headline);
    QStringList parts;
    // The details read, for example, "requested by <email> • <time> • <reason>"; the email and
    // reason parts are left out when absent or empty.
    if (request.requestedByEmail)
        parts << QStringLiteral("requested by ") + *request.requestedByEmail;
    parts << formatTimestamp(request.requestedAt);
    if (!request.reason.isEmpty())
        parts << request.reason;
    // The reason may hold a link or an id that is wider than the banner.
    texts->addWidget(new ValueLabel(parts.join(QStringLiteral(" • ")), AppText::bodySmall(), banner));
    row->addLayout(texts, 1);
    // Action buttons appear only for a user who may manage requests and only when the summary
    // could be read.
    if (manage && summaryOk) {
        // Under the text, ending at the right edge, as a banner's actions do; they wrap on a narrow page.
        auto* buttons = new ButtonRow(banner, Qt::AlignRight);
        buttons->setObjectName(QStringLiteral("requestActions"));
        auto* cancel = new QPushButton(QStringLiteral("Cancel request"), buttons);
        cancel->setFlat(true);
        // A banner built while busy starts with its buttons disabled.
        cancel->setEnabled(!busy);
        connect(cancel, &QPushButton::clicked, this, &DeploymentRequestBanner::cancelClicked);
        buttons->addWidget(cancel);
        // Reject and Approve are offered only for pending requests; Cancel is offered for both
        // kinds.
        if (pending) {
            auto* rejectButton = new QPushButton(QStringLiteral("Reject"), buttons);
            rejectButton->setFlat(true);
            rejectButton->setEnabled(!busy);
            connect(rejectButton, &QPushButton::clicked, this, &DeploymentRequestBanner::rejectClicked);
            buttons->addWidget(rejectButton);
            auto* approveButton = new QPushButton(QStringLiteral("Approve"), buttons);
            AppTheme::setRole(approveButton, "filled");
            approveButton->setEnabled(!busy);
            connect(approveButton, &QPushButton::clicked, this, &DeploymentRequestBanner::approveClicked);
            buttons->addWidget(approveButton);
        }
        column->addWidget(buttons);
    }
}
