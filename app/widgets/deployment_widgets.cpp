/*
 * Runs deployment changes that a maintenance window may refuse, and supplies the small widgets the
 * deployment screens share. runGatedAction loops: it calls the action with the current gate
 * options, and on a maintenance refusal it shows a GateDialog whose answer picks the options for
 * the next attempt. promptComment shows a CommentDialog and returns its trimmed text. Both await
 * their dialog through showDialog and guard it with a QPointer, since closing the parent can
 * delete it meanwhile. phaseTone maps status words to tones that StatusChip, StatusDot and
 * HealthBadge reuse, and the filter controls report user choices through callbacks.
 */
#include "widgets/deployment_widgets.h"

#include "api/api_exception.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/button_row.h"
#include "widgets/dialog_foot.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace deployment_widgets {
namespace {

// These are the three option sets an attempt can carry: none on the first try, then one per answer
// the gate dialog offers.
const GateOptions noGate{};
const GateOptions overrideGate{.overrideMaintenanceWindow = true, .scheduleForMaintenanceWindow = false};
const GateOptions scheduleGate{.overrideMaintenanceWindow = false, .scheduleForMaintenanceWindow = true};

// "Outside the maintenance window": Cancel, then the answers the refusal allows.
class GateDialog : public QDialog {
public:
    // The codes start at 10, so done() with either one never equals the QDialog::Rejected or
    // Accepted codes that Cancel or closing produce.
    enum Answer { Override = 10, Schedule = 11 };

    GateDialog(const MaintenanceWindowException& refusal, QWidget* parent)
        : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Outside the maintenance window"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 20);
        layout->setSpacing(16);
        auto* heading = AppText::label(windowTitle(), AppText::headlineSmall(), this);
        heading->setWordWrap(true);
        layout->addWidget(heading);
        // The refusal's text gets a full stop; when a next window is known, a blank line follows,
        // then "Next window: " and its formatted time.
        QString text = refusal.error + QLatin1Char('.');
        if (refusal.nextWindow)
            text += QStringLiteral("\n\nNext window: ") + formatTimestamp(*refusal.nextWindow);
        auto* body = AppText::label(text, AppText::bodyMedium(), this);
        body->setObjectName(QStringLiteral("gateText"));
        body->setWordWrap(true);
        body->setMinimumWidth(360);
        layout->addWidget(body);

        // Three answers may not fit a narrow window side by side: they wrap, the last line ending at the right.
        auto* buttons = new ButtonRow(this, Qt::AlignRight);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        AppTheme::setRole(cancel, "text");
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel);
        // Override appears only when the refusal allows it, and Schedule only when a next window
        // is known, so Cancel can be the only answer.
        if (refusal.canOverride) {
            auto* override = new QPushButton(QStringLiteral("Override — run now"), this);
            AppTheme::setRole(override, "text");
            connect(override, &QPushButton::clicked, this, [this] { done(Override); });
            buttons->addWidget(override);
        }
        // Return waits for the next window where it may; running now is never a default.
        QPushButton* byDefault = cancel;
        if (refusal.nextWindow) {
            auto* schedule = new QPushButton(QStringLiteral("Schedule for next window"), this);
            AppTheme::setRole(schedule, "filled");
            connect(schedule, &QPushButton::clicked, this, [this] { done(Schedule); });
            buttons->addWidget(schedule);
            byDefault = schedule;
        }
        // Auto-default is turned off on every button, so focus landing on Override never lets
        // Return run it; only byDefault answers Return.
        for (QPushButton* b : findChildren<QPushButton*>())
            b->setAutoDefault(false);
        byDefault->setDefault(true);
        layout->addWidget(buttons);
    }
};

// The comment prompt: a title, one field of up to three lines, Cancel and the confirm button.
class CommentDialog : public QDialog {
public:
    CommentDialog(
        const QString& title, const QString& confirmLabel, const QString& hint, bool destructive, QWidget* parent)
        : QDialog(parent)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 20);
        layout->setSpacing(16);
        auto* heading = AppText::label(title, AppText::headlineSmall(), this);
        heading->setWordWrap(true);
        layout->addWidget(heading);
        auto* fieldLabel = AppText::label(hint, AppText::labelMedium(), this);
        field = new QPlainTextEdit(this);
        field->setObjectName(QStringLiteral("comment"));
        field->setAccessibleName(hint);
        // Tab leaves the field instead of typing a tab character, while Enter still adds a line
        // inside it.
        field->setTabChangesFocus(true);
        field->setFixedWidth(420);
        const int lines = 3;
        // The height is three text lines plus padding, frame and slack. With a line spacing of 17
        // and a frame of 1, that is 51 + 16 + 2 + 8 = 77 pixels.
        field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 2 * 8 + 2 * field->frameWidth() + 8);
        fieldLabel->setBuddy(field);
        auto* fieldColumn = new QVBoxLayout;
        fieldColumn->setSpacing(4);
        fieldColumn->addWidget(fieldLabel);
        fieldColumn->addWidget(field);
        layout->addLayout(fieldColumn);

        const DialogFoot foot = dialogFoot(
            this, QStringLiteral("Cancel"), confirmLabel, destructive ? FootAction::Destroys : FootAction::Confirms);
        connect(foot.dismiss, &QPushButton::clicked, this, &QDialog::reject);
        connect(foot.confirm, &QPushButton::clicked, this, &QDialog::accept);
        layout->addLayout(foot.row);
        field->setFocus();
    }

    QPlainTextEdit* field;
};

} // namespace
} // namespace deployment_widgets

