/*
 * Builds the review dialog shown before deploying a Compose file from a DeploymentPreview.
 * PreflightChecklist::checks reduces the preview to six rows: resources, host ports, images,
 * volume paths, secrets and networks. Each row is passed, warning, failed or skipped, and heading
 * summarises them. findings gives per-item details for validationSummary. The dialog stacks the
 * checklist, the resource, port and validation summaries, and one block per service in a
 * fixed-width scroll area. It then takes the confirm label and the footer's action kind from the
 * same checks, so any warning or failure turns deploying into a deliberate choice.
 */
#include "features/compose/deploy_preview_dialog.h"

#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/column_scroll_area.h"
#include "widgets/dialog_foot.h"
#include "widgets/status_tone.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace deploy_preview_dialog {
namespace {

QColor green()
{
    return QColor::fromRgba(0xFF4CC26A);
}
QColor amber()
{
    return QColor::fromRgba(0xFFE0A93B);
}
QColor errorColor()
{
    return AppTheme::current().colors.error;
}
QColor variantColor()
{
    const ColorScheme& c = AppTheme::current().colors;
    // Falls back to onSurface when the theme leaves onSurfaceVariant invalid.
    return c.onSurfaceVariant.isValid() ? c.onSurfaceVariant : c.onSurface;
}

QLabel* text(const QString& s, const TextStyle& style, QWidget* parent)
{
    QLabel* l = AppText::label(s, style, parent);
    // Plain text keeps service names, images and server error messages from being read as rich
    // text markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QLabel* iconLabel(const AppIcons::Ref& icon, const QColor& color, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    // Uses parent's device pixel ratio, so parent must not be null.
    l->setPixmap(AppIcons::pixmap(icon, color, size, parent->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

QWidget* headingLine(const AppIcons::Ref& icon, const QString& title, const QColor& color, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(iconLabel(icon, color, 18, w));
    l->addWidget(text(title, AppText::titleSmall().withColor(color), w), 1);
    return w;
}

AppIcons::Ref outcomeIcon(CheckOutcome o)
{
    switch (o) {
    case CheckOutcome::Pass:
        return AppIcons::Ref("check_circle", AppIcons::Filled);
    case CheckOutcome::Warn:
        return AppIcons::Ref("warning", AppIcons::Filled);
    case CheckOutcome::Fail:
        return AppIcons::Ref("cancel", AppIcons::Filled);
    case CheckOutcome::Skipped:
        break;
    }
    // Skipped shows a neutral outlined icon, matching the outline color outcomeColor gives it.
    return AppIcons::Ref("remove_circle");
}

QColor outcomeColor(CheckOutcome o)
{
    switch (o) {
    case CheckOutcome::Pass:
        return green();
    case CheckOutcome::Warn:
        return amber();
    case CheckOutcome::Fail:
        return errorColor();
    case CheckOutcome::Skipped:
        break;
    }
    return AppTheme::current().colors.outline;
}

QString cores(double value)
{
    // Two decimals, so 1.5 cores reads "1.50".
    return QString::number(value, 'f', 2);
}

QString outcomeName(CheckOutcome o)
{
    switch (o) {
    case CheckOutcome::Pass:
        return QStringLiteral("passed");
    case CheckOutcome::Warn:
        return QStringLiteral("warning");
    case CheckOutcome::Fail:
        return QStringLiteral("failed");
    case CheckOutcome::Skipped:
        break;
    }
    return QStringLiteral("skipped");
}

QWidget* resourceSummary(const DeploymentResourceCheck& r, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("resourceSummary"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    QColor risk = green();
    QString label = QStringLiteral("Low risk");
    // Only "high" and "medium" change the look; any other risk score, including an empty one,
    // shows as low risk.
    if (r.riskScore == QLatin1String("high")) {
        risk = errorColor();
        label = QStringLiteral("High risk");
    } else if (r.riskScore == QLatin1String("medium")) {
        risk = amber();
        label = QStringLiteral("Medium risk");
    }
    auto* head = new QWidget(w);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(8);
    auto* dot = new QLabel(head);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(risk.name()));
    hl->addWidget(dot);
    hl->addWidget(text(label, AppText::titleSmall().withColor(risk), head), 1);
    l->addWidget(head);
    const TextStyle body = AppText::bodyMedium();
    // The memory line appears only when limits were declared, and turns red with a suffix when the
    // server lacks the memory.
    if (r.requestedMemoryBytes > 0) {
        QString s = QStringLiteral("Requests ") + formatBytes(r.requestedMemoryBytes) + QStringLiteral(" of ")
            + formatBytes(r.serverAvailableMemoryBytes) + QStringLiteral(" available");
        if (!r.sufficientMemory)
            s += QStringLiteral(" — not enough memory");
        l->addWidget(text(s, r.sufficientMemory ? body : body.withColor(errorColor()), w));
    }
    if (r.requestedNanoCpus > 0) {
        // Nano-CPUs are divided by 1e9: 1500000000 requested against 4 available reads "Requests
        // 1.50 of 4.00 CPU cores available".
        QString s = QStringLiteral("Requests ") + cores(double(r.requestedNanoCpus) / 1e9) + QStringLiteral(" of ")
            + cores(r.serverAvailableCpuCores) + QStringLiteral(" CPU cores available");
        if (!r.sufficientCpu)
            s += QStringLiteral(" — not enough CPU");
        l->addWidget(text(s, r.sufficientCpu ? body : body.withColor(errorColor()), w));
    }
    const TextStyle small = AppText::bodySmall().withColor(variantColor());
    // With neither limit declared, a note explains that only the server's capacity is shown.
    if (r.requestedMemoryBytes <= 0 && r.requestedNanoCpus <= 0)
        l->addWidget(text(QStringLiteral("No CPU/memory limits declared — showing server capacity only."), small, w));
    // The disk usage is rounded to a whole percent, so 63.7 shows as "64% disk used".
    l->addWidget(text(QStringLiteral("Server: ") + QString::number(r.serverTotalCpus) + QStringLiteral(" CPU(s), ")
            + formatBytes(r.serverTotalMemoryBytes) + QStringLiteral(" RAM, ")
            + QString::number(r.serverDiskPercentUsed, 'f', 0) + QStringLiteral("% disk used"),
        small, w));
    return w;
}

QWidget* portSummary(const QList<DeploymentPortConflict>& conflicts, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("portConflicts"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(headingLine(AppIcons::Ref("warning"), QStringLiteral("Port conflicts"), errorColor(), w));
    for (const DeploymentPortConflict& c : conflicts)
        l->addWidget(text(c.service + QStringLiteral(": host port ") + QString::number(c.hostPort) + QLatin1Char('/')
                + c.protocol + QStringLiteral(" is already used by container ") + c.containerId.left(12),
            AppText::bodyMedium().withColor(errorColor()), w));
    return w;
}

QWidget* validationSummary(const DeploymentPreview& preview, QWidget* parent)
{
    const auto found = DeployPreviewDialog::findings(preview);
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("validationFindings"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    // With no findings the widget stays empty; the dialog adds it only when hasValidationIssues is
    // true.
    if (found.isEmpty())
        return w;
    l->addWidget(headingLine(AppIcons::Ref("checklist"), QStringLiteral("Validation findings"), errorColor(), w));
    for (const auto& [s, color] : found)
        l->addWidget(text(QStringLiteral("• ") + s, AppText::bodyMedium().withColor(color), w));
    return w;
}

QWidget* serviceBlock(const DeploymentPreviewService& s, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(text(s.name, AppText::titleSmall(), w));
    const TextStyle small = AppText::bodySmall().withColor(variantColor());
    l->addWidget(text(s.image, small, w));
    if (!s.ports.isEmpty())
        l->addWidget(text(QStringLiteral("Ports: ") + s.ports.join(QStringLiteral(", ")), small, w));
    if (!s.volumes.isEmpty())
        l->addWidget(text(QStringLiteral("Volumes: ") + s.volumes.join(QStringLiteral(", ")), small, w));
    if (s.environmentCount > 0)
        l->addWidget(text(QString::number(s.environmentCount) + QStringLiteral(" environment variable(s)"), small, w));
    // CPU and memory limits share one line joined by a bullet, and each part appears only when
    // positive.
    if (s.nanoCpus > 0 || s.memoryLimitBytes > 0) {
        QStringList parts;
        if (s.nanoCpus > 0)
            parts << cores(double(s.nanoCpus) / 1e9) + QStringLiteral(" CPU");
        if (s.memoryLimitBytes > 0)
            parts << formatBytes(s.memoryLimitBytes);
        l->addWidget(text(parts.join(QStringLiteral(" • ")), small, w));
    }
    return w;
}

} // namespace
} // namespace deploy_preview_dialog

QList<CheckRow> PreflightChecklist::checks(const DeploymentPreview& p)
{
    QList<CheckRow> rows;
    const QString cpuLabel = QStringLiteral("CPU, memory & disk");
    // No resource check means the server has not reported its capacity, so the row is skipped, not
    // failed.
    if (!p.resourceCheck) {
        rows.append({cpuLabel, CheckOutcome::Skipped, QStringLiteral("Server hasn't reported its capacity yet")});
    } else if (p.resourceCheck->sufficientCpu && p.resourceCheck->sufficientMemory) {
        const QString& risk = p.resourceCheck->riskScore;
        if (risk == QLatin1String("high"))
            rows.append({cpuLabel, CheckOutcome::Fail, QStringLiteral("High risk")});
        else if (risk == QLatin1String("medium"))
            rows.append({cpuLabel, CheckOutcome::Warn, QStringLiteral("Medium risk")});
        else
            rows.append({cpuLabel, CheckOutcome::Pass, QStringLiteral("Low risk")});
    } else {
        rows.append({cpuLabel, CheckOutcome::Fail, QStringLiteral("Not enough capacity")});
    }

    const QString portLabel = QStringLiteral("Host ports");
    if (!p.portConflicts.isEmpty())
        rows.append({portLabel, CheckOutcome::Fail,
            QString::number(p.portConflicts.size()) + QStringLiteral(" already in use")});
    else
        rows.append({portLabel, CheckOutcome::Pass, QStringLiteral("No conflicts")});

    const QString imageLabel = QStringLiteral("Images & architecture");
    if (p.imageChecks.isEmpty()) {
        rows.append({imageLabel, CheckOutcome::Skipped, QStringLiteral("Not checked")});
    } else {
        qsizetype unavailable = 0, wrongArch = 0;
        // An unavailable image counts only as unavailable, never also as the wrong architecture.
        for (const DeploymentImageCheck& c : p.imageChecks) {
            if (!c.available)
                ++unavailable;
            else if (!c.archCompatible)
                ++wrongArch;
        }
        // Unavailable images take precedence: one unavailable and two wrong-architecture images
        // give a failed row reading "1 unavailable".
        if (unavailable > 0)
            rows.append(
                {imageLabel, CheckOutcome::Fail, QString::number(unavailable) + QStringLiteral(" unavailable")});
        else if (wrongArch == 0)
            rows.append({imageLabel, CheckOutcome::Pass, QStringLiteral("All available")});
        else
            rows.append({imageLabel, CheckOutcome::Warn,
                QString::number(wrongArch) + QStringLiteral(" not built for this server")});
    }

    // Appends one row: with a positive count, the `bad` outcome and the count plus the suffix;
    // with none, a pass with the `ok` text.
    const auto countOrValid
        = [&rows](const QString& label, qsizetype n, CheckOutcome bad, const QString& suffix, const QString& ok) {
              if (n > 0)
                  rows.append({label, bad, QString::number(n) + suffix});
              else
                  rows.append({label, CheckOutcome::Pass, ok});
          };
    // Volume and network issues only warn, while a missing secret fails the check.
    countOrValid(QStringLiteral("Volume paths"), p.volumeWarnings.size(), CheckOutcome::Warn,
        QStringLiteral(" issue(s)"), QStringLiteral("Valid"));
    countOrValid(QStringLiteral("Secrets & variables"), p.missingSecrets.size(), CheckOutcome::Fail,
        QStringLiteral(" missing"), QStringLiteral("All set"));
    countOrValid(QStringLiteral("Networks"), p.networkWarnings.size(), CheckOutcome::Warn, QStringLiteral(" issue(s)"),
        QStringLiteral("Valid"));
    return rows;
}

// Failures outrank warnings: one failed and two warned rows give "Pre-deployment checks · 1
// check(s) failed". Skipped rows count as neither.
QString PreflightChecklist::heading(const QList<CheckRow>& rows)
{
    const auto failed
        = std::count_if(rows.cbegin(), rows.cend(), [](const CheckRow& r) { return r.outcome == CheckOutcome::Fail; });
    const auto warned
        = std::count_if(rows.cbegin(), rows.cend(), [](const CheckRow& r) { return r.outcome == CheckOutcome::Warn; });
    QString tail;
    if (failed > 0)
        tail = QString::number(failed) + QStringLiteral(" check(s) failed");
    else if (warned > 0)
        tail = QStringLiteral("Passed with ") + QString::number(warned) + QStringLiteral(" warning(s)");
    else
        tail = QStringLiteral("All checks passed");
    return QStringLiteral("Pre-deployment checks · ") + tail;
}

PreflightChecklist::PreflightChecklist(const DeploymentPreview& preview, QWidget* parent)
    : QWidget(parent)
{
    using namespace deploy_preview_dialog;
    setObjectName(QStringLiteral("preflightChecklist"));
    const QList<CheckRow> rows = checks(preview);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    QLabel* head = text(heading(rows), AppText::titleSmall(), this);
    head->setObjectName(QStringLiteral("checklistHeading"));
    l->addWidget(head);
    for (const CheckRow& r : rows) {
        auto* line = new QWidget(this);
        // Screen readers get the whole row as one sentence, e.g. "Host ports: failed, 2 already in
        // use".
        line->setAccessibleName(
            r.label + QStringLiteral(": ") + outcomeName(r.outcome) + QStringLiteral(", ") + r.detail);
        auto* hl = new QHBoxLayout(line);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(8);
        hl->addWidget(iconLabel(outcomeIcon(r.outcome), outcomeColor(r.outcome), 20, line));
        hl->addWidget(text(r.label, AppText::bodyMedium(), line), 1);
        QLabel* detail = text(r.detail, AppText::bodySmall().withColor(variantColor()), line);
        // The detail stays on one line, aligned right, while the label takes the stretch.
        detail->setWordWrap(false);
        detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        hl->addWidget(detail);
        l->addWidget(line);
    }
    l->addWidget(text(QStringLiteral("Service dependencies and conflicting settings were checked when the Compose "
                                     "file was saved."),
        AppText::bodySmall().withColor(variantColor()), this));
}

// True for any unavailable or wrong-architecture image, or any volume, secret or network warning.
// Resource risk and port conflicts are left to their own summaries.
bool DeployPreviewDialog::hasValidationIssues(const DeploymentPreview& p)
{
    for (const DeploymentImageCheck& c : p.imageChecks)
        if (!c.available || !c.archCompatible)
            return true;
    return !p.volumeWarnings.isEmpty() || !p.missingSecrets.isEmpty() || !p.networkWarnings.isEmpty();
}

// "Deploy anyway" appears on high risk, any port conflict or any validation issue. Medium risk or
// short capacity with a lower score keeps "Deploy", although the checklist still flags it.
QString DeployPreviewDialog::deployLabel(const DeploymentPreview& p)
{
    const bool highRisk = p.resourceCheck && p.resourceCheck->riskScore == QLatin1String("high");
    return highRisk || !p.portConflicts.isEmpty() || hasValidationIssues(p) ? QStringLiteral("Deploy anyway")
                                                                            : QStringLiteral("Deploy");
}

// Findings come in a fixed order: images, volumes, secrets, networks. Unavailable images and
// missing secrets use the error color; architecture, volume and network notes use amber.
QList<std::pair<QString, QColor>> DeployPreviewDialog::findings(const DeploymentPreview& p)
{
    using namespace deploy_preview_dialog;
    QList<std::pair<QString, QColor>> out;
    for (const DeploymentImageCheck& c : p.imageChecks) {
        const QString head = c.service + QStringLiteral(": image \"") + c.image + QLatin1Char('"');
        if (!c.available)
            out.append({head + QStringLiteral(" unavailable — ") + c.error, errorColor()});
        else if (!c.archCompatible)
            out.append({head + QStringLiteral(" doesn't publish a build for this server's architecture (has: ")
                    + c.platforms.join(QStringLiteral(", ")) + QLatin1Char(')'),
                amber()});
    }
    for (const DeploymentVolumeWarning& v : p.volumeWarnings)
        out.append({v.service + QStringLiteral(": ") + v.message + QStringLiteral(" (") + v.target + QLatin1Char(')'),
            amber()});
    for (const QString& s : p.missingSecrets)
        out.append({QStringLiteral("Environment variable \"") + s + QStringLiteral("\" is referenced but not set"),
            errorColor()});
    for (const QString& n : p.networkWarnings)
        out.append({n, amber()});
    return out;
}

DeployPreviewDialog::DeployPreviewDialog(const DeploymentPreview& preview, const QString& serverName, QWidget* parent)
    : QDialog(parent)
{
    using namespace deploy_preview_dialog;
    const QString title = QStringLiteral("Deploy ") + preview.name + QStringLiteral(" to ") + serverName;
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    QLabel* heading = text(title, AppText::headlineSmall(), this);
    heading->setMaximumWidth(420);
    layout->addWidget(heading);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("previewContent"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 8, 0);
    col->setSpacing(14);
    // A preview with no services shows only this message, with no checklist or summaries.
    if (preview.services.isEmpty()) {
        col->addWidget(text(QStringLiteral("No services found in this compose file."), AppText::bodyMedium(), content));
    } else {
        col->addWidget(new PreflightChecklist(preview, content));
        if (preview.resourceCheck)
            col->addWidget(resourceSummary(*preview.resourceCheck, content));
        if (!preview.portConflicts.isEmpty())
            col->addWidget(portSummary(preview.portConflicts, content));
        if (hasValidationIssues(preview))
            col->addWidget(validationSummary(preview, content));
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        col->addWidget(divider);
        for (const DeploymentPreviewService& s : preview.services)
            col->addWidget(serviceBlock(s, content));
    }
    col->addStretch(1);
    // The scroll area is 8 pixels wider than the 420-pixel content, which is the width the heading
    // is also held to.
    auto* scroll = columnScrollArea(this, content);
    scroll->setFixedWidth(420 + 8);
    content->setFixedWidth(420);
    // Tall enough for the checklist and summaries without scrolling, within a small window.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 480));
    layout->addWidget(scroll, 1);

    // Deploying despite what the checks warn of takes a deliberate press: Return then cancels.
    const QList<CheckRow> rows = PreflightChecklist::checks(preview);
    // Skipped rows do not count here, so a preview whose only gaps are unreported capacity or
    // unchecked images still confirms normally.
    const bool warned = std::any_of(rows.cbegin(), rows.cend(),
        [](const CheckRow& r) { return r.outcome == CheckOutcome::Warn || r.outcome == CheckOutcome::Fail; });
    const QString label = deployLabel(preview);
    const DialogFoot foot = dialogFoot(this, QStringLiteral("Cancel"), label,
        warned || label != QLatin1String("Deploy") ? FootAction::Irreversible : FootAction::Confirms);
    deploy_ = foot.confirm;
    layout->addLayout(foot.row);
    // Cancel rejects and the deploy button accepts; the caller acts on the dialog's result.
    connect(foot.dismiss, &QPushButton::clicked, this, &QDialog::reject);
    connect(deploy_, &QPushButton::clicked, this, &QDialog::accept);
}
