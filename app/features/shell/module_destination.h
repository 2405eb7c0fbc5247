#pragma once
#include "theme/app_icons.h"

#include <QString>
#include <functional>

class QWidget;

// One module of the shell: its icons, its labels and how its screen is made.
struct ModuleDestination {
    AppIcons::Ref icon;         // outlined, when not selected
    AppIcons::Ref selectedIcon; // filled
    QString longLabel;          // extended rail and More sheet
    QString shortLabel;         // collapsed rail and bottom bar
    std::function<QWidget*()> build;
};
