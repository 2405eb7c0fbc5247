/*
 * Builds the selection action bar as a two-page stack. The actions page holds a wide row and a
 * narrow row, both made from the same entries table; the busy page holds a spinner. Every button
 * in either row emits actionRequested with its entry's action string, so callers handle one signal
 * whichever form is shown. setBusy switches the stack page, and the parent's resize events, caught
 * by eventFilter, choose the form through setCompact.
 */
#include "features/containers/container_bulk_bar.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/progress_spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace container_bulk_bar {
namespace {

struct Entry {
    const char* label;
    const char* icon;
    const char* action;
};
// The order here is the order of both rows; the third field is the string emitted when the button
// is clicked.
constexpr Entry entries[]
    = {{"Start", "play_arrow", "start"}, {"Stop", "stop", "stop"}, {"Restart", "restart_alt", "restart"},
        {"Pause", "pause_circle", "pause"}, {"Resume", "play_circle", "resume"}, {"Remove", "delete", "remove"}};

// The remove entry is found by its action string and styled apart in both rows.
bool removes(const Entry& e)
{
    return QLatin1String(e.action) == QLatin1String("remove");
}

} // namespace
} // namespace container_bulk_bar

ContainerBulkBar::ContainerBulkBar(QWidget* parent)
    : QFrame(parent)
{
    using namespace container_bulk_bar;
    setObjectName(QStringLiteral("bulkBar"));
    AppTheme::setRole(this, "surfaceLow");
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    actions_ = new QWidget(stack_);
    auto* actionsLayout = new QVBoxLayout(actions_);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(actions_);

    // The six side by side, centred.
    buttons_ = new QWidget(actions_);
    buttonRow_ = new QHBoxLayout(buttons_);
    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->setSpacing(8);
    // Stretches on both sides keep the six buttons centred when the bar is wider than they need.
    buttonRow_->addStretch(1);
    for (const Entry& e : entries) {
        auto* b = new QPushButton(AppIcons::icon(AppIcons::Ref(e.icon), removes(e) ? c.onError : c.onSurfaceVariant),
            QString::fromLatin1(e.label), buttons_);
        if (removes(e))
            AppTheme::setRole(b, "danger");
        const QString action = QString::fromLatin1(e.action);
        connect(b, &QPushButton::clicked, this, [this, action] { emit actionRequested(action); });
        buttonRow_->addWidget(b);
    }
    buttonRow_->addStretch(1);
    // The row never widens the bar: where it does not fit, the narrow row stands in its place.
    buttons_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    actionsLayout->addWidget(buttons_);

    // The narrow row: the six share the width evenly, each label under its icon.
    compactButtons_ = new QWidget(actions_);
    auto* compactRow = new QHBoxLayout(compactButtons_);
    compactRow->setContentsMargins(0, 0, 0, 0);
    compactRow->setSpacing(4);
    const QColor red = QColor::fromRgba(0xFFF0625A);
    for (const Entry& e : entries) {
        auto* b = new QToolButton(compactButtons_);
        b->setText(QString::fromLatin1(e.label));
        b->setIcon(AppIcons::icon(AppIcons::Ref(e.icon), removes(e) ? red : c.onSurfaceVariant));
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFont(AppText::labelMedium().font);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The narrow row's remove button gets its text colour from a style sheet, while the wide
        // row's remove button uses the "danger" role.
        if (removes(e))
            b->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(red.name()));
        const QString action = QString::fromLatin1(e.action);
        connect(b, &QToolButton::clicked, this, [this, action] { emit actionRequested(action); });
        compactRow->addWidget(b);
    }
    actionsLayout->addWidget(compactButtons_);
    // The wide row shows first, which matches compact_ starting false; setCompact swaps the two
    // rows.
    compactButtons_->hide();

    busy_ = new QWidget(stack_);
    auto* busyLayout = new QHBoxLayout(busy_);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    busyLayout->addWidget(new ProgressSpinner(20, busy_), 0, Qt::AlignCenter);
    stack_->addWidget(busy_);
    // Without a parent, no resize is ever seen, so the bar keeps its wide form.
    if (parent)
        parent->installEventFilter(this);
}

void ContainerBulkBar::setBusy(bool busy)
{
    // The actions page keeps its wide or narrow form while the spinner shows, so leaving busy
    // brings the same form back.
    stack_->setCurrentWidget(busy ? busy_ : actions_);
}

bool ContainerBulkBar::isBusy() const
{
    return stack_->currentWidget() == busy_;
}

bool ContainerBulkBar::eventFilter(QObject* watched, QEvent* event)
{
    // The buttons side by side need their row's width and the bar's wide margins.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setCompact(buttonRow_->minimumSize().width() + 2 * 16 > parentWidget()->width());
    return QFrame::eventFilter(watched, event);
}

void ContainerBulkBar::setCompact(bool compact)
{
    // Further resizes on the same side of the threshold change nothing.
    if (compact == compact_)
        return;
    compact_ = compact;
    layout()->setContentsMargins(compact ? 8 : 16, compact ? 4 : 10, compact ? 8 : 16, compact ? 4 : 10);
    buttons_->setVisible(!compact);
    compactButtons_->setVisible(compact);
    // A hidden bar's layouts keep the sizes they knew: they are told now, so the room kept for the bar
    // is the height it shows with.
    for (QWidget* w : {actions_, static_cast<QWidget*>(stack_), static_cast<QWidget*>(this)})
        w->updateGeometry();
}
