/*
 * Builds the form that creates or edits a container alert rule and turns its fields into a
 * ContainerAlertRule for the control plane. The constructor fills the fields from the given rule
 * or from defaults and records the threshold and duration texts it first showed. setMetric keeps
 * the metric, its unit label and an untouched default threshold in step. check is the one place
 * that reads the fields: validate runs it to put a message under the failing field, and request
 * runs it again to build the rule it sends with create or update. CPU is entered in cores and sent
 * times 100, and durations are entered in minutes and sent in seconds.
 */
#include "features/alerts/alert_rule_dialog.h"

#include "api/alerts_api.h"
#include "api/api_exception.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/column_scroll_area.h"
#include "widgets/field_checks.h"
#include "widgets/server_picker.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace alert_rule_dialog {
namespace {

// The messages check returns; each is shown at the field it names.
const QString nameRequired = QStringLiteral("Give the rule a name.");
const QString thresholdInvalid = QStringLiteral("Threshold must be a non-negative number.");
const QString memoryOutOfRange = QStringLiteral("Memory is a percentage of the limit (0–100).");
const QString durationInvalid = QStringLiteral("Duration must be 0–180 minutes.");

// The threshold's unit: "cores" for cpu, "processes" for pids, and "%" for memory and for any
// other metric name.
QString suffixFor(const QString& metric)
{
    if (metric == QLatin1String("cpu"))
        return QStringLiteral("cores");
    if (metric == QLatin1String("pids"))
        return QStringLiteral("processes");
    return QStringLiteral("%");
}

// A muted unit shown inside the right end of a line edit.
QLabel* addSuffix(QLineEdit* edit, const QString& text)
{
    // The label is a child of the edit and is placed by a layout set on the edit itself.
    auto* suffix
        = AppText::label(text, AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), edit);
    suffix->setObjectName(QStringLiteral("suffix"));
    // Clicks on the unit reach the edit beneath, so pressing on it still focuses the field.
    suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inside = new QHBoxLayout(edit);
    inside->setContentsMargins(0, 0, 10, 0);
    // The stretch pushes the unit to the right end of the edit.
    inside->addStretch(1);
    inside->addWidget(suffix);
    // Reserves 72 px on the right so typed text stops before the unit instead of running under it.
    edit->setTextMargins(0, 0, 72, 0);
    return suffix;
}

} // namespace
} // namespace alert_rule_dialog

