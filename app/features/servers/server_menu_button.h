#pragma once
#include <QToolButton>
#include <functional>

class QMenu;
class QWidgetAction;

// The "More" menu of a server with its one item, "Remove server". The menu always opens; the item can
// be chosen only when `enabled`, and otherwise explains why not.
class ServerMenuButton : public QToolButton {
    Q_OBJECT

public:
    ServerMenuButton(bool enabled, std::function<void()> onRemove, bool compact, QWidget* parent = nullptr);

    void setRemoveEnabled(bool enabled);
    bool removeEnabled() const;
    // The menu's item (value "remove").
    QAction* removeAction() const;
    // The explanation under a disabled item, empty while it is enabled.
    QString subtitle() const;

private:
    QWidgetAction* item_;
    std::function<void()> onRemove_;
};
