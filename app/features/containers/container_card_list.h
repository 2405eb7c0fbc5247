#pragma once
#include "models/container.h"

#include <QSet>
#include <QWidget>

class ContainerCardDelegate;
class ContainerTableModel;
class ContainerTreeView;

// The container list as cards, for list areas narrower than 720 pixels: one scrolling list
// without grouping, one expandable section per group otherwise. Cards are painted by a delegate and
// built only for the rows in view.
class ContainerCardList final : public QWidget {
    Q_OBJECT

public:
    explicit ContainerCardList(ContainerTableModel* model, QWidget* parent = nullptr);

    ContainerTreeView* view() const { return view_; }
    ContainerCardDelegate* delegate() const { return delegate_; }
    void setSelectionMode(bool on);
    // A hidden card list lets go of the model: its view would otherwise lay out every card again on
    // each poll that changes rows, for nothing on screen.
    void setShown(bool shown);
    // Forgets collapsed sections: a later list starts with every section expanded.
    void resetSections();

signals:
    void tapped(const FleetContainer& container);
    void longPressed(const FleetContainer& container);
    void actionRequested(const FleetContainer& container, const QString& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hideColumns();
    void expandGroups(int first, int last);
    void toggleGroup(const QString& name);
    // The card's menu, opened at `anchor` (a button, or the point of a right click) on the screen.
    void showMenu(const QModelIndex& index, const QRect& anchor, bool mainActionToo);

    ContainerTableModel* model_;
    ContainerTreeView* view_;
    ContainerCardDelegate* delegate_;
    QSet<QString> collapsed_;
    bool relayoutPending_ = false;
};
