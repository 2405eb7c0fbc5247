#pragma once
#include "features/shell/module_destination.h"

#include <QFont>
#include <QFrame>
#include <QList>
#include <optional>

class AccountMenu;
class AppBrand;
class NavDestinationButton;
class QScrollArea;
class QScrollBar;

// The wide shell's module list: brand header, one destination per module (long labels when
// extended, short labels under the icons when collapsed) and the account menu at the bottom.
class NavigationRail : public QFrame {
    Q_OBJECT

public:
    // No account menu in local access (`withAccountMenu` false).
    NavigationRail(const QList<ModuleDestination>& modules, bool withAccountMenu, std::optional<QString> email,
        QWidget* parent = nullptr);

    void setSelected(int index);
    void setExtended(bool extended, int width);
    bool isExtended() const { return extended_; }
    QList<NavDestinationButton*> destinations() const { return destinations_; }
    AppBrand* brand() const { return brand_; }
    AccountMenu* accountMenu() const { return accountMenu_; }
    // The thin bar drawn over the destinations' right edge while they do not all fit.
    QScrollBar* scrollIndicator() const { return indicator_; }

signals:
    void destinationChosen(int index);
    void toggleRequested();
    void changePasswordRequested();
    void logoutRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeIndicator();
    // The font of the collapsed rail's labels: as close to the label style as lets each of them fit
    // in `room` pixels.
    QFont collapsedLabelFont(int room) const;

    QScrollArea* scroll_;
    QScrollBar* indicator_;
    QList<NavDestinationButton*> destinations_;
    QList<std::pair<QString, QString>> labels_; // long, short
    AppBrand* brand_;
    AccountMenu* accountMenu_ = nullptr;
    bool extended_ = true;
};