QCoro::Task<std::optional<QString>> promptComment(
    QWidget* context, QString confirmLabel, QString title, QString hint, bool destructive)
{
    // A QPointer is used because the dialog is a child of context and is deleted with it if
    // context closes while the await is pending.
    QPointer<deployment_widgets::CommentDialog> dialog
        = new deployment_widgets::CommentDialog(title, confirmLabel, hint, destructive, context);
    const int result = co_await showDialog(dialog);
    std::optional<QString> answer;
    // A dialog that has vanished counts as cancelled, because its field can no longer be read.
    if (dialog && result == QDialog::Accepted)
        answer = dialog->field->toPlainText().trimmed();
    // This frees the dialog now instead of leaving it to context; when the dialog is already gone,
    // the pointer is null and the delete does nothing.
    delete dialog.data();
    co_return answer;
}

QCoro::Task<std::optional<DeploymentActionOutcome>> runGatedAction(
    QWidget* context, GatedAction action, QString errorPrefix, bool showOutcome)
{
    using namespace deployment_widgets;
    // Messages go to the window, which outlives the page that started the change.
    QPointer<QWidget> window = context->window();
    // The page is watched separately because it decides whether a refusal may still ask, while the
    // window only carries messages.
    QPointer<QWidget> page = context;
    GateOptions options = noGate;
    // Each pass is one attempt. Only a maintenance refusal answered with Override or Schedule
    // loops again, so a retried run that is refused once more asks again.
    while (true) {
        std::optional<MaintenanceWindowException> refusal;
        try {
            DeploymentActionOutcome outcome = co_await action(options);
            if (showOutcome && window)
                SnackBar::show(window, outcome.describe());
            co_return outcome;
        } catch (const MaintenanceWindowException& e) {
            // The refusal is copied out and handled after the try, because co_await is not allowed
            // inside a catch handler.
            refusal = e;
        } catch (const std::exception& e) {
            if (window)
                SnackBar::show(window, errorPrefix + QStringLiteral(": ") + errorMessage(e));
            // Any other failure ends the run without a retry.
            co_return std::nullopt;
        }
        // A page that has closed asks nothing (a module page that is merely covered still asks).
        if (!page)
            co_return std::nullopt;
        // The dialog is parented to the page, so it is destroyed if the page closes while it is
        // open.
        QPointer<GateDialog> dialog = new GateDialog(*refusal, page);
        const int answer = co_await showDialog(dialog);
        // The dialog dies with its page when that closes while it is open.
        delete dialog.data();
        // Any other result, such as Cancel or Escape, ends the run with nothing.
        if (answer == GateDialog::Override)
            options = overrideGate;
        else if (answer == GateDialog::Schedule)
            options = scheduleGate;
        else
            co_return std::nullopt;
    }
}

StatusTone phaseTone(const QString& phase)
{
    // Words are matched exactly, including case. A word in none of the lists falls through to
    // Warning.
    static const QStringList healthy{"running", "healthy", "executed", "completed"};
    static const QStringList failed{"failed", "unhealthy", "rejected"};
    static const QStringList neutral{"stopped", "scheduled", "pending", "removed", "cancelled", "unknown"};
    if (healthy.contains(phase))
        return StatusTone::Healthy;
    if (failed.contains(phase))
        return StatusTone::Failed;
    if (neutral.contains(phase))
        return StatusTone::Neutral;
    return StatusTone::Warning;
}

QColor phaseColor(const QString& phase)
{
    return toneColor(phaseTone(phase));
}

QString humanizePhase(const QString& phase)
{
    if (phase.isEmpty())
        return phase;
    QString text = phase;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Only the first character is raised and the rest keeps its case, so "in_progress" becomes "In
    // progress".
    text[0] = text[0].toUpper();
    return text;
}

