#pragma once
#include "models/deployment.h"

#include <QAbstractListModel>
#include <QWidget>
#include <deque>

class QListView;
class ProgressSpinner;

// The live events of a deployment, newest first; a new event is one inserted row.
class DeploymentTimelineModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { PhaseRole = Qt::UserRole + 1, ServiceRole, SubtitleRole, TimeRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void prepend(const DeploymentEvent& event);
    // Drops the oldest event (the last row).
    void dropOldest();

private:
    std::deque<DeploymentEvent> rows_; // newest first
};

// The Timeline tab: a spinner until the first event, then the events as dense rows.
class DeploymentTimelineTab : public QWidget {
    Q_OBJECT

public:
    explicit DeploymentTimelineTab(DeploymentTimelineModel* model, QWidget* parent = nullptr);

    QListView* view() const { return view_; }

private:
    ProgressSpinner* waiting_;
    QListView* view_;
};
