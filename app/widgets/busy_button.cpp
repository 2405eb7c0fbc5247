/*
 * Shows buttons as busy while they keep their focus. BusyButton swaps its own text for a busy
 * label or a centred spinner and paints with disabled colours. BusyMark is a child object put on
 * any button: it saves the icon, text and size limits, fixes the size, shows a spinner, and
 * restores all of these when removed.
 */
#include "widgets/busy_button.h"

#include "theme/app_theme.h"
#include "widgets/progress_spinner.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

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
    // Repeating the current state does nothing, so the width lock and the press guard are never
    // taken twice.
    if (busy_ == busy)
        return;
    busy_ = busy;
    // Keep the width of the label so the dialog does not jump.
    if (busy)
        setMinimumWidth(width());
    // The minimum width is pinned before the text changes, so a shorter busy label or the spinner
    // cannot shrink the button.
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
    // Hover, pressed and checked looks are cleared along with enabled.
    option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // Centres the spinner: on a 100×36 button, a spinner 16 px wide and high lands at (42, 10).
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

// The spinner is the button height minus 8, kept within 8..16: a height of 36 gives 16, and 20
// gives 12.
BusyMark::BusyMark(QAbstractButton* button)
    : QObject(button)
    , button_(button)
    , spinner_(new ProgressSpinner(std::min(16, std::max(8, button->height() - 8)), button))
{
    setObjectName(QStringLiteral("busyMark"));
    spinner_->setObjectName(QStringLiteral("busySpinner"));
    spinner_->setColor(AppTheme::current().colors.onSurfaceVariant);
    spinner_->setToolTip(button->toolTip());
    icon_ = button->icon();
    text_ = button->text();
    minimum_ = button->minimumSize();
    maximum_ = button->maximumSize();
    // The room it had: nothing beside it moves.
    button->setFixedSize(button->size().isEmpty() ? button->sizeHint() : button->size());
    // Icon and text are cleared only after the size is fixed, so the emptied button keeps its old
    // room.
    button->setIcon(QIcon());
    button->setText(QString());
    button->installEventFilter(this);
    resizeSpinner();
    spinner_->show();
    hold_ = PressGuard::hold(button);
}

void BusyMark::set(QAbstractButton* button, bool busy)
{
    auto* mark = button->findChild<BusyMark*>(QStringLiteral("busyMark"), Qt::FindDirectChildrenOnly);
    // A direct child named busyMark is the busy state, so setting the state a button already has
    // does nothing.
    if (busy == bool(mark))
        return;
    if (busy) {
        new BusyMark(button);
        return;
    }
    button->removeEventFilter(mark);
    // Restoring both limits undoes the fixed size set when the mark was made.
    button->setMinimumSize(mark->minimum_);
    button->setMaximumSize(mark->maximum_);
    button->setIcon(mark->icon_);
    button->setText(mark->text_);
    delete mark->spinner_;
    // Deleting the mark also destroys its hold_, the press guard taken when it was made.
    delete mark;
}

void BusyMark::setGroupBusy(const QList<QAbstractButton*>& buttons, bool busy, bool enabled)
{
    for (QAbstractButton* b : buttons) {
        const bool pressed = busy && b->hasFocus();
        set(b, pressed);
        // While busy, the focused button stays on and busy and the others go off. When idle, none
        // is busy and each is on only if `enabled`.
        b->setEnabled(pressed || (!busy && enabled));
    }
}

QString BusyMark::label(const QAbstractButton* button)
{
    auto* mark = button->findChild<BusyMark*>(QStringLiteral("busyMark"), Qt::FindDirectChildrenOnly);
    return mark ? mark->text_ : button->text();
}

bool BusyMark::isBusy(const QAbstractButton* button)
{
    return button->findChild<BusyMark*>(QStringLiteral("busyMark"), Qt::FindDirectChildrenOnly);
}

void BusyMark::resizeSpinner()
{
    spinner_->move((button_->width() - spinner_->width()) / 2, (button_->height() - spinner_->height()) / 2);
}

bool BusyMark::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        resizeSpinner();
    return false;
}
