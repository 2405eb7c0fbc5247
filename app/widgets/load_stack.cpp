/*
 * Stacks two pages, a centred spinner added first and a failure label, and switches between them.
 * The page that owns the stack adds its own content and shows it.
 */
#include "widgets/load_stack.h"

#include "api/api_exception.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QVBoxLayout>

LoadStack::LoadStack(const QString& failureName, QWidget* parent)
    : QStackedWidget(parent)
{
    spinner_ = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinner_);
    spinnerLayout->addWidget(new ProgressSpinner(36, spinner_), 0, Qt::AlignCenter);
    addWidget(spinner_);
    failure_ = new QLabel(this);
    failure_->setObjectName(failureName);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setWordWrap(true);
    // Plain text keeps an error message from being read as rich text.
    failure_->setTextFormat(Qt::PlainText);
    failure_->setContentsMargins(24, 24, 24, 24);
    addWidget(failure_);
}

void LoadStack::showLoading()
{
    setCurrentWidget(spinner_);
}

void LoadStack::showFailure(const QString& prefix, std::exception_ptr failure)
{
    // Replaces any earlier failure text.
    failure_->setText(prefix + errorText(failure));
    setCurrentWidget(failure_);
}