StatusChip::StatusChip(const QString& phase, QWidget* parent)
    : StatusPill(humanizePhase(phase), phaseTone(phase), parent)
{
}

StatusDot::StatusDot(const QString& phase, QWidget* parent)
    : StatusPill(humanizePhase(phase), phaseTone(phase), parent)
{
}

HealthBadge::HealthBadge(const QString& status, const QString& message, QWidget* parent)
    : QFrame(parent)
{
    const char* icon = "help";
    QString label = QStringLiteral("Health not verified");
    if (status == QLatin1String("healthy")) {
        icon = "verified";
        label = QStringLiteral("Verified healthy");
    } else if (status == QLatin1String("unhealthy")) {
        icon = "report";
        label = QStringLiteral("Unhealthy");
    } else if (status == QLatin1String("verifying")) {
        icon = "hourglass_empty";
        label = QStringLiteral("Verifying health");
    }
    // The status "unknown" takes a fixed colour instead of its Neutral tone. Every other status
    // uses phaseColor, so "verifying" gets the Warning colour.
    iconColor_ = status == QLatin1String("unknown") ? QColor::fromRgba(0xFF8D98A5) : phaseColor(status);
    AppTheme::setRole(this, "card");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(6);
    auto* glyph = new QLabel(this);
    // The pixmap is drawn at the widget's device pixel ratio so the 16-pixel icon stays sharp on
    // high-density screens.
    glyph->setPixmap(AppIcons::pixmap(AppIcons::Ref(icon), iconColor_, 16, devicePixelRatioF()));
    row->addWidget(glyph);
    label_ = AppText::label(label, AppText::labelMedium(), this);
    row->addWidget(label_);
    // A message is turned into rich text with normal white-space handling, which lets Qt wrap a
    // long tooltip; without a message the label itself is the tooltip.
    setToolTip(message.isEmpty() ? label : Qt::convertFromPlainText(message, Qt::WhiteSpaceNormal));
}

QString HealthBadge::label() const
{
    return label_->text();
}

InfoLine::InfoLine(const AppIcons::Ref& icon, const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent)
    , text_(label + QStringLiteral(": ") + value)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(AppIcons::pixmap(icon, c.onSurfaceVariant, 16, devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    // Two colours in one wrapping text: rich text made of escaped parts only.
    auto* text = new QLabel(this);
    AppText::apply(text, AppText::bodySmall());
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    // Both parts are HTML-escaped, so a label or value containing "<" or "&" shows as literal text
    // instead of markup.
    text->setText(
        QStringLiteral("<span style=\"color:%1\">%2: </span><span style=\"color:%3\">%4</span>")
            .arg(c.onSurfaceVariant.name(), label.toHtmlEscaped(), c.onSurface.name(), value.toHtmlEscaped()));
    text->setAccessibleName(text_);
    row->addWidget(text, 1);
}

QString InfoLine::text() const
{
    return text_;
}

FilterSearchField::FilterSearchField(
    const QString& hint, std::function<void(const QString&)> onSubmit, int width, QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setAccessibleName(hint);
    setFixedSize(width, 40);
    addAction(AppIcons::icon(AppIcons::Ref("search"), AppTheme::current().colors.onSurfaceVariant),
        QLineEdit::LeadingPosition);
    // The callback is moved into the lambda, and an empty function is allowed and ignored.
    connect(this, &QLineEdit::returnPressed, this, [this, onSubmit = std::move(onSubmit)] {
        if (onSubmit)
            onSubmit(text());
    });
}

FilterDropdown::FilterDropdown(const std::optional<QString>& current, const QString& allLabel, const Options& options,
    std::function<void(const std::optional<QString>&)> onChosen, int width, QWidget* parent)
    : QComboBox(parent)
{
    setFixedSize(width, 40);
    // Index 0 is the "all" entry and carries no data; the options follow from index 1, each
    // holding its value as item data.
    addItem(allLabel);
    for (const auto& [value, label] : options)
        addItem(label, value);
    if (current) {
        // A current value that matches no option leaves the selection on "all".
        const int at = findData(*current);
        if (at >= 0)
            setCurrentIndex(at);
    }
    // activated fires only when the user picks an entry, so setting the index above does not call
    // onChosen.
    connect(this, &QComboBox::activated, this, [this, onChosen = std::move(onChosen)] {
        if (onChosen)
            onChosen(value());
    });
}

std::optional<QString> FilterDropdown::value() const
{
    // Index 0, or -1 when nothing is selected, means no filter.
    if (currentIndex() <= 0)
        return std::nullopt;
    return currentData().toString();
}
