#pragma once
#include "models/network_volume.h"
#include "widgets/list_page.h"

class QPushButton;
class VolumeFilterProxy;
class VolumeTableModel;

// The Volumes module: every server's named volumes (or one server's) with size, users and orphan state,
// narrowed by a name search and "Orphaned only" without a request; a row opens the volume's detail.
// Administrators create and delete volumes. Each reload shows the progress indicator, then the table.
class VolumeListScreen : public ListScreen {
    Q_OBJECT

public:
    VolumeListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    VolumeTableModel* model() const { return model_; }
    VolumeFilterProxy* proxy() const { return proxy_; }
    QPushButton* orphanedChip() const { return orphaned_; }

private:
    EmptyState emptyState();
    void openDetail(const VolumeSummary& volume);
    void openCreate();

    QPushButton* orphaned_;
    VolumeTableModel* model_;
    VolumeFilterProxy* proxy_;
};
