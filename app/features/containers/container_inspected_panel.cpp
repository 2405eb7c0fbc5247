/*
 * Renders one container inspection as headed sections of label and value rows, rebuilt from
 * scratch on every showDetail call. An error text takes precedence over a detail, and having
 * neither shows a spinner. For administrators, buttons on the headings emit signals carrying the
 * shown detail. Those buttons are kept in buttons_ through guarded pointers, so setBusy can enable
 * or disable them later.
 */
#include "features/containers/container_inspected_panel.h"

#include "features/containers/container_detail_rows.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace container_inspected_panel {
namespace {

const QColor detailAmber(0xE0, 0xA9, 0x3B);

// Zero means no CPU limit. Otherwise nano-CPUs become cores with two decimals, so 2500000000 gives
// "2.50 cores".
QString cores(qint64 nanoCpus)
{
    return nanoCpus == 0 ? QStringLiteral("unlimited") : QString::number(double(nanoCpus) / 1e9, 'f', 2) + " cores";
}

} // namespace
} // namespace container_inspected_panel

ContainerInspectedPanel::ContainerInspectedPanel(bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , isAdmin_(isAdmin)
{
    setObjectName(QStringLiteral("inspected"));
    // The layout is created once here; showDetail casts it back to a QVBoxLayout and empties it on
    // each call.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void ContainerInspectedPanel::setBusy(bool busy)
{
    // Buttons that were already deleted have null guarded pointers; removing them first keeps the
    // loop from dereferencing them.
    buttons_.removeAll(nullptr);
    for (const QPointer<QWidget>& w : std::as_const(buttons_))
        w->setEnabled(!busy);
}

void ContainerInspectedPanel::showDetail(
    const std::optional<ContainerDetail>& detail, const std::optional<QString>& error, bool canRollBack, bool busy)
{
    using namespace container_detail_rows;
    auto* column = static_cast<QVBoxLayout*>(layout());
    // All earlier content is deleted, so the button list is cleared as well to drop pointers to
    // the deleted buttons.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    buttons_.clear();

    auto* body = new QWidget(this);
    column->addWidget(body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);

    // The error is checked before the detail, so an error text wins even if a detail is also
    // passed.
    if (error) {
        auto* line = AppText::selectableLabel(QStringLiteral("Failed to load container details: ") + *error,
            AppText::bodyMedium().withColor(container_inspected_panel::detailAmber), body);
        line->setObjectName(QStringLiteral("detailError"));
        col->addWidget(line);
        return;
    }
    if (!detail) {
        col->addWidget(new ProgressSpinner(28, body), 0, Qt::AlignHCenter);
        return;
    }
    // The lambdas capture this copy, so each signal carries the detail as it was shown when the
    // button was built.
    const ContainerDetail d = *detail;
    // Each button starts enabled or disabled by busy and is recorded in buttons_ for later setBusy
    // calls.
    auto addButton = [&](QHBoxLayout* heading, const QString& text, const QString& icon, auto run) {
        auto* button = new QPushButton(text, body);
        if (!icon.isEmpty())
            button->setIcon(AppIcons::icon(AppIcons::Ref(icon), palette().color(QPalette::ButtonText)));
        button->setEnabled(!busy);
        connect(button, &QPushButton::clicked, this, run);
        heading->addWidget(button);
        buttons_.append(button);
    };

    QHBoxLayout* restart = addHeading(col, body, QStringLiteral("Restart policy"));
    if (isAdmin_)
        addButton(restart, QStringLiteral("Change"), {}, [this, d] { emit restartPolicyRequested(d); });
    QList<DetailRow> policy{{"Policy", d.restartPolicyName.isEmpty() ? QStringLiteral("—") : d.restartPolicyName}};
    // A zero retry count is left out; only a positive limit gets its own row.
    if (d.restartPolicyMaxRetryCount > 0)
        policy.append({"Max retries", QString::number(d.restartPolicyMaxRetryCount)});
    policy.append({"Restart count", QString::number(d.restartCount)});
    addRows(col, body, policy);

    QHBoxLayout* limits = addHeading(col, body, QStringLiteral("Resource limits"));
    if (isAdmin_)
        addButton(limits, QStringLiteral("Resize"), {}, [this, d] { emit resizeRequested(d); });
    // Zero means no limit here, shown as "unlimited", or as "none" for the reservation.
    addRows(col, body,
        {{"CPU", container_inspected_panel::cores(d.nanoCpus)},
            {"Memory limit", d.memoryLimitBytes == 0 ? QStringLiteral("unlimited") : formatBytes(d.memoryLimitBytes)},
            {"Memory reservation",
                d.memoryReservationBytes == 0 ? QStringLiteral("none") : formatBytes(d.memoryReservationBytes)},
            {"Process limit", d.pidsLimit == 0 ? QStringLiteral("unlimited") : QString::number(d.pidsLimit)}});

    QList<DetailRow> health{
        {"Status", d.healthStatus.isEmpty() ? QStringLiteral("no healthcheck configured") : d.healthStatus}};
    if (d.healthFailingStreak > 0)
        health.append({"Failing streak", QString::number(d.healthFailingStreak)});
    addSection(col, body, QStringLiteral("Health"), health);

    if (!d.healthLog.isEmpty()) {
        QList<DetailRow> log;
        // The health log is listed in reverse of its stored order. An entry with exit code 1 and
        // output "timeout" reads "exit 1 — timeout".
        for (auto it = d.healthLog.crbegin(); it != d.healthLog.crend(); ++it) {
            const QString output = it->output.trimmed();
            log.append({exact(it->startedAt),
                QStringLiteral("exit ") + QString::number(it->exitCode)
                    + (output.isEmpty() ? QString() : " — " + output)});
        }
        addSection(col, body, QStringLiteral("Health-check history"), log);
    }

    auto words = [](const QStringList& list) { return list.isEmpty() ? QStringLiteral("—") : list.join(' '); };
    QList<DetailRow> config{{"Image", d.image.isEmpty() ? QStringLiteral("—") : d.image}, {"Command", words(d.command)},
        {"Entrypoint", words(d.entrypoint)},
        {"Working dir", d.workingDir.isEmpty() ? QStringLiteral("—") : d.workingDir}};
    // An explicit "none" row stands in when there are no labels; otherwise each label gets its own
    // row.
    if (d.labels.isEmpty())
        config.append({"Labels", QStringLiteral("none")});
    for (auto it = d.labels.begin(); it != d.labels.end(); ++it)
        config.append({QStringLiteral("Label: ") + it.key(), it.value()});
    addSection(col, body, QStringLiteral("Configuration"), config);

    QHBoxLayout* envHeading = addHeading(col, body, QStringLiteral("Environment variables"));
    if (isAdmin_) {
        // Rollback is offered only with canRollBack, while Recreate is always offered to
        // administrators.
        if (canRollBack)
            addButton(envHeading, QStringLiteral("Rollback"), QStringLiteral("history"),
                [this] { emit rollbackRequested(); });
        addButton(envHeading, QStringLiteral("Recreate"), QStringLiteral("refresh"),
            [this, d] { emit recreateRequested(d); });
    }
    QList<DetailRow> env;
    for (const QString& entry : d.env) {
        // Splits at the first '=' only, so "A=b=c" gives key "A" and value "b=c". An entry with no
        // '=' becomes a key with a blank value.
        const qsizetype eq = entry.indexOf('=');
        if (eq < 0)
            env.append({entry, QString()});
        else
            env.append({entry.left(eq), entry.mid(eq + 1)});
    }
    // A placeholder row keeps the section from rendering empty.
    if (env.isEmpty())
        env.append({{}, QStringLiteral("No environment variables")});
    addRows(col, body, env);
}
