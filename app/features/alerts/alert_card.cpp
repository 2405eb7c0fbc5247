/*
 * Builds the card for one container alert. The card has a wrapping head row with a status pill and
 * title, the container and server names, the selectable message, and a footer with the elapsed
 * time and an Acknowledge button. The static helpers title, timeText and lasted derive the shown
 * texts from the alert's fields. The time text is computed once, at construction, against the
 * current UTC time, and is not refreshed afterwards.
 */
#include "features/alerts/alert_card.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/formatting.h"
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AlertCard::AlertCard(ContainerAlert alert, QString serverName, std::function<void()> onAcknowledge, QWidget* parent)
    : QFrame(parent)
    , alert_(std::move(alert))
{
    const ColorScheme& c = AppTheme::current().colors;
    AppTheme::setRole(this, "card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(6);

    auto* head = new QWidget(this);
    auto* headLayout = new FlowLayout(head, 10, 6);
    headLayout->setContentsMargins(0, 0, 0, 0);
    const bool resolved = alert_.resolvedAt.has_value();
    // Resolved wins over severity, so a resolved critical alert shows "Resolved". Any unresolved
    // severity other than "critical" shows "Warning".
    StatusResult state{QStringLiteral("Warning"), StatusTone::Warning};
    if (resolved)
        state = {QStringLiteral("Resolved"), StatusTone::Healthy};
    else if (alert_.severity == QLatin1String("critical"))
        state = {QStringLiteral("Critical"), StatusTone::Failed};
    headLayout->addWidget(new StatusPill(state, head));
    QLabel* titleLabel = AppText::label(title(alert_), AppText::titleSmall(), head);
    headLayout->addWidget(titleLabel);
    // The acknowledged note appears only while the alert is still firing.
    if (alert_.acknowledgedAt && !resolved) {
        QLabel* note = AppText::label(
            QStringLiteral("· acknowledged"), AppText::bodySmall().withColor(c.onSurfaceVariant), head);
        // The smaller text sits on the title's baseline: both labels are as tall as the title, the note
        // pushed down by the difference of their ascents.
        const int drop = titleLabel->fontMetrics().ascent() - note->fontMetrics().ascent();
        // With a title ascent of 20 and a note ascent of 15, the note gets a 5-pixel top margin;
        // std::max keeps the margin from going negative if the note's font is the taller one.
        note->setContentsMargins(0, std::max(0, drop), 0, 0);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Both labels take the title's height and are top-aligned, so the flow layout's row lines
        // up their baselines.
        note->setFixedHeight(titleLabel->sizeHint().height());
        headLayout->addWidget(note);
    }
    layout->addWidget(head);

    auto* where = AppText::label(alert_.containerName + QStringLiteral(" on ") + serverName,
        AppText::bodyMedium().withWeight(QFont::DemiBold), this);
    where->setWordWrap(true);
    layout->addWidget(where);
    auto* message = AppText::label(alert_.message, AppText::bodyMedium().withColor(c.onSurfaceVariant), this);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    // Stretch factor 1 lets the time label take the spare width, which pushes the button to the
    // footer's right end.
    foot->addWidget(AppText::label(timeText(alert_, QDateTime::currentDateTimeUtc()),
                        AppText::bodySmall().withColor(c.onSurfaceVariant), this),
        1);
    auto* acknowledge = new QPushButton(QStringLiteral("Acknowledge"), this);
    AppTheme::setRole(acknowledge, "text");
    acknowledge->setAutoDefault(false);
    if (onAcknowledge) {
        // The lambda holds its own copy of the callback, so the card does not depend on the caller
        // keeping it.
        connect(acknowledge, &QPushButton::clicked, this, [onAcknowledge] { onAcknowledge(); });
    } else {
        // The card keeps its height once acknowledged, so the list does not move under the pointer.
        QSizePolicy policy = acknowledge->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        acknowledge->setSizePolicy(policy);
        acknowledge->hide();
    }
    foot->addWidget(acknowledge);
    layout->addLayout(foot);
}

QString AlertCard::title(const ContainerAlert& alert)
{
    // Anomalies take their title from the anomaly kind or metric. If metricLabel gives "CPU", the
    // title reads "Abnormal cpu usage". Other alerts use their rule name, or "Deleted rule" when
    // none is set.
    if (alert.kind == QLatin1String("anomaly")) {
        if (alert.anomalyKind == QStringLiteral("leak"))
            return QStringLiteral("Possible memory leak");
        return QStringLiteral("Abnormal ") + metricLabel(alert.metric).toLower() + QStringLiteral(" usage");
    }
    return alert.ruleName.value_or(QStringLiteral("Deleted rule"));
}

QString AlertCard::timeText(const ContainerAlert& alert, const QDateTime& now)
{
    if (!alert.resolvedAt)
        return QStringLiteral("Firing since ") + formatAgo(alert.startedAt, now);
    // An alert started at 10:00 and resolved at 11:30 passes 5400 seconds to lasted.
    return QStringLiteral("Resolved ") + formatAgo(*alert.resolvedAt, now) + QStringLiteral(" · lasted ")
        + lasted(alert.startedAt.secsTo(*alert.resolvedAt));
}

QString AlertCard::lasted(qint64 seconds)
{
    // Traces: 45 gives "45s", 125 gives "2 min" (the 5 seconds are dropped), and 5400 gives 90
    // minutes, written "1h 30m". A negative span also falls into this first branch.
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}
