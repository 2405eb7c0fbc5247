#include "widgets/confirm_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/show_dialog.h"
#include "widgets/wrapped_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

ConfirmDialog::ConfirmDialog(
    const QString& title, const QString& text, const QString& confirmLabel, FootAction action, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // Titles and texts carry names from the control plane: never read them as markup. The text column is
    // a form's width, wider for a long title (up to a limit where the title wraps), narrowed only by a
    // small window. It is fixed: a wrapped label left to choose its own width takes a narrow, tall shape.
    auto* heading = new WrappedLabel(this);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(title);
    AppText::apply(heading, AppText::headlineSmall());
    const int titleWidth = heading->fontMetrics().horizontalAdvance(title) + 1;
    const int column = dialogColumnWidth(parent, std::clamp(titleWidth, 420, 560), 2 * 24);
    heading->setFixedWidth(column);
    layout->addWidget(heading);
    auto* body = new WrappedLabel(this);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setTextFormat(Qt::PlainText);
    body->setText(text);
    AppText::apply(body, AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant));
    body->setFixedWidth(column);
    layout->addWidget(body);
    const DialogFoot foot = dialogFoot(this, QStringLiteral("Cancel"), confirmLabel, action);
    cancel_ = foot.dismiss;
    auto* confirm = foot.confirm;
    layout->addLayout(foot.row);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

void ConfirmDialog::setCancelLabel(const QString& label)
{
    cancel_->setText(label);
}
