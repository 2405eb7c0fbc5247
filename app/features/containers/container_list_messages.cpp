/*
 * Chooses the list's empty-state message: when filtered, a "no match" message whose button clears
 * the filters; otherwise a "none yet" message whose create button appears only when onCreate is
 * set.
 */
#include "features/containers/container_list_messages.h"

#include "theme/app_icons.h"
#include "widgets/state_message.h"

#include <optional>

StateMessage* containerListEmptyMessage(
    bool filtered, std::function<void()> onClear, std::function<void()> onCreate, QWidget* parent)
{
    // In the filtered case onCreate is ignored.
    if (filtered)
        return new StateMessage(AppIcons::Ref("search"), QStringLiteral("No containers match"),
            QStringLiteral("Nothing matches the current search and filters. Clear them to see every container."),
            QStringLiteral("Clear filters"), AppIcons::Ref("filter_alt_off"), std::move(onClear), false, parent);
    // Without onCreate the action stays unset, so no create button text is passed.
    std::optional<QString> action;
    if (onCreate)
        action = QStringLiteral("Create container");
    return new StateMessage(AppIcons::Ref("view_in_ar"), QStringLiteral("No containers yet"),
        QStringLiteral("Containers running on your enrolled servers show up here. Create one, or deploy an app from "
                       "the Servers tab."),
        action, AppIcons::Ref("add"), std::move(onCreate), false, parent);
}
