#pragma once
#include "features/shell/module_destination.h"
#include "models/server.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class ApiClient;
class BottomNavigationBar;
class NavigationRail;
class PageNavigator;
class QStackedLayout;
class QStackedWidget;
class RuntimeStatusBar;
class SidebarResizeHandle;

// The frame of a signed-in (or locally admitted) window: reads the user once, builds every module
// screen and keeps them alive, and switches between them with a rail (wide) or a bottom bar
// (compact), above the runtime status bar. Pages that modules open go onto its module navigator.
class AppShell : public QWidget {
    Q_OBJECT

public:
    static constexpr int compactWidth = 600;
    static constexpr int collapsedRailWidth = 72;
    static constexpr int minRailWidth = 256;

    AppShell(ApiClient* client, std::function<void()> onLogout, bool localAccess,
        std::function<void(bool loginRequired)> onAccessModeChanged, QWidget* parent = nullptr);

    // Whether the user has been read and the modules are built.
    bool isReady() const { return navigator_ != nullptr; }
    bool isAdmin() const { return isAdmin_; }
    std::optional<QString> email() const { return email_; }
    const QList<ModuleDestination>& modules() const { return modules_; }
    int selectedIndex() const { return selectedIndex_; }
    QWidget* moduleScreen(int index) const;

    PageNavigator* moduleNavigator() const { return navigator_; }
    RuntimeStatusBar* statusBar() const { return statusBar_; }
    NavigationRail* rail() const { return rail_; }
    SidebarResizeHandle* resizeHandle() const { return handle_; }
    BottomNavigationBar* bottomBar() const { return bottomBar_; }

    void selectModule(int index);
    // Runs the Refresh shortcut of the page on top of the module navigator.
    void refreshShownPage();
    // Pushes the host terminal of `server` onto the module navigator.
    void openHostTerminal(const Server& server);
    QCoro::Task<void> openMoreSheet();
    QCoro::Task<void> openChangePassword();

    // The rail's layout for a window `width` wide.
    bool isExtended(int width) const;
    static int maxRailWidth(int width);
    int railWidth(int width) const;
    // A horizontal drag of `dx` pixels on the resize handle.
    void dragHandle(int dx);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> start();
    void build();
    void layOut();
    void showModule(int index);
    void toggleRail();

    ApiClient* client_;
    std::function<void()> onLogout_;
    bool localAccess_;
    std::function<void(bool)> onAccessModeChanged_;

    // The user is read once, when the shell opens.
    LoadSlot me_{LoadWinner::NewestStarted};
    bool isAdmin_ = false;
    std::optional<QString> email_;
    QString userId_;
    int selectedIndex_ = 0;
    std::optional<bool> extendedOverride_;
    double sidebarWidth_ = 336;
    QList<ModuleDestination> modules_;

    QStackedLayout* pages_;
    QWidget* frame_ = nullptr;
    QStackedWidget* moduleStack_ = nullptr;
    PageNavigator* navigator_ = nullptr;
    RuntimeStatusBar* statusBar_ = nullptr;
    NavigationRail* rail_ = nullptr;
    SidebarResizeHandle* handle_ = nullptr;
    BottomNavigationBar* bottomBar_ = nullptr;
};
