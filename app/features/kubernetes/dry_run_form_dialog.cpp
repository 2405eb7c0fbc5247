/*
 * Builds the shared frame for Kubernetes forms that change a cluster only after a dry run. The
 * constructor puts one widget holding a tight vertical column into the form, and subclasses fill
 * it through label, line, namespaceChoice, gpuChoice and addToColumn. request takes the subclass's
 * change(), sends it as a dry run and shows a ConfirmDialog over the form with review text built
 * from the answer. Only if that review is accepted does it send the same change for real and run
 * onApplied. showFailure puts its text in a snack bar only while the form is visible.
 */
#include "features/kubernetes/dry_run_form_dialog.h"

#include "models/json_read.h"
#include "models/kubernetes.h"
#include "theme/app_text.h"
#include "widgets/confirm_dialog.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace dry_run_form_dialog {
namespace {

constexpr int fieldWidth = 480;

} // namespace
} // namespace dry_run_form_dialog

DryRunFormDialog::DryRunFormDialog(const QString& title, const QString& actionLabel, const QString& busyLabel,
    std::function<void()> onApplied, QWidget* parent)
    : FormDialog(title, actionLabel, QString(), dry_run_form_dialog::fieldWidth, parent)
    , onApplied_(std::move(onApplied))
{
    setBusyLabel(busyLabel);
    setClosableWhileBusy(true);
    fields_ = new QWidget(this);
    column_ = new QVBoxLayout(fields_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    addField(fields_);
}

QString DryRunFormDialog::estimatedPlacement(const Json& answer)
{
    const auto schedule = answer.find("schedule");
    if (schedule == answer.end() || schedule->is_null())
        return QStringLiteral("{}");
    const Json& object = jr::object(*schedule);
    const auto placements = object.find("placements");
    if (placements == object.end() || placements->is_null())
        return QStringLiteral("{}");
    return plainText(*placements);
}

void DryRunFormDialog::label(const QString& text)
{
    // Only labels after the first get the extra 6 px, so a field and the next label end up 6 + 6 =
    // 12 px apart while the top label sits flush.
    if (column_->count() > 0)
        column_->addSpacing(6);
    column_->addWidget(AppText::label(text, AppText::labelLarge(), fields_));
}

QLineEdit* DryRunFormDialog::line(const QString& text, const QString& value)
{
    label(text);
    auto* edit = new QLineEdit(value, fields_);
    edit->setObjectName(text);
    column_->addWidget(edit);
    return edit;
}

QComboBox* DryRunFormDialog::namespaceChoice(QStringList namespaces, const QString& chosen)
{
    label(QStringLiteral("Namespace"));
    auto* choice = new QComboBox(fields_);
    choice->setObjectName(QStringLiteral("Namespace"));
    // The list is a by-value copy, so appending leaves the caller's list alone; e.g. {"default",
    // "kube-system"} with chosen "apps" becomes three items and index 2 is selected.
    if (!namespaces.contains(chosen))
        namespaces << chosen;
    choice->addItems(namespaces);
    choice->setCurrentIndex(int(namespaces.indexOf(chosen)));
    column_->addWidget(choice);
    return choice;
}

QComboBox* DryRunFormDialog::gpuChoice(const QString& none, const QStringList& resources)
{
    const QString text = QStringLiteral("GPU resource (optional)");
    label(text);
    auto* choice = new QComboBox(fields_);
    choice->setObjectName(text);
    choice->addItem(none);
    // The `none` item carries no data while each GPU item's data equals its text, so item data
    // alone tells "no GPU" from a chosen resource.
    for (const QString& gpu : resources)
        choice->addItem(gpu, gpu);
    column_->addWidget(choice);
    return choice;
}

QLineEdit* DryRunFormDialog::hiddenGpuCount(const QString& value)
{
    // It is parented to the dialog rather than fields_ and never added to the column, so it takes
    // no place in the layout while its text stays readable.
    auto* edit = new QLineEdit(value, this);
    edit->setObjectName(QStringLiteral("GPU count"));
    edit->hide();
    return edit;
}

void DryRunFormDialog::addToColumn(QWidget* widget, int spaceBefore)
{
    if (spaceBefore > 0)
        column_->addSpacing(spaceBefore);
    widget->setParent(fields_);
    column_->addWidget(widget);
}

void DryRunFormDialog::showFailure(const QString& text)
{
    if (isVisible())
        SnackBar::show(this, text);
}

QCoro::Task<FormDialog::Reply> DryRunFormDialog::request()
{
    // Copies: the form may be closed (and deleted) during any wait.
    const Change made = change();
    const std::function<void()> onApplied = onApplied_;
    const QPointer<DryRunFormDialog> form(this);
    // The QPointer is captured by reference, so each call rechecks whether the form still exists
    // and is visible at that moment.
    const auto shown = [&form] { return form && form->isVisible(); };

    auto dryRun = made.send(true);
    const Json answer = co_await dryRun;
    if (!shown())
        co_return Reply::keepOpen();
    const QString text = made.reviewText(answer);
    auto* review = new ConfirmDialog(made.reviewTitle, text, made.applyLabel, made.effect, form);
    review->setCancelLabel(QStringLiteral("Back"));
    review->setObjectName(QStringLiteral("review"));
    review->setAttribute(Qt::WA_DeleteOnClose);
    auto reviewed = showDialog(review);
    const int yes = co_await reviewed;
    if (yes != QDialog::Accepted || !shown())
        co_return Reply::keepOpen();
    // The change itself is not left to land unseen behind a closed form.
    const DialogHold applying(form);
    auto apply = made.send(false);
    co_await apply;
    // onApplied is a local copy, so it still runs when the form was deleted while the change was
    // being applied.
    if (onApplied)
        onApplied();
    // After a successful change, the form closes only if it is still shown; a hidden or deleted
    // form gets keepOpen so that nothing acts on it.
    co_return shown() ? Reply{} : Reply::keepOpen();
}
