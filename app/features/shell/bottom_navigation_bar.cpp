/*
 * Builds the compact shell's bottom bar: one button per module up to directCount, then a More
 * button that opens the sheet and, once a later module is selected, takes that module's icon and
 * label. Module buttons emit their position, and More emits moreRequested instead. destinations_
 * keeps the buttons in bar order with More last, which setSelected relies on.
 */
#include "features/shell/bottom_navigation_bar.h"

#include "features/shell/nav_destination_button.h"
#include "theme/app_theme.h"
#include "widgets/focus_keeper.h"

#include <QHBoxLayout>

BottomNavigationBar::BottomNavigationBar(const QList<ModuleDestination>& modules, QWidget* parent)
    : QFrame(parent)
    , modules_(modules)
{
    setObjectName(QStringLiteral("bottomNavigationBar"));
    // As the rail: a busy control's focus never falls here.
    FocusKeeper::keepOut(this);
    AppTheme::setRole(this, "surfaceLow");
    setFixedHeight(68);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);
    // With fewer than four modules, only that many buttons are made and More still follows them.
    for (int i = 0; i < directCount && i < modules.size(); ++i) {
        const ModuleDestination& m = modules[i];
        auto* button = new NavDestinationButton(m.icon, m.selectedIcon, m.shortLabel, this);
        button->setObjectName(QStringLiteral("barDestination%1").arg(i));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &NavDestinationButton::clicked, this, [this, i] { emit destinationChosen(i); });
        destinations_.append(button);
        layout->addWidget(button);
    }
    auto* more = new NavDestinationButton(
        AppIcons::Ref("menu"), AppIcons::Ref("menu", AppIcons::Filled), QStringLiteral("More"), this);
    more->setObjectName(QStringLiteral("barDestinationMore"));
    more->setToolTip(QStringLiteral("More"));
    more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(more, &NavDestinationButton::clicked, this, &BottomNavigationBar::moreRequested);
    destinations_.append(more);
    layout->addWidget(more);
}

void BottomNavigationBar::setSelected(int index)
{
    NavDestinationButton* more = destinations_.constLast();
    // With ten modules, position 6 puts module 6's icons and short label on More; positions 0 to
    // 3, or past the list, restore the menu content.
    if (index >= directCount && index < modules_.size()) {
        const ModuleDestination& m = modules_[index];
        more->setContent(m.icon, m.selectedIcon, m.shortLabel);
    } else {
        more->setContent(AppIcons::Ref("menu"), AppIcons::Ref("menu", AppIcons::Filled), QStringLiteral("More"));
    }
    for (int i = 0; i < destinations_.size(); ++i)
        destinations_[i]->setSelected(i == qMin(index, int(directCount)));
}
