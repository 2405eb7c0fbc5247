/*
 * Builds a dialog that picks a replica count: a heading, a minus, count and plus row, a note, and
 * Cancel and Scale buttons. Every change of the count goes through setReplicas, which keeps
 * replicas_, the label and the two buttons' enabled states in step. The caller reads replicas()
 * once the dialog is accepted.
 */
#include "features/deployments/scale_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/show_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ScaleDialog::ScaleDialog(const QString& service, qint64 initial, QWidget* parent)
    : QDialog(parent)
    , replicas_(initial)
{
    setObjectName(QStringLiteral("scaleDialog"));
    setWindowTitle(QStringLiteral("Scale ") + service);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    // A form's width, narrowed only by a small window: left to itself a wrapped text takes a narrow, tall
    // shape and the dialog with it.
    const int column = dialogColumnWidth(parent, 420, 2 * 24);
    // The heading reuses the window title set just above, so both read "Scale <service>".
    QLabel* heading = AppText::label(windowTitle(), AppText::headlineSmall(), this);
    heading->setWordWrap(true);
    heading->setFixedWidth(column);
    layout->addWidget(heading);
    auto* row = new QHBoxLayout;
    minus_ = new QToolButton(this);
    minus_->setText(QStringLiteral("−"));
    minus_->setAccessibleName(QStringLiteral("Fewer replicas"));
    plus_ = new QToolButton(this);
    plus_->setText(QStringLiteral("+"));
    plus_->setAccessibleName(QStringLiteral("More replicas"));
    count_ = AppText::label(QString(), AppText::headlineMedium(), this);
    count_->setAlignment(Qt::AlignCenter);
    count_->setMinimumWidth(64);
    row->addStretch(1);
    row->addWidget(minus_);
    row->addWidget(count_);
    row->addWidget(plus_);
    row->addStretch(1);
    layout->addLayout(row);
    auto* note = AppText::label(QStringLiteral("Existing containers keep running; only the difference is added or "
                                               "removed. A service that publishes a fixed host port can only run "
                                               "one replica."),
        AppText::bodySmall(), this);
    note->setWordWrap(true);
    note->setFixedWidth(column);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(this);
    AppTheme::setRole(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "text");
    auto* ok = buttons->addButton(QStringLiteral("Scale"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    AppTheme::setRole(ok, "filled");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Each click steps one from the current value; the bounds come from the buttons being
    // disabled, not from clamping here.
    connect(minus_, &QToolButton::clicked, this, [this] { setReplicas(replicas_ - 1); });
    connect(plus_, &QToolButton::clicked, this, [this] { setReplicas(replicas_ + 1); });
    // Runs last because it needs minus_, plus_ and count_ to exist; it fills the label and sets
    // which buttons start enabled.
    setReplicas(initial);
}

void ScaleDialog::setReplicas(qint64 value)
{
    replicas_ = value;
    count_->setText(QString::number(value));
    // An out-of-range start is shown as it is: with 0, minus is off and plus is on, so one click
    // gives 1; with 80, plus is off and minus steps down one at a time until 49, when plus comes
    // back.
    minus_->setEnabled(value > 1);
    plus_->setEnabled(value < 50);
}
