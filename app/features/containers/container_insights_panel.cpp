/*
 * Shows a container's insights from the control plane: it waits for the shared inspection, turns
 * its detail into resource limits, asks the client for insights judged against them, then rebuilds
 * its body from the answer. reload starts load without awaiting it. A generation counter lets only
 * the newest load store a result and redraw. redraw deletes every widget in body_ and builds the
 * new ones: a load-error line, or a sample note, banners for open alerts, and cards for abnormal
 * usage and recommended limits with an optional review button. The namespace helpers build the
 * labels, finding tiles and cards.
 */
#include "features/containers/container_insights_panel.h"

#include "api/alerts_api.h"
#include "api/run_detached.h"
#include "features/containers/container_inspection.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/describe_load_error.h"
#include "widgets/formatting.h"
#include "widgets/notice_banner.h"
#include "widgets/progress_spinner.h"
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace container_insights_panel {

// Colour of the load-failure line that redraw shows when no insights have arrived.
const QColor errorRed = QColor::fromRgba(0xFFF0625A);

// Plain text, so markup characters in server-supplied text are shown as typed; word wrap lets long
// messages fold inside the cards.
QLabel* wrapped(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = AppText::label(text, style, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A finding: a severity pill, its title beside it and the message below both.
QWidget* findingTile(const QString& severity, const QString& title, const QString& message, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("finding"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // A finding without a severity shows no pill.
    if (!severity.isEmpty()) {
        // Only the first letter is raised, so "critical" reads "Critical", and tone picks the
        // pill's colour from the raw word.
        const QString label = severity.left(1).toUpper() + severity.mid(1);
        top->addWidget(new StatusPill(label, ContainerInsightsPanel::tone(severity), tile), 0, Qt::AlignTop);
    }
    top->addWidget(wrapped(title, AppText::bodyMedium().withWeight(QFont::DemiBold), tile), 1);
    column->addLayout(top);
    column->addWidget(
        wrapped(message, AppText::bodySmall().withColor(tile->palette().color(QPalette::PlaceholderText)), tile));
    return tile;
}

// A card: icon and title with an optional button at the right, then its rows or its empty text.
QFrame* section(const QString& title, const char* icon, const QString& empty, QPushButton* button,
    const QList<QWidget*>& rows, QWidget* parent)
{
    auto* card = new QFrame(parent);
    AppTheme::setRole(card, "card");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* glyph = new QLabel(card);
    glyph->setPixmap(AppIcons::pixmap(AppIcons::Ref(icon), AppTheme::current().colors.primary, 18));
    heading->addWidget(glyph);
    heading->addWidget(AppText::label(title, AppText::titleSmall(), card), 1);
    // Both the button and the rows are reparented to the card, so deleting the card in redraw
    // deletes them too.
    if (button) {
        button->setParent(card);
        heading->addWidget(button);
    }
    column->addLayout(heading);
    // The empty text appears only when there are no rows, never beside them.
    if (rows.isEmpty())
        column->addWidget(
            wrapped(empty, AppText::bodySmall().withColor(card->palette().color(QPalette::PlaceholderText)), card));
    for (QWidget* row : rows) {
        row->setParent(card);
        column->addWidget(row);
    }
    return card;
}

} // namespace container_insights_panel

// Builds the heading and an empty body; redraw later fills the body and switches the refresh slot.
ContainerInsightsPanel::ContainerInsightsPanel(ApiClient* client, QString serverId, QString containerId,
    QPointer<ContainerInspection> inspection, ReviewSuggestedLimits review, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , containerId_(std::move(containerId))
    , inspection_(std::move(inspection))
    , review_(std::move(review))
{
    setObjectName(QStringLiteral("insights"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->addWidget(AppText::label(QStringLiteral("Insights"), AppText::titleMedium(), this), 1);
    // While loading, a small progress indicator stands in for the refresh icon.
    auto* refreshSlot = new QWidget(this);
    // Page 0 is the refresh button and page 1 the spinner; redraw selects them by these indexes,
    // so the order of addWidget matters.
    refreshStack_ = new QStackedLayout(refreshSlot);
    refresh_ = AppBar::iconButton(AppIcons::Ref("refresh"), QStringLiteral("Refresh insights"), refreshSlot);
    refresh_->setObjectName(QStringLiteral("refreshInsights"));
    connect(refresh_, &QToolButton::clicked, this, &ContainerInsightsPanel::reload);
    refreshStack_->addWidget(refresh_);
    auto* spinnerBox = new QWidget(refreshSlot);
    auto* spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ProgressSpinner(18, spinnerBox);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    refreshStack_->addWidget(spinnerBox);
    heading->addWidget(refreshSlot);
    column->addLayout(heading);
    body_ = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    column->addWidget(body_);
    // Comes last because load redraws before it waits, and redraw uses refresh_, refreshStack_ and
    // body_.
    reload();
}

void ContainerInsightsPanel::setInspection(QPointer<ContainerInspection> inspection)
{
    // The same inspection again starts no second request.
    if (inspection == inspection_)
        return;
    inspection_ = std::move(inspection);
    reload();
}

void ContainerInsightsPanel::reload()
{
    // The task is not awaited here; load itself checks that the widget still exists and that its
    // answer is still the newest.
    runDetached(load());
}

QString ContainerInsightsPanel::formatLimit(const QString& resource, qint64 value)
{
    // Zero and negative values have no numeric form: a reservation reads "none" and every other
    // resource reads "unlimited".
    if (value < 1)
        return resource == QLatin1String("memoryReservation") ? QStringLiteral("none") : QStringLiteral("unlimited");
    // Nano-CPUs become cores with two decimals, so 1500000000 gives "1.50 cores".
    if (resource == QLatin1String("cpu"))
        return QString::number(double(value) / 1e9, 'f', 2) + QStringLiteral(" cores");
    if (resource == QLatin1String("memory") || resource == QLatin1String("memoryReservation"))
        return formatBytes(value);
    // Any other resource, such as "pids" with 100, is shown as the bare number "100".
    return QString::number(value);
}

QString ContainerInsightsPanel::resourceLabel(const QString& resource)
{
    // An unknown key falls back to the key itself instead of an empty label.
    static const QHash<QString, QString> labels{{"cpu", "CPU limit"}, {"memory", "Memory limit"},
        {"memoryReservation", "Memory reservation"}, {"pids", "Process limit"}};
    return labels.value(resource, resource);
}

QString ContainerInsightsPanel::metricLabel(const QString& metric)
{
    static const QHash<QString, QString> labels{{"cpu", "CPU"}, {"memory", "Memory"}, {"pids", "Processes"}};
    return labels.value(metric, metric);
}

StatusTone ContainerInsightsPanel::tone(const QString& severity)
{
    // Any other word, including an empty severity, gets the neutral tone.
    if (severity == QLatin1String("critical"))
        return StatusTone::Failed;
    if (severity == QLatin1String("warning"))
        return StatusTone::Warning;
    return StatusTone::Neutral;
}

QCoro::Task<void> ContainerInsightsPanel::load()
{
    // A guarded pointer, so the code after each co_await can tell whether the panel was destroyed
    // meanwhile.
    QPointer<ContainerInsightsPanel> self(this);
    // The newest load wins: an older one's answer is dropped.
    const int generation = ++generation_;
    // Only the error is cleared. insights_ is kept, so the last answer stays on screen under the
    // spinner.
    loading_ = true;
    error_ = nullptr;
    redraw();

    // Yields no detail when the inspection failed, was deleted, or was never given.
    QCoro::Task<std::optional<ContainerDetail>> waiting = ContainerInspection::wait(inspection_);
    const std::optional<ContainerDetail> detail = co_await std::move(waiting);
    // Repeated after every suspension, because the panel may be gone or superseded at each one.
    if (!self || generation != generation_)
        co_return;
    // Without a detail (the inspection failed) the control plane judges without limits.
    std::optional<ResourceLimits> limits;
    // The four limits come straight from the inspected detail; without a detail, limits stays
    // empty.
    if (detail)
        limits = ResourceLimits{
            detail->nanoCpus, detail->memoryLimitBytes, detail->memoryReservationBytes, detail->pidsLimit};
    std::optional<ContainerInsights> insights;
    std::exception_ptr error;
    // The exception is captured instead of propagating so that the staleness check below runs
    // before anything is stored.
    try {
        QCoro::Task<ContainerInsights> request = client_->getContainerInsights(serverId_, containerId_, limits);
        insights = co_await std::move(request);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || generation != generation_)
        co_return;
    // A success replaces the old insights. A failure stores only the error, and redraw shows that
    // error only while there are no insights, so an earlier answer stays visible after a failed
    // refresh.
    if (insights)
        insights_ = std::move(insights);
    else
        error_ = error;
    loading_ = false;
    redraw();
}

QCoro::Task<void> ContainerInsightsPanel::review(ResourceLimits limits)
{
    // Without a callback the click does nothing.
    if (!review_)
        co_return;
    QCoro::Task<bool> reviewing = review_(limits);
    // The saved flag is not used; the panel does not reload after a save.
    co_await std::move(reviewing);
}

void ContainerInsightsPanel::redraw()
{
    // Clicks are blocked while a load runs, and the stack shows the spinner page instead of the
    // button.
    refresh_->setEnabled(!loading_);
    refreshStack_->setCurrentIndex(loading_ ? 1 : 0);

    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    // Every widget in the body is deleted with its layout item before the new ones are built, so
    // repeated redraws do not stack up.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor muted = palette().color(QPalette::PlaceholderText);
    // No insights yet: the body holds the error line after a failure, or stays empty while the
    // first load runs.
    if (!insights_) {
        if (error_) {
            auto* line = container_insights_panel::wrapped(
                QStringLiteral("Couldn't load insights: ") + describeLoadError(error_),
                AppText::bodyMedium().withColor(container_insights_panel::errorRed), body_);
            line->setObjectName(QStringLiteral("insightsError"));
            column->addWidget(line);
        }
        return;
    }
    const ContainerInsights& in = *insights_;
    // The sample count and start time are shown only when the answer carries stats.
    if (in.stats)
        column->addWidget(container_insights_panel::wrapped(
            QStringLiteral("Based on %1 samples since %2.").arg(in.stats->sampleCount).arg(formatAgo(in.stats->from)),
            AppText::bodySmall().withColor(muted), body_));

    for (const ContainerAlert& alert : in.openAlerts) {
        // An anomaly alert is titled from its metric, so "memory" gives "Abnormal memory usage".
        // Other alerts use their rule name, or a generic title when it is absent.
        const QString title = alert.kind == QLatin1String("anomaly")
            ? QStringLiteral("Abnormal ") + metricLabel(alert.metric).toLower() + QStringLiteral(" usage")
            : alert.ruleName.value_or(QStringLiteral("Alert rule breached"));
        column->addWidget(new NoticeBanner(tone(alert.severity), AppIcons::Ref("notifications_active"), title,
            alert.message + QStringLiteral(" Firing since ") + formatAgo(alert.startedAt) + QLatin1Char('.'), {}, {},
            body_));
    }

    QList<QWidget*> anomalies;
    for (const ResourceAnomaly& a : in.anomalies) {
        const QString title = a.kind == QLatin1String("leak") ? QStringLiteral("Possible memory leak")
                                                              : metricLabel(a.metric) + QStringLiteral(" spike");
        anomalies.append(container_insights_panel::findingTile(a.severity, title, a.message, body_));
    }
    // The empty text depends on whether any usage history exists.
    column->addWidget(container_insights_panel::section(QStringLiteral("Abnormal usage"), "insights",
        in.stats ? QStringLiteral("Nothing unusual — usage is in line with its recent baseline.")
                 : QStringLiteral("No usage history yet."),
        nullptr, anomalies, body_));

    QList<QWidget*> recommendations;
    for (const ResourceRecommendation& r : in.recommendations) {
        // Example title: "CPU limit: 1.00 cores → 0.50 cores", with both values passed through
        // formatLimit.
        const QString title = resourceLabel(r.resource) + QStringLiteral(": ") + formatLimit(r.resource, r.current)
            + QStringLiteral(" → ") + formatLimit(r.resource, r.suggested);
        recommendations.append(container_insights_panel::findingTile(r.severity, title, r.message, body_));
    }
    QPushButton* apply = nullptr;
    // The button appears only when there is something to apply and a review callback to apply it
    // with.
    if (!in.recommendations.isEmpty() && review_) {
        // A single ampersand marks a mnemonic in button text, so it is doubled to display "Review
        // & apply".
        apply = new QPushButton(QStringLiteral("Review && apply"), body_);
        apply->setObjectName(QStringLiteral("reviewLimits"));
        AppTheme::setRole(apply, "tonal");
        apply->setIcon(AppIcons::icon(AppIcons::Ref("auto_fix_high"), palette().color(QPalette::ButtonText)));
        // The lambda captures its own copy, so a click applies the suggested limits of the answer
        // that was drawn.
        const ResourceLimits suggested = in.suggestedLimits;
        connect(apply, &QPushButton::clicked, this, [this, suggested] { runDetached(review(suggested)); });
    }
    // Below 90 samples, or with no stats, an empty list is explained as missing history instead of
    // as limits that already fit.
    const bool enoughHistory = in.stats && in.stats->sampleCount >= 90;
    column->addWidget(container_insights_panel::section(QStringLiteral("Recommended limits"), "tune",
        enoughHistory ? QStringLiteral("Current limits fit observed usage well.")
                      : QStringLiteral("Recommendations need about 30 minutes of usage history."),
        apply, recommendations, body_));
}
