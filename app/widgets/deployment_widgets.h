#pragma once
// What the deployment screens share: the gated run of a change that a maintenance window may refuse,
// the tones and words of phases, and the small parts and filter controls built on them.
#include "models/deployment.h"
#include "theme/app_icons.h"
#include "widgets/status_pill.h"

#include <QComboBox>
#include <QCoroTask>
#include <QLineEdit>
#include <functional>
#include <optional>

class QLabel;

// Runs `action` with no gate option set. When a maintenance window refuses it and the page that
// started it (`context`) is still shown, asks "Outside the maintenance window" and runs it again with
// the chosen option, as often as it is refused. Any other failure shows `errorPrefix` + ": " + the
// message in a snack bar over the window taken at the start (also after the page closed). Completes
// with the outcome of the attempt that succeeded (shown by its describe() when `showOutcome`), or
// nothing when it failed, was cancelled or the page is gone.
using GatedAction = std::function<QCoro::Task<DeploymentActionOutcome>(GateOptions)>;
QCoro::Task<std::optional<DeploymentActionOutcome>> runGatedAction(
    QWidget* context, GatedAction action, QString errorPrefix, bool showOutcome = true);

// Asks for a decision's comment: `title`, one field labelled `hint` (up to three lines, Enter adds a
// line), "Cancel" and the `confirmLabel` button (red when `destructive`). Completes with the trimmed
// text, possibly empty, or nothing when cancelled or dismissed.
QCoro::Task<std::optional<QString>> promptComment(QWidget* context, QString confirmLabel, QString title,
    QString hint = QStringLiteral("Comment (optional)"), bool destructive = false);

// The tone of a phase word (deployment, revision, build, health or request status), compared whole.
StatusTone phaseTone(const QString& phase);
QColor phaseColor(const QString& phase);
// "pending_approval" → "Pending approval"; the empty word stays empty.
QString humanizePhase(const QString& phase);

// A phase as a pill: its humanized word in its tone.
class StatusChip : public StatusPill {
    Q_OBJECT

public:
    explicit StatusChip(const QString& phase, QWidget* parent = nullptr);
};

// The same pill where a screen marks a row's phase.
class StatusDot : public StatusPill {
    Q_OBJECT

public:
    explicit StatusDot(const QString& phase, QWidget* parent = nullptr);
};

// A compact chip with a 16-pixel icon and the health's label; the message (or the label) as tooltip.
class HealthBadge : public QFrame {
    Q_OBJECT

public:
    HealthBadge(const QString& status, const QString& message, QWidget* parent = nullptr);

    QString label() const;
    QColor iconColor() const { return iconColor_; }

private:
    QLabel* label_;
    QColor iconColor_;
};

// One line of a detail list: a muted 16-pixel icon, then "label: " muted and the value, wrapping.
class InfoLine : public QWidget {
    Q_OBJECT

public:
    InfoLine(const AppIcons::Ref& icon, const QString& label, const QString& value, QWidget* parent = nullptr);

    QString text() const;

private:
    QString text_;
};

// A search field above a list: 280 by 40 with a search icon; `onSubmit` gets the text on Enter only.
class FilterSearchField : public QLineEdit {
    Q_OBJECT

public:
    FilterSearchField(
        const QString& hint, std::function<void(const QString&)> onSubmit, int width = 280, QWidget* parent = nullptr);
};

// A drop-down above a list: the "all" entry (no value), then one entry per option in the given order.
// `onChosen` gets the chosen value, or nothing for "all".
class FilterDropdown : public QComboBox {
    Q_OBJECT

public:
    using Options = QList<std::pair<QString, QString>>; // value, label

    FilterDropdown(const std::optional<QString>& current, const QString& allLabel, const Options& options,
        std::function<void(const std::optional<QString>&)> onChosen, int width, QWidget* parent = nullptr);

    std::optional<QString> value() const;
};