AlertRuleDialog::AlertRuleDialog(
    ApiClient* client, std::optional<ContainerAlertRule> rule, ServerNameList serverNames, QWidget* parent)
    : FormDialog(rule ? QStringLiteral("Edit alert rule") : QStringLiteral("New alert rule"), QStringLiteral("Save"),
        QStringLiteral("Couldn't save rule: "), dialogColumnWidth(parent, 400, 2 * 24), parent)
    , client_(client)
    , rule_(std::move(rule))
{
    const bool editing = rule_.has_value();
    // A new rule starts on cpu.
    metric_ = editing ? rule_->metric : QStringLiteral("cpu");
    // When editing, the stored threshold is shown in field units (cpu 90 shows as "0.9"); a new
    // rule shows the cpu default "0.9".
    initialThresholdText_ = editing ? thresholdText(rule_->metric, rule_->threshold) : defaultThresholdText(metric_);
    // Integer division gives whole minutes: 300 s shows "5", and a stored 90 s shows "1".
    initialDurationText_ = QString::number((editing ? rule_->durationSeconds : 300) / 60);

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);

    name_ = new TextField(QStringLiteral("Name"), form);
    name_->edit()->setPlaceholderText(QStringLiteral("e.g. High CPU"));
    name_->edit()->setText(editing ? rule_->name : QString());
    fields->addWidget(name_);

    metricBox_ = new QComboBox(form);
    metricBox_->setObjectName(QStringLiteral("metric"));
    metricBox_->addItem(QStringLiteral("CPU (cores)"), QStringLiteral("cpu"));
    metricBox_->addItem(QStringLiteral("Memory (% of limit)"), QStringLiteral("memory"));
    metricBox_->addItem(QStringLiteral("Process count"), QStringLiteral("pids"));
    // A stored metric outside the three stays selected as its own text.
    if (metricBox_->findData(metric_) < 0)
        metricBox_->addItem(metric_, metric_);
    // Runs after the possible extra item, so findData always finds the metric here.
    metricBox_->setCurrentIndex(metricBox_->findData(metric_));
    fields->addWidget(ServerPicker::labelled(QStringLiteral("Metric"), metricBox_, form));

    auto* limits = new QHBoxLayout;
    limits->setSpacing(12);
    threshold_ = new TextField(QStringLiteral("Above"), form);
    // Only a hint to input methods; the number itself is checked in check.
    threshold_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    threshold_->edit()->setText(initialThresholdText_);
    thresholdSuffix_ = alert_rule_dialog::addSuffix(threshold_->edit(), alert_rule_dialog::suffixFor(metric_));
    duration_ = new TextField(QStringLiteral("For at least"), form);
    duration_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    duration_->edit()->setText(initialDurationText_);
    alert_rule_dialog::addSuffix(duration_->edit(), QStringLiteral("min"));
    limits->addWidget(threshold_, 1);
    limits->addWidget(duration_, 1);
    fields->addLayout(limits);

    server_ = new QComboBox(form);
    server_->setObjectName(QStringLiteral("server"));
    server_->addItem(QStringLiteral("All servers"), QVariant());
    // Each server's id is the item data that check reads back.
    for (const auto& [id, name] : serverNames)
        server_->addItem(name, id);
    // A server id not in the list gives -1, and the picker then falls back to "All servers" at
    // index 0.
    const int serverIndex = editing && rule_->serverId ? server_->findData(*rule_->serverId) : -1;
    server_->setCurrentIndex(serverIndex > 0 ? serverIndex : 0);
    fields->addWidget(ServerPicker::labelled(QStringLiteral("Server"), server_, form));

    container_ = new TextField(QStringLiteral("Container name (blank = all containers)"), form);
    container_->edit()->setPlaceholderText(QStringLiteral("Matched exactly; survives recreates"));
    container_->edit()->setText(editing ? rule_->containerName.value_or(QString()) : QString());
    fields->addWidget(container_);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    severity_ = editing ? rule_->severity : QStringLiteral("warning");
    // A QButtonGroup is exclusive by default, so the two segments behave like radio buttons.
    auto* severityGroup = new QButtonGroup(this);
    for (const auto& [label, value] : {std::pair{QStringLiteral("Warning"), QStringLiteral("warning")},
             std::pair{QStringLiteral("Critical"), QStringLiteral("critical")}}) {
        auto* segment = new QPushButton(label, form);
        AppTheme::setRole(segment, "segment");
        segment->setCheckable(true);
        // Not auto-default, so Enter in a field does not press a segment.
        segment->setAutoDefault(false);
        segment->setChecked(value == severity_);
        severityGroup->addButton(segment);
        // The init-capture copies the structured binding into the lambda; severity_ follows clicks
        // and is what check sends.
        connect(segment, &QPushButton::clicked, this, [this, value = value] { severity_ = value; });
        segments->addWidget(segment, 1);
    }
    fields->addLayout(segments);
    addField(form);

    // activated fires only on a user's choice, so the constructor's own setCurrentIndex does not
    // reach setMetric.
    connect(metricBox_, &QComboBox::activated, this,
        [this](int index) { setMetric(metricBox_->itemData(index).toString()); });
}

// An unknown metric has no default and gives an empty string.
QString AlertRuleDialog::defaultThresholdText(const QString& metric)
{
    if (metric == QLatin1String("memory"))
        return QStringLiteral("90");
    if (metric == QLatin1String("pids"))
        return QStringLiteral("500");
    if (metric == QLatin1String("cpu"))
        return QStringLiteral("0.9");
    return QString();
}

// cpu is stored in hundredths of a core. A whole value below 1e15 prints without decimals (memory
// 90 gives "90"), the bound keeping the qint64 cast in range; otherwise two decimals are printed
// and trailing zeros trimmed (cpu 12.345 gives 0.12345, then "0.12"; 85.5 gives "85.50", then
// "85.5").
QString AlertRuleDialog::thresholdText(const QString& metric, double threshold)
{
    const double value = metric == QLatin1String("cpu") ? threshold / 100 : threshold;
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 2);
    // Zeros are trimmed only after a decimal point, so those of the integer part stay.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

void AlertRuleDialog::setMetric(const QString& metric)
{
    // An item with no data or the metric already chosen changes nothing.
    if (metric.isEmpty() || metric == metric_)
        return;
    // Compared against the old metric's default before metric_ changes: switching cpu to memory
    // turns "0.9" into "90", while a typed "2" stays "2".
    if (threshold_->text().trimmed() == defaultThresholdText(metric_))
        threshold_->edit()->setText(defaultThresholdText(metric));
    metric_ = metric;
    thresholdSuffix_->setText(alert_rule_dialog::suffixFor(metric_));
}

