/*
 * Switches a stacked widget among a loading spinner, a single message page, the table and the
 * cards. The message page is replaced through setMessage, and messageKind_ records which kind is
 * shown so an identical message is not rebuilt. Showing a message forgets the collapsed state of
 * both views. showRows chooses a view by width and is called again on resize while rows are
 * visible.
 */
#include "features/containers/container_list_area.h"

#include "features/containers/container_card_list.h"
#include "features/containers/container_table.h"
#include "theme/app_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/state_message.h"

#include <QVBoxLayout>
#include <optional>

namespace {

// The table from this width of the area, the cards below it.
constexpr int tableWidth = 720;

// Filtered and unfiltered empty answers get different messages. The create action is offered only
// when onCreate is set.
StateMessage* emptyMessage(
    bool filtered, std::function<void()> onClear, std::function<void()> onCreate, QWidget* parent)
{
    if (filtered)
        return new StateMessage(AppIcons::Ref("search"), QStringLiteral("No containers match"),
            QStringLiteral("Nothing matches the current search and filters. Clear them to see every container."),
            QStringLiteral("Clear filters"), AppIcons::Ref("filter_alt_off"), std::move(onClear), false, parent);
    std::optional<QString> action;
    if (onCreate)
        action = QStringLiteral("Create container");
    return new StateMessage(AppIcons::Ref("view_in_ar"), QStringLiteral("No containers yet"),
        QStringLiteral("Containers running on your enrolled servers show up here. Create one, or deploy an app from "
                       "the Servers tab."),
        action, AppIcons::Ref("add"), std::move(onCreate), false, parent);
}

} // namespace

ContainerListArea::ContainerListArea(ContainerTableModel* model, QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("containerListArea"));
    loading_ = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    addWidget(loading_);
    table_ = new ContainerTable(model, this);
    addWidget(table_);
    cards_ = new ContainerCardList(model, this);
    cards_->setShown(false);
    addWidget(cards_);
}

void ContainerListArea::showLoading()
{
    setCurrentWidget(loading_);
}

void ContainerListArea::showError(std::exception_ptr error, std::function<void()> retry, bool renew)
{
    // An error already on screen is kept, along with its retry, unless renew asks for a new one.
    if (messageKind_ != ErrorMessage || renew)
        setMessage(StateMessage::error(error, std::move(retry), QStringLiteral("containers"), this), ErrorMessage);
    forgetGroups();
}

void ContainerListArea::showEmpty(bool filtered, std::function<void()> onClear, std::function<void()> onCreate)
{
    // A message of the same kind is brought back to the front instead of being rebuilt.
    const MessageKind kind = filtered ? NoMatchMessage : EmptyMessage;
    if (messageKind_ != kind)
        setMessage(emptyMessage(filtered, std::move(onClear), std::move(onCreate), this), kind);
    else
        setCurrentWidget(message_);
    forgetGroups();
}

void ContainerListArea::showRows()
{
    // Any message is removed before the rows are shown.
    setMessage(nullptr, NoMessage);
    // Example: at 719 pixels the cards are used, at 720 the table.
    const bool useCards = width() < tableWidth;
    QWidget* target = useCards ? static_cast<QWidget*>(cards_) : table_;
    // Already on the right view: returning here keeps its collapsed groups or sections.
    if (currentWidget() == target)
        return;
    if (useCards)
        table_->resetGroups();
    else
        cards_->resetSections();
    cards_->setShown(useCards);
    setCurrentWidget(target);
}

void ContainerListArea::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    // Only the views re-evaluate on resize; the spinner and message pages stay as they are.
    if (currentWidget() == table_ || currentWidget() == cards_)
        showRows();
}

void ContainerListArea::setMessage(QWidget* message, MessageKind kind)
{
    if (message_) {
        removeWidget(message_);
        // The old message leaves the stack at once but is deleted later, from the event loop.
        message_->deleteLater();
    }
    message_ = message;
    messageKind_ = kind;
    if (message_) {
        addWidget(message_);
        setCurrentWidget(message_);
    }
}

void ContainerListArea::forgetGroups()
{
    table_->resetGroups();
    cards_->resetSections();
}
