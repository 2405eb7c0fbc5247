#include "widgets/text_field.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

TextField::TextField(const QString& label, QWidget* parent)
    : QWidget(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_ = AppText::label(label, AppText::bodySmall(), this);
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(label);
    label_->setBuddy(edit_);
    error_ = AppText::label(QString(), AppText::bodySmall().withColor(c.error), this);
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(error_);
    setFocusProxy(edit_);
}

QString TextField::text() const
{
    return edit_->text();
}

QString TextField::label() const
{
    return label_->text();
}

void TextField::setError(const std::optional<QString>& error)
{
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
    edit_->setProperty("invalid", error.has_value());
    edit_->style()->unpolish(edit_);
    edit_->style()->polish(edit_);
}

std::optional<QString> TextField::error() const
{
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}
