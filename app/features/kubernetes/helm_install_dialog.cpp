/*
 * Builds the Helm install form on FormDialog and runs its checks before handing off to the page.
 * validate stops at the first problem, reports it through showFailure and focuses the field
 * concerned. On success it leaves the parsed values in checkedValues_, which request passes to
 * install_ together with the name and the chosen chart. chart_ is set only by setChart, which the
 * page's file picker calls, and the chart button then shows the file name.
 */
#include "features/kubernetes/helm_install_dialog.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/field_checks.h"
#include "widgets/plain_text.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

HelmInstallDialog::HelmInstallDialog(Install install, QWidget* parent)
    : FormDialog(QStringLiteral("Install or upgrade Helm chart"), QStringLiteral("Review"), QString(), 472, parent)
    , install_(std::move(install))
{
    const ColorScheme& c = AppTheme::current().colors;
    setBusyLabel(QStringLiteral("Checking…"));
    setClosableWhileBusy(true);

    auto* nameField = new TextField(QStringLiteral("Release name"));
    name_ = nameField->edit();
    addField(nameField);

    auto* chartRow = new QWidget;
    auto* chartLayout = new QHBoxLayout(chartRow);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartButton_ = new QPushButton(
        AppIcons::icon(AppIcons::Ref("upload"), c.primary), QStringLiteral("Select chart archive (.tgz)"), chartRow);
    chartButton_->setObjectName(QStringLiteral("chartButton"));
    chartButton_->setAutoDefault(false);
    chartLayout->addWidget(chartButton_);
    chartLayout->addStretch(1);
    addField(chartRow);

    addField(AppText::label(QStringLiteral("Values (JSON)"), AppText::bodySmall().withColor(c.onSurfaceVariant)));
    values_ = new QPlainTextEdit(QStringLiteral("{}"));
    values_->setObjectName(QStringLiteral("valuesEdit"));
    values_->setTabChangesFocus(true);
    AppText::apply(values_, AppText::mono(13));
    // Six lines tall; longer values scroll.
    const QFontMetrics metrics(values_->font());
    // Worked example: a line spacing of 17 and a document margin of 4 give 17 × 6 + 2 × 4 + 12 =
    // 122 px.
    values_->setFixedHeight(metrics.lineSpacing() * 6 + 2 * int(values_->document()->documentMargin()) + 12);
    addField(values_);
    // The chart button is disabled while the form is busy, so a different archive can't be picked
    // in the middle of a request.
    connect(this, &FormDialog::busyChanged, chartButton_, [this](bool busy) { chartButton_->setEnabled(!busy); });
}

QString HelmInstallDialog::releaseName() const
{
    return name_->text();
}

QString HelmInstallDialog::valuesText() const
{
    return values_->toPlainText();
}

void HelmInstallDialog::setChart(PickedFile chart)
{
    chartButton_->setText(plainMenuText(chart.name));
    chart_ = std::move(chart);
}

void HelmInstallDialog::showFailure(const QString& text)
{
    // Over the page, where the form's other messages show.
    SnackBar::show(parentWidget() ? parentWidget() : this, text);
}

bool HelmInstallDialog::validate()
{
    // The message shows over the page; the field it is about takes the focus.
    const auto refuse = [this](const QString& text, QWidget* field) {
        showFailure(text);
        FieldChecks::goTo(field, field);
        return false;
    };
    // The checks run chart, then values, then size; e.g. an unknown size, or 9 000 000 bytes
    // against the limit of 8 388 608, is refused only after the values have passed.
    if (!chart_)
        return refuse(QStringLiteral("Select a .tgz Helm chart first."), chartButton_);
    try {
        // The values are parsed from the text as it is now, and checkedValues_ is overwritten on
        // every attempt, so request sends what the last successful check saw.
        checkedValues_ = Json::parse(valuesText().toStdString());
    } catch (const Json::parse_error&) {
        return refuse(QStringLiteral("Values must be valid JSON."), values_);
    }
    if (!checkedValues_.is_object())
        return refuse(QStringLiteral("Values must be a JSON object."), values_);
    // The file may have grown after it was chosen: the bytes read decide too.
    if (!chart_->size || *chart_->size > maxChartBytes || chart_->bytes.size() > maxChartBytes)
        return refuse(QStringLiteral("Chart must be 8 MB or smaller."), chartButton_);
    return true;
}

QCoro::Task<FormDialog::Reply> HelmInstallDialog::request()
{
    // Without an install callback, the form answers Reply{} at once and nothing is sent.
    if (!install_)
        co_return Reply{};
    auto installing = install_(this, Inputs{releaseName(), *chart_, checkedValues_});
    co_return co_await installing;
}
