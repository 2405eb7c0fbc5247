#include "widgets/busy_button.h"

#include "theme/app_theme.h"
#include "widgets/progress_spinner.h"

#include <QStyleOptionButton>
#include <QStylePainter>

BusyButton::BusyButton(const QString& label, QWidget* parent)
    : BusyButton(label, 16, parent)
{
}

BusyButton::BusyButton(const QString& label, int spinnerSize, QWidget* parent)
    : QPushButton(label, parent)
    , label_(label)
    , spinner_(new ProgressSpinner(spinnerSize, this))
{
    AppTheme::setRole(this, "filled");
    setAutoDefault(false);
    spinner_->setColor(AppTheme::current().colors.onSurfaceVariant);
    spinner_->hide();
}

void BusyButton::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    // Keep the width of the label so the dialog does not jump.
    if (busy)
        setMinimumWidth(width());
    setText(busy ? busyLabel_ : label_);
    spinner_->setVisible(busy && busyLabel_.isEmpty());
    if (busy)
        hold_ = PressGuard::hold(this);
    else
        hold_.reset();
    if (!busy)
        setMinimumWidth(0);
    update();
}

void BusyButton::paintEvent(QPaintEvent* event)
{
    if (!busy_) {
        QPushButton::paintEvent(event);
        return;
    }
    // Drawn as a disabled button (the style sheet's disabled colours), with its focus ring.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}
