#include "features/kubernetes/helm_install_dialog.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/plain_text.h"
#include "widgets/text_field.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

HelmInstallDialog::HelmInstallDialog(QWidget* parent)
    : QDialog(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    const QString title = QStringLiteral("Install or upgrade Helm chart");
    setWindowTitle(title);
    setFixedWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(AppText::label(title, AppText::headlineSmall(), this));

    auto* nameField = new TextField(QStringLiteral("Release name"), this);
    name_ = nameField->edit();
    layout->addWidget(nameField);

    chartButton_ = new QPushButton(
        AppIcons::icon(AppIcons::Ref("upload"), c.primary), QStringLiteral("Select chart archive (.tgz)"), this);
    chartButton_->setObjectName(QStringLiteral("chartButton"));
    chartButton_->setAutoDefault(false);
    layout->addWidget(chartButton_, 0, Qt::AlignLeft);

    layout->addWidget(
        AppText::label(QStringLiteral("Values (JSON)"), AppText::bodySmall().withColor(c.onSurfaceVariant), this));
    values_ = new QPlainTextEdit(QStringLiteral("{}"), this);
    values_->setObjectName(QStringLiteral("valuesEdit"));
    values_->setTabChangesFocus(true);
    AppText::apply(values_, AppText::mono(13));
    // Six lines tall; longer values scroll.
    const QFontMetrics metrics(values_->font());
    values_->setFixedHeight(metrics.lineSpacing() * 6 + 2 * int(values_->document()->documentMargin()) + 12);
    layout->addWidget(values_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    AppTheme::setRole(cancel_, "text");
    cancel_->setAutoDefault(false);
    review_ = new QPushButton(QStringLiteral("Review"), this);
    AppTheme::setRole(review_, "filled");
    review_->setAutoDefault(false);
    review_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(review_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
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

void HelmInstallDialog::setBusy(bool busy)
{
    busy_ = busy;
    cancel_->setEnabled(!busy);
    chartButton_->setEnabled(!busy);
    review_->setEnabled(!busy);
    review_->setText(busy ? QStringLiteral("Checking…") : QStringLiteral("Review"));
}
