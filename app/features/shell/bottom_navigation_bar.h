#pragma once
#include "features/shell/module_destination.h"

#include <QFrame>
#include <QList>

class NavDestinationButton;

// The compact shell's bar: the first four modules and a fifth destination, "More", that stands for
// the selected module once a later one is chosen.
class BottomNavigationBar : public QFrame {
    Q_OBJECT

public:
    static constexpr int directCount = 4;

    explicit BottomNavigationBar(const QList<ModuleDestination>& modules, QWidget* parent = nullptr);

    void setSelected(int index);
    QList<NavDestinationButton*> destinations() const { return destinations_; }

signals:
    void destinationChosen(int index);
    void moreRequested();

private:
    QList<ModuleDestination> modules_;
    QList<NavDestinationButton*> destinations_;
};
