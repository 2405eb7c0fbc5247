#pragma once
#include "features/containers/container_filter_bar.h"
#include "models/container.h"

#include <QList>
#include <QString>

class AppBar;
class NoticeBanner;
class PageIntro;
class PrimaryAction;
class QAction;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The Containers list's header area: what its search and filters ask the control plane for, and
// the fleet's counters with the notice about containers on disconnected servers.

// The app bar "Containers" with "Refresh" and, for an administrator, "Select" and `create` in a box.
struct ContainerListBar {
    AppBar* bar = nullptr;
    QToolButton* refresh = nullptr;
    QPushButton* select = nullptr;
    QWidget* createBox = nullptr;
};
ContainerListBar makeContainerListBar(QWidget* page, bool isAdmin, const PrimaryAction& create);
// Outside a selection the bar reads "Containers" with its buttons; in one it reads "N selected" and
// "Select" becomes "Cancel selection".
void showContainerListBar(const ContainerListBar& bar, bool selectionMode, int selected);

// The area under the intro: a slot for the notice (hidden while empty), the search field with its
// "Clear search" action (hidden while the field is empty) and the filter bar.
struct ContainerListHeaderArea {
    QWidget* widget = nullptr;
    QWidget* noticeSlot = nullptr;
    QLineEdit* search = nullptr;
    QAction* clearSearch = nullptr;
    ContainerFilterBar* filterBar = nullptr;
};
ContainerListHeaderArea makeContainerListHeaderArea(QWidget* parent);

// The list request for the search text `search` and the chosen `filters`.
ContainerListFilter containerListQuery(const QString& search, const ContainerFilters& filters);

// Shows the counters `numbers` (total, running, need attention, stopped, failed, unknown) in `intro`
// and, when some containers' servers are disconnected, a warning in `noticeSlot`; `notice` is the
// banner shown, replaced on every call.
void showContainerCounters(const QList<int>& numbers, PageIntro* intro, QWidget* noticeSlot, NoticeBanner*& notice);
