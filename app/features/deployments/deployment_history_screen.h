#pragma once
#include "features/deployments/tile_painting.h"
#include "models/deployment.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class ApiClient;
class DeploymentHistoryModel;
class FilterSearchField;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

// The Deploy page's History tab: the deployments the control plane lists, in its order, filtered by
// environment, status, a search and whether removed ones count; a row opens its status page, and
// the list reloads when that page closes. Every reload shows only the newest load's answer.
class DeploymentHistoryScreen : public QWidget {
    Q_OBJECT

public:
    DeploymentHistoryScreen(ApiClient* client, bool manage, QWidget* parent = nullptr);

    // What one row shows, as painted.
    struct RowTexts {
        QString title;
        QString phase;                         // the pill beside the title
        std::optional<QString> environmentTag; // present when the deployment has an environment, even ""
        QString waitingTag;                    // "2 waiting", empty at 0
        QString serverLine;
        QString detailLine;
        QString trailing; // the phase chip's label below revision 1, else the health badge's label
        bool trailingIsChip = false;
    };
    static RowTexts rowTexts(const DeploymentSummary& summary);
    // The row's name: its source's, else the deployment's id.
    static QString rowTitle(const DeploymentSummary& summary);
    // Where a row's texts, pill and tags go in `row` (its height aside), and the height the row takes:
    // the name with its pill and tags beside it, or, when they would leave the name too little room to
    // show whole, the pill and tags on a line of their own under it, as the list places them at its
    // width. The trailing chip or badge is not in it.
    struct RowLayout {
        TileLayout tiles;
        int height;
    };
    RowLayout rowLayout(const DeploymentSummary& summary, const QRect& row) const;

    // The request the next reload sends.
    ListDeploymentsRequest query() const;
    // Starts a new load (the search field's current text included).
    void refresh();
    QListView* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> open(DeploymentSummary summary);

    ApiClient* client_;
    bool manage_;
    std::optional<QString> environment_;
    std::optional<QString> status_;
    bool includeRemoved_ = false;
    // A filter change reloads: the list shows the newest filters' answer, never an older one after it.
    LoadSlot slot_{LoadWinner::NewestStarted};
    FilterSearchField* search_;
    QPushButton* removedChip_;
    QStackedWidget* body_;
    QLabel* failure_;
    QListView* list_;
    DeploymentHistoryModel* model_;
};