// Fills `out` only after every check passed, so a failure leaves it as it was; `field` is set only
// when a pointer is given.
std::optional<QString> AlertRuleDialog::check(ContainerAlertRule& out, TextField** field) const
{
    namespace ard = alert_rule_dialog;
    const auto refuse = [field](const QString& problem, TextField* at) {
        if (field)
            *field = at;
        return problem;
    };
    const QString name = name_->text().trimmed();
    if (name.isEmpty())
        return refuse(ard::nameRequired, name_);
    const QString thresholdEntered = threshold_->text().trimmed();
    bool ok = false;
    // Must parse as a finite, non-negative number; memory is also capped at 100.
    const double number = thresholdEntered.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 0)
        return refuse(ard::thresholdInvalid, threshold_);
    if (metric_ == QLatin1String("memory") && number > 100)
        return refuse(ard::memoryOutOfRange, threshold_);
    const QString durationEntered = duration_->text().trimmed();
    // Whole minutes only, 0 to 180.
    const int minutes = durationEntered.toInt(&ok);
    if (!ok || minutes < 0 || minutes > 180)
        return refuse(ard::durationInvalid, duration_);

    // A new rule goes out with an empty id.
    out.id = rule_ ? rule_->id : QString();
    out.name = name;
    const QVariant server = server_->currentData();
    // "All servers" carries an invalid QVariant, which becomes no server id.
    out.serverId = server.isValid() ? std::optional(server.toString()) : std::nullopt;
    const QString container = container_->text().trimmed();
    // A blank container name means all containers.
    out.containerName = container.isEmpty() ? std::nullopt : std::optional(container);
    out.metric = metric_;
    // An untouched field keeps the stored value: its text is rounded (0.12345 cores shows as "0.12",
    // 90 s as "1" minute) and would otherwise overwrite the rule with the rounding.
    const bool sameMetric = rule_ && rule_->metric == metric_;
    if (sameMetric && thresholdEntered == initialThresholdText_)
        out.threshold = rule_->threshold;
    else
        out.threshold = metric_ == QLatin1String("cpu") ? number * 100 : number;
    // Duration units do not depend on the metric, so only an existing rule is needed: a stored 90
    // s shown as "1" stays 90 s, and "2" saves 120 s.
    if (rule_ && durationEntered == initialDurationText_)
        out.durationSeconds = rule_->durationSeconds;
    else
        out.durationSeconds = qint64(minutes) * 60;
    out.severity = severity_;
    // A new rule starts enabled; an edit keeps the stored flag.
    out.enabled = rule_ ? rule_->enabled : true;
    return std::nullopt;
}

bool AlertRuleDialog::validate()
{
    ContainerAlertRule rule;
    TextField* wanting = nullptr;
    const std::optional<QString> problem = check(rule, &wanting);
    // The problem shows at its field; the others' messages go.
    FieldChecks checks;
    // The container field is not listed because check never refuses it.
    for (TextField* field : {name_, threshold_, duration_})
        checks.check(field, field == wanting ? problem : std::nullopt);
    return checks.done();
}

QCoro::Task<FormDialog::Reply> AlertRuleDialog::request()
{
    ContainerAlertRule rule;
    // Rebuilds the rule from the current fields; no field pointer is needed here.
    check(rule);
    ApiClient* client = client_;
    const bool editing = rule_.has_value();
    // The control plane's refusal shows as it is; another failure after the dialog's prefix.
    std::optional<QString> refusal;
    try {
        if (editing) {
            auto task = client->updateContainerAlertRule(rule);
            co_await std::move(task);
        } else {
            auto task = client->createContainerAlertRule(rule);
            co_await std::move(task);
        }
    } catch (const ApiException& e) {
        // Only an ApiException is caught; any other exception leaves the coroutine.
        refusal = e.error;
    }
    if (refusal)
        co_return Reply::refused(*refusal);
    co_return Reply{};
}

QCoro::Task<std::optional<bool>> showAlertRuleDialog(
    QWidget* parent, ApiClient* client, std::optional<ContainerAlertRule> rule, ServerNameList serverNames)
{
    // Awaits the outcome FormDialog::showForOutcome reports for the newly made dialog.
    auto showing
        = FormDialog::showForOutcome(new AlertRuleDialog(client, std::move(rule), std::move(serverNames), parent));
    co_return co_await std::move(showing);
}
